// Every number column of every grid of every screen of the menu shows the
// widest value of its input length whole, as drawn: never "###" for what
// the user may type (a two-digit account, a nine-digit fee).
#include "entry/frame/entry_frame.h"
#include "masters/gridmaster/gridmaster.h"
#include "masters/gridmaster_test_support.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/numberformat.h"
#include "shell/menu.h"
#include "support/drawn_text.h"
#include "support/main_window.h"

#include <QPointer>
#include <QTableView>

namespace {

class NumberWidths : public testing_support::MainWindowTest {
protected:
    // What the body cell draws, read from its painting.
    static QString drawn(widgets::Grid* g, int row, int col)
    {
        QTableView* v = g->view();
        v->scrollTo(v->model()->index(row, col));
        QApplication::processEvents();
        const QRect cell = v->visualRect(v->model()->index(row, col));
        return testing_support::DrawnText::of(v->viewport(), QRegion(cell.adjusted(2, 2, -2, -2)));
    }
    // The widest value a cell takes: its input length of nines, the
    // decimals its format shows among them.
    static QString widestTyped(int length, const QString& format)
    {
        const int decimals = widgets::formatDecimals(format);
        if (decimals == 0 || length <= decimals + 1)
            return QString(length, u'9');
        return QString(length - decimals - 1, u'9') + u'.' + QString(decimals, u'9');
    }
    // A column of numbers: right-aligned, or read as a number by its screen
    // (a code looked up, a pay day, a master's number column).
    static bool numberColumn(QWidget* screen, widgets::Grid* g, int col)
    {
        if (g->view()->model()->index(0, col).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight)
            return true;
        if (const auto* master = qobject_cast<masters::GridMaster*>(screen))
            return g == master->grid() && master->config().columns[size_t(col)].kind == masters::CellKind::Number;
        const auto* entry = qobject_cast<entry::EntryFrame*>(screen);
        if (!entry || g != entry->grid())
            return false;
        using namespace entry::Trait;
        const entry::EntryColumn& c = entry->layout().columns[size_t(col)];
        return !(c.traits & Label) && ((c.traits & (Number | Numeric)) || (c.lookup && !c.lookup.master->textCodes()));
    }
};

TEST_F(NumberWidths, EveryTypedNumberShowsItsInputLengthWhole)
{
    // A row in each code master, so that its grid opens with one.
    exec(u"INSERT INTO BUME_MST (BUCD, BUNM) VALUES (1, '新築');"
         "INSERT INTO ZDAI_MST (DAICD, DAINM) VALUES (1, '材料費');"
         "INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM, DAICD) VALUES (1, '材料費', 1);"
         "INSERT INTO MITU_MST (MITUCD, MITUNM, DAICD) VALUES (1, '仮設', 1);"
         "INSERT INTO KBUN_MST (BUNCD, BUNNM) VALUES (1, '法人');"
         "INSERT INTO BASY_MST (BASYOCD, BASYONM) VALUES (1, '市内');"
         "INSERT INTO SIKA_MST (SIKAKUCD, SIKAKUNM, HOUKB) VALUES (1, '一級建築士', 1)"_qs);
    QStringList cut;
    int met = 0;
    for (const QString& code : menuScreens()) {
        QPointer<QWidget> w = shell::createScreen(code);
        if (!w)
            continue;
        ASSERT_TRUE(masters_test::showActive(w));
        for (widgets::Grid* g : w->findChildren<widgets::Grid*>()) {
            if (!g->isVisible() || g->items() == 0)
                continue;
            for (int c = 0; c < g->cols(); ++c) {
                const int length = g->colMaxLength(c);
                if (length <= 0 || g->view()->isColumnHidden(c) || g->colStyle(c) != widgets::ColStyle::Text)
                    continue;
                const QString format = g->colFormatString(c);
                const QString value = widestTyped(length, format);
                g->setCellText(0, c, value);
                if (!numberColumn(w, g, c))
                    continue;
                ++met;
                const QString want = format.isEmpty() ? value : widgets::formatNumber(value.toDouble(), format);
                if (const QString got = drawn(g, 0, c); got != want)
                    cut << QStringLiteral("%1 %2 %3 (%4): %5")
                               .arg(code, g->objectName(), g->cellText(widgets::Grid::HeaderRow, c).trimmed(), want,
                                    got);
            }
        }
        delete w;
        settle();
    }
    EXPECT_GT(met, 0);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
}

}  // namespace
