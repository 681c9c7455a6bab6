// 終了 by the mouse on every screen of the menu with a month or date box:
// "202613" typed, then a press on 終了 held as a person holds it and the
// release. The click does what the screen's 終了 key does in the same state;
// the entry screens, with nothing loaded, close at once.
#include "masters/gridmaster_test_support.h"
#include "platform/widgets/inputbox.h"
#include "shell/menu.h"
#include "support/main_window.h"

#include <QPointer>
#include <QPushButton>

#include <set>

namespace {

class ExitButton : public testing_support::MainWindowTest {
protected:
    struct Outcome {
        bool open = false;
        QStringList messages;
        QString focus;
        bool operator==(const Outcome&) const = default;
    };

    static QPushButton* exitButton(QWidget* screen)
    {
        for (QPushButton* b : screen->findChildren<QPushButton*>()) {
            QString caption = b->text();
            caption.remove(QRegularExpression(QStringLiteral("[\\s\\x{3000}]")));
            if (b->isVisible() && caption.startsWith(QStringLiteral("終了")))
                return b;
        }
        return nullptr;
    }
    static widgets::ImDate* firstDateBox(QWidget* screen)
    {
        for (widgets::ImDate* d : screen->findChildren<widgets::ImDate*>())
            if (d->isVisible() && d->isEnabled())
                return d;
        return nullptr;
    }

    // Opens the screen, types the impossible month into its first date box
    // and leaves by `leave`; what the user then sees.
    template <class Leave>
    Outcome leaveWithAnImpossibleMonth(const QString& code, Leave&& leave)
    {
        QPointer<QWidget> w = shell::createScreen(code);
        EXPECT_TRUE(masters_test::showActive(w));
        widgets::ImDate* date = firstDateBox(w);
        QPushButton* button = exitButton(w);
        if (!date || !button) {
            ADD_FAILURE() << "no date box or no 終了";
            delete w;
            return {};
        }
        date->setFocus();
        date->clear();
        QTest::keyClicks(date, QStringLiteral("202613"));
        boxes.clear();
        leave(date, button);
        settle();
        Outcome out;
        out.open = w && w->isVisible();
        for (const auto& b : boxes.boxes())
            out.messages << b.text;
        if (out.open && QApplication::focusWidget())
            out.focus = QApplication::focusWidget()->objectName();
        if (w) {
            w->close();
            delete w;
        }
        settle();
        return out;
    }

    // Whether the screen has a date box, on a fresh copy of it.
    static bool hasDateBox(const QString& code)
    {
        std::unique_ptr<QWidget> w(shell::createScreen(code));
        if (!w)
            return false;
        w->show();
        const bool has = firstDateBox(w.get()) != nullptr;
        w->close();
        return has;
    }
};

TEST_F(ExitButton, AClickOnItDoesWhatItsKeyDoes)
{
    const std::set<QString> closeAtOnce{u"KJI0001"_qs, u"KJI0002"_qs, u"KJI0010"_qs, u"KJI0011"_qs,
                                        u"KJI0020"_qs, u"KJI0040"_qs, u"KJI0070"_qs};
    std::set<QString> seen;
    std::set<QString> met;
    for (const shell::MenuEntry& e : shell::menuTable()) {
        const QString code = QString::fromLatin1(e.screen ? e.screen : "");
        if (e.action != shell::MenuAction::Screen || !seen.insert(code).second || !hasDateBox(code))
            continue;
        SCOPED_TRACE(code.toStdString());
        met.insert(code);
        const Outcome byKey = leaveWithAnImpossibleMonth(code, [](widgets::ImDate* date, QPushButton* button) {
            const int n = button->objectName().mid(4).toInt();
            ASSERT_TRUE(button->objectName().startsWith(u"CmdF"_qs) && n >= 1) << button->objectName().toStdString();
            QTest::keyClick(date, static_cast<Qt::Key>(Qt::Key_F1 + n - 1));
        });
        const Outcome byMouse = leaveWithAnImpossibleMonth(code, [](widgets::ImDate*, QPushButton* button) {
            QTest::mousePress(button, Qt::LeftButton);
            QTest::qWait(150);
            QTest::mouseRelease(button, Qt::LeftButton);
        });
        EXPECT_EQ(byMouse.open, byKey.open);
        EXPECT_EQ(byMouse.messages, byKey.messages);
        EXPECT_EQ(byMouse.focus, byKey.focus);
        if (closeAtOnce.contains(code)) {
            EXPECT_FALSE(byMouse.open);
            EXPECT_TRUE(byMouse.messages.isEmpty()) << byMouse.messages.join(u'|').toStdString();
        }
    }
    for (const QString& code : closeAtOnce)
        EXPECT_TRUE(met.contains(code)) << code.toStdString();
}

TEST_F(ExitButton, WithSomethingLoadedItRunsTheKeysChecks)
{
    // A slip with a bill, whose settlement date is typed impossible; an
    // employee open with an impossible birthday. Each screen stays, tells
    // the date and keeps what it holds, by the key and by the mouse alike.
    exec(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM, HARAIBI, HOUHOU, ZAIMCD) VALUES (1, '山田建設', '山田', 25, "
         u"2, 1);"
         "INSERT INTO KOJI_MST (KOJICD, KOJINM) VALUES (101, '本町邸');"
         "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, ZAIMCD, KINGAKU, Tax, KAZEI)"
         " VALUES ('2024-05-01', 1, 25, 1, 101, 1, 1000, 100, 0);"
         "INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI, HOUHOU)"
         " VALUES ('2024-05-01', 1, 25, 500, 0, 0, 0, '2024-08-31', 2);"
         "INSERT INTO SYAI_MST (SYAICD, SYAINM, BIRTHDAY) VALUES ('A1', '山田太郎', '1970-04-01')"_qs);
    const auto stored = [this] {
        db::Database d = db::Database::Open(folder.databasePath());
        db::Recordset rs(d, u"SELECT (SELECT KESSAIBI FROM SIHA_HYO) || (SELECT BIRTHDAY FROM SYAI_MST)"_qs,
                         db::ReadOnly);
        return rs.value(0).toString();
    };
    const QString before = stored();
    const struct {
        const char* code;
        void (*load)(QWidget* screen);
        const char* box;
        QString refusal;
    } cases[] = {
        {"KJI0001",
         [](QWidget* w) {
             auto* month = w->findChild<widgets::ImDate*>(u"cdtYMD"_qs);
             month->setFocus();
             month->setText(u"2024/05"_qs);
             masters_test::press(Qt::Key_Return);
             masters_test::enter(u"1"_qs);
         },
         "imdKESSAIBI", shell::GetMessage(u"MSG0100"_qs, u"手形決済日"_qs)},
        {"KJM0030", [](QWidget*) { masters_test::enter(u"A1"_qs); }, "cdtBirthDay",
         shell::GetMessage(u"MSG0100"_qs, u"誕生日"_qs)},
    };
    for (const auto& c : cases) {
        Outcome outcomes[2];
        for (const bool byMouse : {false, true}) {
            SCOPED_TRACE(std::string(c.code) + (byMouse ? " by the mouse" : " by the key"));
            QPointer<QWidget> w = shell::createScreen(QString::fromLatin1(c.code));
            ASSERT_TRUE(masters_test::showActive(w));
            c.load(w);
            auto* date = w->findChild<widgets::ImDate*>(QString::fromLatin1(c.box));
            ASSERT_TRUE(date && date->isEnabled());
            date->setFocus();
            date->clear();
            QTest::keyClicks(date, u"20261301"_qs);
            boxes.clear();
            QPushButton* button = exitButton(w);
            if (byMouse) {
                QTest::mousePress(button, Qt::LeftButton);
                QTest::qWait(150);
                QTest::mouseRelease(button, Qt::LeftButton);
            } else {
                masters_test::functionKey(1);
            }
            settle();
            Outcome& out = outcomes[byMouse];
            out.open = w && w->isVisible();
            for (const auto& b : boxes.boxes())
                out.messages << b.text;
            if (QApplication::focusWidget())
                out.focus = QApplication::focusWidget()->objectName();
            EXPECT_TRUE(out.open);
            EXPECT_EQ(out.messages, QStringList{c.refusal});
            EXPECT_EQ(out.focus, QString::fromLatin1(c.box));
            EXPECT_EQ(stored(), before);
            if (w) {
                w->setAttribute(Qt::WA_DeleteOnClose, false);
                delete w;
            }
            settle();
        }
        EXPECT_EQ(outcomes[1], outcomes[0]);
    }
}

}  // namespace
