// 終了 by the mouse on every screen of the menu with a month or date box or
// a number box: "202613" typed into the first, or a comma out of place
// ("1,0") into the second, then a press on 終了 held as a person holds it and
// the release. The click does what the screen's 終了 key does in the same
// state; the entry screens, with nothing loaded, close at once.
#include "masters/gridmaster_test_support.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/inputbox.h"
#include "shell/forms.h"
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

    // 終了, or the screen's other button that leaves it (KJM0011's 中止).
    static QPushButton* exitButton(QWidget* screen)
    {
        for (QPushButton* b : screen->findChildren<QPushButton*>()) {
            QString caption = b->text();
            caption.remove(QRegularExpression(QStringLiteral("[\\s\\x{3000}]")));
            if (b->isVisible() && (caption.startsWith(QStringLiteral("終了")) || widgets::leavesScreen(b)))
                return b;
        }
        return nullptr;
    }
    // The key of the button: its function key, or Escape for 中止.
    static Qt::Key keyOf(const QPushButton* button)
    {
        if (button->objectName() == u"CmdESC"_qs)
            return Qt::Key_Escape;
        const int n = button->objectName().mid(4).toInt();
        EXPECT_TRUE(button->objectName().startsWith(u"CmdF"_qs) && n >= 1) << button->objectName().toStdString();
        return static_cast<Qt::Key>(Qt::Key_F1 + n - 1);
    }
    template <class Box>
    static Box* firstBox(QWidget* screen)
    {
        for (Box* d : screen->findChildren<Box*>())
            if (d->isVisible() && d->isEnabled())
                return d;
        return nullptr;
    }

    // What a box is left holding that it refuses.
    struct Held {
        const char* kind;
        widgets::ImBox* (*box)(QWidget* screen);
        QString text;
        std::set<QString> closeAtOnce;  // the entry screens, with nothing loaded
    };
    static std::vector<Held> helds()
    {
        return {{"a date box",
                 [](QWidget* w) -> widgets::ImBox* { return firstBox<widgets::ImDate>(w); },
                 u"202613"_qs,
                 {u"KJI0001"_qs, u"KJI0002"_qs, u"KJI0010"_qs, u"KJI0011"_qs, u"KJI0020"_qs, u"KJI0040"_qs,
                  u"KJI0070"_qs}},
                {"a number box",
                 [](QWidget* w) -> widgets::ImBox* { return firstBox<widgets::ImNumber>(w); },
                 u"1,0"_qs,
                 {u"KJI0001"_qs, u"KJI0002"_qs, u"KJI0010"_qs, u"KJI0011"_qs, u"KJI0030"_qs, u"KJI0050"_qs,
                  u"KJI0060"_qs, u"KJI0080"_qs}}};
    }

    // Opens the screen, types the held text into its first box of the kind
    // and leaves by `leave`; what the user then sees.
    template <class Leave>
    Outcome leaveHolding(const QString& code, const Held& held, Leave&& leave)
    {
        QPointer<QWidget> w = shell::createScreen(code);
        EXPECT_TRUE(masters_test::showActive(w));
        widgets::ImBox* box = held.box(w);
        QPushButton* button = exitButton(w);
        if (!box || !button) {
            ADD_FAILURE() << "no box or no 終了";
            delete w;
            return {};
        }
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, held.text);
        boxes.clear();
        leave(box, button);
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

    // Whether the screen has a box of the kind, on a fresh copy of it.
    static bool hasBox(const QString& code, const Held& held)
    {
        std::unique_ptr<QWidget> w(shell::createScreen(code));
        if (!w)
            return false;
        w->show();
        const bool has = held.box(w.get()) && exitButton(w.get());
        w->close();
        return has;
    }
};

TEST_F(ExitButton, AClickOnItDoesWhatItsKeyDoes)
{
    for (const Held& held : helds()) {
        SCOPED_TRACE(held.kind);
        std::set<QString> met;
        for (const QString& code : menuScreens()) {
            if (!hasBox(code, held))
                continue;
            SCOPED_TRACE(code.toStdString());
            met.insert(code);
            const Outcome byKey = leaveHolding(code, held, [](widgets::ImBox* box, QPushButton* button) {
                QTest::keyClick(box, keyOf(button));
            });
            const Outcome byMouse = leaveHolding(code, held, [](widgets::ImBox*, QPushButton* button) {
                QTest::mousePress(button, Qt::LeftButton);
                QTest::qWait(150);
                QTest::mouseRelease(button, Qt::LeftButton);
            });
            EXPECT_EQ(byMouse.open, byKey.open);
            EXPECT_EQ(byMouse.messages, byKey.messages);
            EXPECT_EQ(byMouse.focus, byKey.focus);
            if (held.closeAtOnce.contains(code)) {
                EXPECT_FALSE(byMouse.open);
                EXPECT_TRUE(byMouse.messages.isEmpty()) << byMouse.messages.join(u'|').toStdString();
            }
        }
        for (const QString& code : held.closeAtOnce)
            EXPECT_TRUE(met.contains(code)) << code.toStdString();
    }
}

TEST_F(ExitButton, WithSomethingLoadedItRunsTheKeysChecks)
{
    // A slip with a bill, whose settlement date is typed impossible; an
    // employee open with an impossible birthday, or with a comma out of
    // place in 購入金額. Each screen stays, tells the box and keeps what it
    // holds, by the key and by the mouse alike.
    exec(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM, HARAIBI, HOUHOU, ZAIMCD) VALUES (1, '山田建設', '山田', 25, "
         u"2, 1);"
         "INSERT INTO KOJI_MST (KOJICD, KOJINM) VALUES (101, '本町邸');"
         "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, ZAIMCD, KINGAKU, Tax, KAZEI)"
         " VALUES ('2024-05-01', 1, 25, 1, 101, 1, 1000, 100, 0);"
         "INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI, HOUHOU)"
         " VALUES ('2024-05-01', 1, 25, 500, 0, 0, 0, '2024-08-31', 2);"
         "INSERT INTO SYAI_MST (SYAICD, SYAINM, BIRTHDAY, KKIN) VALUES ('A1', '山田太郎', '1970-04-01', 5000)"_qs);
    const auto stored = [this] {
        db::Database d = db::Database::Open(folder.databasePath());
        db::Recordset rs(d,
                         u"SELECT (SELECT KESSAIBI FROM SIHA_HYO) || (SELECT BIRTHDAY || ' ' || KKIN FROM SYAI_MST)"_qs,
                         db::ReadOnly);
        return rs.value(0).toString();
    };
    const QString before = stored();
    const struct {
        const char* code;
        void (*load)(QWidget* screen);
        const char* box;
        QString typed;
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
         "imdKESSAIBI", u"20261301"_qs, shell::GetMessage(u"MSG0100"_qs, u"手形決済日"_qs)},
        {"KJM0030", [](QWidget*) { masters_test::enter(u"A1"_qs); }, "cdtBirthDay", u"20261301"_qs,
         shell::GetMessage(u"MSG0100"_qs, u"誕生日"_qs)},
        {"KJM0030", [](QWidget*) { masters_test::enter(u"A1"_qs); }, "imnKKIN", u"1,0"_qs,
         shell::GetMessage(shell::kNotANumber, u"購入金額"_qs)},
    };
    for (const auto& c : cases) {
        Outcome outcomes[2];
        for (const bool byMouse : {false, true}) {
            SCOPED_TRACE(std::string(c.code) + " " + c.box + (byMouse ? " by the mouse" : " by the key"));
            QPointer<QWidget> w = shell::createScreen(QString::fromLatin1(c.code));
            ASSERT_TRUE(masters_test::showActive(w));
            c.load(w);
            auto* box = w->findChild<widgets::ImBox*>(QString::fromLatin1(c.box));
            ASSERT_TRUE(box && box->isEnabled());
            box->setFocus();
            box->clear();
            QTest::keyClicks(box, c.typed);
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

namespace {

// A number cell left holding a comma out of place ("1,0") by a press on 終了
// held as a person holds it and the release: the click runs 終了 as its key
// does, whose check refuses the cell; the screen stays and the table keeps
// what it held.
TEST_F(ExitButton, AfterANumberCellsRefusalItRunsTheKeysChecks)
{
    exec(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNAME, GYOSNM, HARAIBI, HOUHOU, ZAIMCD) VALUES (1, '山田建設', '山田', 25, "
         u"2, 1);"
         "INSERT INTO KOJI_MST (KOJICD, KOJINM) VALUES (101, '本町邸');"
         "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, GYONO, KOJICD, ZAIMCD, KINGAKU, Tax, KAZEI)"
         " VALUES ('2024-05-01', 1, 25, 1, 101, 1, 1000, 100, 0);"
         "DELETE FROM ZAIM_MST; INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM, KCode) VALUES (1, '材料費', 11)"_qs);
    const auto stored = [this] {
        db::Database d = db::Database::Open(folder.databasePath());
        db::Recordset rs(d, u"SELECT (SELECT KINGAKU FROM SEIK_HYO) || ' ' || (SELECT KCode FROM ZAIM_MST)"_qs,
                         db::ReadOnly);
        return rs.value(0).toString();
    };
    const QString before = stored();
    const struct {
        const char* code;
        void (*load)(QWidget* screen);
        int col;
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
         4, shell::GetMessage(shell::kNotANumber, u"支払金額"_qs)},
        {"KJM0060", [](QWidget*) {}, 5, shell::GetMessage(shell::kNotANumber, u"財務勘定科目"_qs)},
    };
    for (const auto& c : cases) {
        Outcome outcomes[2];
        for (const bool byMouse : {false, true}) {
            SCOPED_TRACE(std::string(c.code) + (byMouse ? " by the mouse" : " by the key"));
            QPointer<QWidget> w = shell::createScreen(QString::fromLatin1(c.code));
            ASSERT_TRUE(masters_test::showActive(w));
            c.load(w);
            auto* grid = w->findChild<widgets::Grid*>();
            ASSERT_NE(grid, nullptr);
            grid->setFocus();
            grid->selectCell(0, c.col);
            masters_test::type(u"1,0"_qs);
            boxes.clear();
            if (byMouse) {
                QPushButton* button = exitButton(w);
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
            EXPECT_TRUE(out.open);
            EXPECT_EQ(out.messages, QStringList{c.refusal});
            if (out.open) {
                EXPECT_TRUE(grid->isAncestorOf(QApplication::focusWidget()));
                EXPECT_EQ(QStringLiteral("%1,%2").arg(grid->row()).arg(grid->col()), QStringLiteral("0,%1").arg(c.col));
                EXPECT_EQ(grid->cellText(0, c.col), u"1,0"_qs);
            }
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
