// The totals row of every grid of the menu's screens that has one stays
// under its columns however the body is scrolled sideways: by the scroll
// bar's arrow, by the wheel, by the arrow keys through a loaded slip and by
// a cell made current. Each total's cell is compared, as drawn on the
// screen, with its column's.
#include "masters/gridmaster_test_support.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "shell/menu.h"
#include "support/main_window.h"
#include "support/test_folder.h"

#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>

namespace {

// Fixture for both tests. Its helpers keep no state of their own: the scroll position lives in the
// grid's horizontal scroll bar, so a test first returns that to 0, then scrolls with byScrollBar
// or byWheel, confirms the end with atRightEnd and measures with misplaced.
class TotalsRow : public testing_support::MainWindowTest {
protected:
    // Columns whose body cell and total stand apart, as "column: body x+w, total x+w".
    static QStringList misplaced(widgets::Grid* g)
    {
        // Pending layout and scroll events have to run first, or the rectangles read below could
        // belong to the position before the scroll.
        QApplication::processEvents();
        QTableView* body = g->view();
        QTableView* totals = g->totalsView();
        QStringList out;
        // Views of different widths have different scroll ranges, so they would part near the
        // right end even if the columns line up at the present offset.
        if (body->viewport()->width() != totals->viewport()->width())
            out << QStringLiteral("viewports %1 and %2 wide")
                       .arg(body->viewport()->width())
                       .arg(totals->viewport()->width());
        for (int c = 0; c < g->cols(); ++c) {
            if (body->isColumnHidden(c))
                continue;
            // Row 0 stands for its whole column, so it has to be on the screen. Columns scrolled
            // out of sight fail the intersection test and are skipped; a missing row 0 gives an
            // empty rectangle, which skips them too.
            const QRect b = body->visualRect(body->model()->index(0, c));
            if (!b.intersects(body->viewport()->rect()))
                continue;
            const QRect t = totals->visualRect(totals->model()->index(0, c));
            // visualRect answers in each viewport's own coordinates, so both corners are mapped to
            // the grid before comparing. Only x and width count, as the totals lie at another
            // height.
            const QPoint bAt = body->viewport()->mapTo(g, b.topLeft());
            const QPoint tAt = totals->viewport()->mapTo(g, t.topLeft());
            if (bAt.x() != tAt.x() || b.width() != t.width())
                out << QStringLiteral("%1: %2+%3, %4+%5")
                           .arg(g->cellText(widgets::Grid::HeaderRow, c).trimmed())
                           .arg(bAt.x())
                           .arg(b.width())
                           .arg(tAt.x())
                           .arg(t.width());
        }
        return out;
    }
    static bool atRightEnd(const widgets::Grid* g)
    {
        const QScrollBar* bar = g->view()->horizontalScrollBar();
        // A bar with nothing to scroll has maximum 0 and so counts as at its end at once.
        return bar->value() == bar->maximum();
    }
    static void toLeftEnd(widgets::Grid* g)
    {
        g->view()->horizontalScrollBar()->setValue(0);
        QApplication::processEvents();
    }
    // Clicks on the scroll bar's right arrow until it is at its end (on a
    // grid not yet loaded, which takes no click, the arrow's step).
    static void byScrollBar(widgets::Grid* g)
    {
        QScrollBar* bar = g->view()->horizontalScrollBar();
        // The limit of 100 steps ends the loop when the bar does not respond; callers must
        // therefore check atRightEnd afterwards.
        for (int i = 0; i < 100 && !atRightEnd(g); ++i) {
            if (bar->isEnabled()) {
                // Three pixels in from the right edge at half height: a bar 200 wide and 16 high
                // is pressed at (197, 8).
                const QPoint arrow(bar->width() - 3, bar->height() / 2);
                QTest::mousePress(bar, Qt::LeftButton, {}, arrow);
                QTest::mouseRelease(bar, Qt::LeftButton, {}, arrow);
            } else {
                // triggerAction moves the slider directly, without a mouse event, which a disabled
                // widget would not receive.
                bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            }
            QApplication::processEvents();
        }
    }
    static void byWheel(widgets::Grid* g)
    {
        QWidget* viewport = g->view()->viewport();
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        for (int i = 0; i < 100 && !atRightEnd(g); ++i) {
            // One notch of a wheel is 120 in angleDelta; it is put in x, not y, to scroll
            // sideways, and the minus sign moves towards the right end.
            QWheelEvent wheel(at, viewport->mapToGlobal(at), {}, QPoint(-120, 0), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
            QApplication::processEvents();
        }
    }
};

TEST_F(TotalsRow, EveryGridsTotalsStayUnderTheirColumnsScrolledToTheRightEnd)
{
    // Faults are gathered over all screens and reported together at the end, so one misplaced
    // column does not hide those of later screens.
    QStringList faults;
    // Counts the grids really measured; without it the test would pass even if the filter below
    // skipped them all.
    int met = 0;
    for (const QString& code : menuScreens()) {
        QPointer<QWidget> w = shell::createScreen(code);
        if (!w)
            continue;
        ASSERT_TRUE(masters_test::showActive(w));
        for (widgets::Grid* g : w->findChildren<widgets::Grid*>()) {
            if (!g->isVisible() || !g->totalsRowVisible() || g->view()->horizontalScrollBar()->maximum() == 0)
                continue;
            ++met;
            using Scroll = void (*)(widgets::Grid*);
            const std::pair<const char*, Scroll> ways[] = {{"the scroll bar", &byScrollBar}, {"the wheel", &byWheel}};
            for (const auto& [way, scroll] : ways) {
                if (scroll == &byWheel && !g->isEnabled())
                    continue;  // a grid not yet loaded takes no wheel
                // The first way leaves the bar at its maximum, where the second would stop without
                // taking a step.
                toLeftEnd(g);
                scroll(g);
                if (!atRightEnd(g))
                    faults << QStringLiteral("%1: %2 did not reach the right end").arg(code, QString::fromLatin1(way));
                for (const QString& f : misplaced(g))
                    faults << QStringLiteral("%1 by %2: %3").arg(code, QString::fromLatin1(way), f);
            }
            w->grab().save(testing_support::testFile(QStringLiteral("%1_totals.png").arg(code)));
        }
        delete w;
        settle();
    }
    // The grids wider than their windows: the detailed slips, the breakdown,
    // the estimates and the orders.
    EXPECT_GE(met, 5);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

TEST_F(TotalsRow, ALoadedGridWalkedRightByKeysKeepsEachTotalUnderItsColumn)
{
    // SEIK_HYO and SIHA_HYO each get two rows of 2024-03, one of them with GYOSCD 1, and CYUM_HYO
    // one row for KOJICD 101. The rows values of the cases match these counts, so change them
    // together.
    exec(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM, HARAIBI, HOUHOU, ZAIMCD) VALUES"
         " (1, '株式会社山田建設', '山田建設', 25, 2, 1), (2, '田中工業', '田中', 10, 1, 1);"
         "INSERT INTO KOJI_MST (KOJICD, KOJINAME, KOJINM, KINGAKU, NENDO) VALUES (101, '本町ビル新築工事', '本町',"
         " 5000000, 2023);"
         "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, NAIYO, ZAIMCD, Suryo, TANI, TANKA, KINGAKU, Tax,"
         " MITUCD, TATEKAE, YOSANCD, KAZEI) VALUES ('2024-03-01', 1, 25, 1, 101, '足場', 1, 1, '', 123456789, 123456789,"
         " 12345678, 0, 5000, 0, 0), ('2024-03-01', 2, 10, 1, 101, '型枠', 1, 1, '', 98765, 98765, 9876, 0, 0, 0, 0);"
         "INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI, HOUHOU) VALUES"
         " ('2024-03-01', 1, 25, 50000000, 123456, 5000, 7000, '2024-06-30', 2),"
         " ('2024-03-01', 2, 10, 0, 987, 0, 65, NULL, 1);"
         "INSERT INTO CYUM_HYO (KOJICD, GYONO, CYUMNO, YMD, GYOSCD, MITUCD, NAIYO, KINGAKU, Tax, TEGAWARI) VALUES"
         " (101, 1, '015489', '2024-03-05', 1, 0, '足場一式', 12000000, 1200000, 30)"_qs);
    const struct {
        const char* code;
        const char* box;
        QString typed;
        int rows;  // loaded
    } cases[] = {
        {"KJI0020", "cdtYMD", u"202403"_qs, 2},
        {"KJI0060", "cnbKojiCD", u"101"_qs, 1},
        {"KJI0010", "cdtYMD", u"202403"_qs, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        QPointer<QWidget> w = shell::createScreen(QString::fromLatin1(c.code));
        ASSERT_TRUE(masters_test::showActive(w));
        auto* box = w->findChild<widgets::ImBox*>(QString::fromLatin1(c.box));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        // Selecting the text makes the typed value replace what the box already holds.
        box->selectAll();
        masters_test::enter(c.typed);
        if (QString::fromLatin1(c.code) == u"KJI0010"_qs)
            masters_test::enter(u"1"_qs);  // the vendor
        auto* g = w->findChild<widgets::Grid*>(u"pfgSeik"_qs);
        ASSERT_NE(g, nullptr);
        // The click, keys and wheel below reach only an enabled grid.
        ASSERT_TRUE(g->isEnabled());
        EXPECT_TRUE(boxes.boxes().empty());
        // A click in the last loaded row, then Right to the last column.
        QTableView* v = g->view();
        // Rows count from 0, so with two loaded rows this is row 1, column 0.
        const QRect first = v->visualRect(v->model()->index(c.rows - 1, 0));
        QTest::mousePress(v->viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseRelease(v->viewport(), Qt::LeftButton, {}, first.center());
        QApplication::processEvents();
        ASSERT_EQ(g->row(), c.rows - 1);
        // Twice the column count bounds the walk if Right stops advancing: 10 columns allow 20
        // presses. Measuring after each press also covers the positions between the two ends.
        for (int i = 0; i < 2 * g->cols() && g->col() < g->cols() - 1; ++i) {
            masters_test::press(Qt::Key_Right);
            const QStringList off = misplaced(g);
            EXPECT_TRUE(off.isEmpty()) << "at column " << g->col() << ": " << off.join(u'\n').toStdString();
        }
        // Shows that the walk really scrolled the view; otherwise the comparisons could all have
        // been made at the left end.
        EXPECT_TRUE(atRightEnd(g));
        w->grab().save(testing_support::testFile(QStringLiteral("%1_totals_keys.png").arg(QString::fromLatin1(c.code))));
        // A cell made current at either end.
        for (const int col : {0, g->cols() - 1}) {
            g->selectCell(c.rows - 1, col);
            const QStringList off = misplaced(g);
            EXPECT_TRUE(off.isEmpty()) << "current column " << col << ": " << off.join(u'\n').toStdString();
        }
        // The loaded grid by the mouse: the scroll bar's arrow and the wheel.
        using Scroll = void (*)(widgets::Grid*);
        for (const Scroll scroll : {Scroll(&byScrollBar), Scroll(&byWheel)}) {
            toLeftEnd(g);
            scroll(g);
            EXPECT_TRUE(atRightEnd(g));
            const QStringList off = misplaced(g);
            EXPECT_TRUE(off.isEmpty()) << (scroll == &byWheel ? "the wheel: " : "the scroll bar: ")
                                       << off.join(u'\n').toStdString();
        }
        boxes.clear();
        if (w) {
            // With the attribute off, closing the window cannot delete it as well, and the delete
            // below stays the only one.
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            delete w;
        }
        settle();
    }
}

}  // namespace
