// The ways out that save nothing, met with a box holding a month or date
// that does not exist: F12, a click on 終了 and the close box of every report
// and export screen of the menu, and 中止 (its key and a click) of 基本設定,
// 工事名個別入力 and a slip. Each goes at once, with no box, and leaves the
// data as it was: the remembered period keeps its date. The ways out that
// save keep their refusal.
#include "export/export_frame.h"
#include "masters/gridmaster_test_support.h"
#include "platform/widgets/inputbox.h"
#include "reports/frame/report_screen.h"
#include "shell/forms.h"
#include "shell/menu.h"
#include "shell/today.h"
#include "support/main_window.h"

#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

class WaysOut : public testing_support::MainWindowTest {
protected:
    QString one(const QString& sql) const
    {
        db::Database d = db::Database::Open(folder.databasePath());
        db::Recordset rs(d, sql, db::ReadOnly);
        return rs.Eof() ? QString() : rs.value(0).toString();
    }
    QString sort5() const { return one(u"SELECT SORT5 FROM CONS_MST"_qs); }

    // A press held as a person holds it, the release, the events between.
    static void click(QPushButton* button)
    {
        QTest::mousePress(button, Qt::LeftButton);
        QTest::qWait(150);
        QTest::mouseRelease(button, Qt::LeftButton);
    }

    enum class Way { Key, Click, CloseBox };
    static const char* nameOf(Way way)
    {
        return way == Way::Key ? "by its key" : way == Way::Click ? "by a click" : "by the close box";
    }
    // Leaves by the way, through the button named (its key Fn for Key).
    static void leave(QWidget* w, Way way, const char* button)
    {
        if (way == Way::CloseBox) {
            // The window system closes what lets itself be closed.
            if (masters_test::closeBox(w))
                w->hide();
            return;
        }
        auto* b = w->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        if (way == Way::Click)
            click(b);
        else
            masters_test::functionKey(QString::fromLatin1(button).mid(4).toInt());
    }

    static widgets::ImDate* firstDateBox(QWidget* w)
    {
        for (widgets::ImDate* d : w->findChildren<widgets::ImDate*>())
            if (d->isVisible() && d->isEnabled())
                return d;
        return nullptr;
    }
    static bool onFrame(QWidget* w)
    {
        return qobject_cast<reports::ReportScreen*>(w) || qobject_cast<exports::ExportScreen*>(w);
    }

    struct Left {
        bool open = false;
        QStringList boxes;
    };
    // Types `text` into the box (the screen's first date box when null) and leaves.
    Left typeAndLeave(QPointer<QWidget> w, widgets::ImDate* box, const QString& text, Way way, const char* button)
    {
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, text);
        boxes.clear();
        leave(w, way, button);
        settle();
        Left out;
        out.open = w && w->isVisible();
        for (const auto& b : boxes.boxes())
            out.boxes << b.text;
        return out;
    }
    // A refusal follows the focus on a zero timer, which may start another:
    // once zero timers started after them have run, such a box has come.
    static void afterZeroTimers()
    {
        for (int round = 0; round < 3; ++round) {
            QObject context;
            bool ran = false;
            QTimer::singleShot(0, &context, [&] { ran = true; });
            ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, 60000));
        }
    }
};

TEST_F(WaysOut, ReportAndExportScreensGoAtOnceAndKeepTheRememberedDate)
{
    int met = 0;
    for (const QString& code : menuScreens()) {
        for (const Way way : {Way::Key, Way::Click, Way::CloseBox}) {
            exec(u"UPDATE CONS_MST SET SORT5 = '20262026/12/01'"_qs);
            QPointer<QWidget> w = shell::createScreen(code);
            if (!w)
                break;
            ASSERT_TRUE(masters_test::showActive(w));
            widgets::ImDate* box = onFrame(w) ? firstDateBox(w) : nullptr;
            if (!box) {
                dropScreen(w);
                break;
            }
            SCOPED_TRACE(code.toStdString() + " " + nameOf(way));
            ++met;
            const bool month = box->format() == u"yyyy/mm"_qs;
            const Left left = typeAndLeave(w, box, month ? u"202613"_qs : u"20260230"_qs, way, "CmdF12");
            EXPECT_FALSE(left.open);
            EXPECT_TRUE(left.boxes.isEmpty()) << left.boxes.join(u'|').toStdString();
            EXPECT_EQ(sort5(), u"20262026/12/01"_qs);
            dropScreen(w);
        }
    }
    // Every report and export screen with a month or date box, three ways each.
    EXPECT_GT(met, 3 * 30);
}

TEST_F(WaysOut, AMonthThatIsOrIsNotThereIsRememberedAsTyped)
{
    // Empty: the date part emptied, and the next screen opens on today's
    // month; a month: that month's first day.
    const QString today = shell::Today().toString(u"yyyy/MM"_qs);
    const struct {
        const char* code;
        QString typed;
        QString sort5;
    } cases[] = {
        {"KJP0170", QString(), u"2026"_qs},          {"KJP0170", u"202405"_qs, u"20262024/05/01"_qs},
        {"KJD0001", QString(), u"2026"_qs},          {"KJD0001", u"202405"_qs, u"20262024/05/01"_qs},
        {"KJD0006", u"202613"_qs, u"20262026/12/01"_qs}, {"KJD0006", u"202405"_qs, u"20262024/05/01"_qs},
    };
    for (const auto& c : cases)
        for (const Way way : {Way::Click, Way::CloseBox}) {
            SCOPED_TRACE(std::string(c.code) + " \"" + c.typed.toStdString() + "\" " + nameOf(way));
            exec(u"UPDATE CONS_MST SET SORT5 = '20262026/12/01'"_qs);
            QPointer<QWidget> w = shell::createScreen(QString::fromLatin1(c.code));
            ASSERT_TRUE(masters_test::showActive(w));
            auto* month = w->findChild<widgets::ImDate*>(u"cdtYM"_qs);
            ASSERT_NE(month, nullptr);
            const Left left = typeAndLeave(w, month, c.typed, way, "CmdF12");
            EXPECT_FALSE(left.open);
            EXPECT_TRUE(left.boxes.isEmpty()) << left.boxes.join(u'|').toStdString();
            EXPECT_EQ(sort5(), c.sort5);
            dropScreen(w);
            // What the next report screen opens on.
            QPointer<QWidget> next = shell::createScreen(u"KJP0010"_qs);
            ASSERT_TRUE(masters_test::showActive(next));
            EXPECT_EQ(next->findChild<widgets::ImDate*>(u"cdtYM"_qs)->text(),
                      c.sort5.size() > 4 ? c.sort5.mid(4, 7) : today);
            dropScreen(next);
        }
}

TEST_F(WaysOut, CancelStoresNothingAndAsksNothingWhileTheWaysThatSaveRefuse)
{
    exec(u"INSERT INTO KOJI_MST (KOJICD, KOJINM, STARTYM) VALUES (101, '本町邸', '2023-01-10');"
         "INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM, HARAIBI, HOUHOU, ZAIMCD) VALUES (1, '山田建設', '山田', 25, "
         "2, 1);"
         "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, ZAIMCD, KINGAKU, Tax, KAZEI)"
         " VALUES ('2024-05-01', 1, 25, 1, 101, 1, 1000, 100, 0);"
         "INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI, HOUHOU)"
         " VALUES ('2024-05-01', 1, 25, 500, 0, 0, 0, '2024-08-31', 2)"_qs);
    const auto rows = [this] {
        return one(u"SELECT (SELECT group_concat(ifnull(KAISEIBI, '-') || RITU || ADDRESS) FROM CONS_MST) || '|' ||"
                   " (SELECT group_concat(KOJICD || STARTYM || ifnull(KOJINM, '')) FROM KOJI_MST) || '|' ||"
                   " (SELECT group_concat(KESSAIBI || TEGATA) FROM SIHA_HYO)"_qs);
    };
    const QString before = rows();
    const auto loadProject = [](QWidget*) { masters_test::enter(u"101"_qs); };
    const auto loadSlip = [](QWidget* w) {
        auto* month = w->findChild<widgets::ImDate*>(u"cdtYMD"_qs);
        month->setFocus();
        month->setText(u"2024/05"_qs);
        masters_test::press(Qt::Key_Return);
        masters_test::enter(u"1"_qs);
    };
    const struct {
        const char* code;
        void (*load)(QWidget*);
        const char* box;
        QString typed;
        const char* button;
        bool closes;    // 中止 closes the window (else it clears it)
        bool refuses;   // a way that saves: its refusal, the window open
        QString told;   // the refusal's box
    } cases[] = {
        {"KJM0110", nullptr, "cdtKaiseibi", u"20260230"_qs, "CmdF10", true, false, {}},
        {"KJM0012", loadProject, "imdSTARTYM", u"20230231"_qs, "CmdF10", false, false, {}},
        {"KJI0001", loadSlip, "imdKESSAIBI", u"20261301"_qs, "CmdF10", false, false, {}},
        {"KJM0110", nullptr, "cdtKaiseibi", u"20260230"_qs, "CmdF1", false, true,
         shell::GetMessage(u"MSG0100"_qs, u"改正日"_qs)},
        {"KJM0012", loadProject, "imdSTARTYM", u"20230231"_qs, "CmdF1", false, true,
         shell::GetMessage(u"MSG0100"_qs, u"着工年月日"_qs)},
    };
    for (const auto& c : cases)
        for (const Way way : {Way::Key, Way::Click, Way::CloseBox}) {
            // The close box is 終了's, not 中止's.
            if (way == Way::CloseBox && !c.refuses)
                continue;
            SCOPED_TRACE(std::string(c.code) + " " + c.button + " " + nameOf(way));
            QPointer<QWidget> w = shell::createScreen(QString::fromLatin1(c.code));
            ASSERT_TRUE(masters_test::showActive(w));
            if (c.load)
                c.load(w);
            auto* box = w->findChild<widgets::ImDate*>(QString::fromLatin1(c.box));
            ASSERT_TRUE(box && box->isEnabled());
            const Left left = typeAndLeave(w, box, c.typed, way, c.button);
            if (c.refuses) {
                EXPECT_TRUE(left.open);
                EXPECT_EQ(left.boxes, QStringList{c.told});
                EXPECT_EQ(QApplication::focusWidget(), box);
            } else {
                EXPECT_EQ(left.open, !c.closes);
                EXPECT_TRUE(left.boxes.isEmpty()) << left.boxes.join(u'|').toStdString();
                if (w && w->isVisible()) {
                    // Cleared, and nothing is due to come once the cursor has settled.
                    EXPECT_FALSE(box->holdsInvalidDate());
                    afterZeroTimers();
                    settle();
                    EXPECT_TRUE(boxes.boxes().empty());
                }
            }
            EXPECT_EQ(rows(), before);
            dropScreen(w);
        }
}

}  // namespace
