// A report screen's month box never takes a month that does not exist: it
// refuses 2026/13 (and a month half typed) where it was typed, naming its
// frame, before any report runs, once whichever way the run is asked for.
// And the last month a box takes, 9999/12, runs as any empty month does on
// every screen of the frame.
#include "platform/print/printer.h"
#include "platform/widgets/inputbox.h"
#include "reports/frame/report_screen.h"
#include "shell/database.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/preview/preview.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "support/fixture.h"
#include "support/preview_watch.h"
#include "support/program_data.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Types months into the month boxes of real report screens and checks the message, the focus and
// whether anything ran. open() creates a screen by its code and closeScreen() destroys it. In
// between, boxes records the messages and the print handler counts documents. Two of the tests
// walk through reports::reportScreens() and pick the screens with a month box, so a newly
// registered screen is covered without a change here.
class ReportMonthBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell::setProgramFolder(testing_support::sourcePath(QStringLiteral("data")));
        testing_support::UseDataFolder(folder);
        // Counts documents instead of printing them. The handler, the preview and the program
        // folder are process-wide, so TearDown puts each one back.
        print::setPrintHandler([this](const print::PageDocument&) {
            ++printed;
            return true;
        });
    }
    void TearDown() override
    {
        print::setPrintHandler({});
        shell::PRN0000::Unload();
        shell::setProgramFolder(QString());
    }
    // Returns a QPointer because a screen can be deleted while a test still holds it; the pointer
    // then turns null. Waiting for the active window matters, as the tests read focusWidget(). A
    // null result has already been reported here, but the caller still has to check it.
    static QPointer<reports::ReportScreen> open(const char* code)
    {
        QPointer<reports::ReportScreen> s = qobject_cast<reports::ReportScreen*>(
            shell::createScreen(QString::fromLatin1(code)));
        EXPECT_TRUE(s) << code;
        if (!s)
            return s;
        s->show();
        QApplication::setActiveWindow(s);
        EXPECT_TRUE(QTest::qWaitForWindowActive(s));
        return s;
    }
    static void closeScreen(QPointer<reports::ReportScreen>& s)
    {
        // Deleting the screen empties the QPointer, so closing twice does nothing.
        if (s)
            delete s.data();
    }
    // A refusal due from a click comes once the focus has changed hands.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    static bool has(const reports::ReportScreenSpec& spec, reports::Button button)
    {
        for (const reports::ButtonPlace& b : spec.buttons)
            if (b.button == button)
                return true;
        return false;
    }
    // The result points into spec, so spec has to outlive it. Null means the screen has no box of
    // kind Month and the loops skip it; a LastMonth box alone does not count.
    static const reports::ConditionBox* firstMonthBox(const reports::ReportScreenSpec& spec)
    {
        for (const reports::BoxFrame& f : spec.boxes)
            for (const reports::ConditionBox& b : f.boxes)
                if (b.kind == reports::BoxKind::Month)
                    return &b;
        return nullptr;
    }
    // Title and text in one string, in the order the boxes came, so that one comparison covers
    // number, order and wording.
    QStringList texts() const
    {
        QStringList out;
        for (const shell::MessageBoxSpec& b : boxes.boxes())
            out << b.title + QStringLiteral(": ") + b.text;
        return out;
    }

    testing_support::DataFolder folder;
    shell::MessageRecorder boxes;
    int printed = 0;
};

TEST_F(ReportMonthBox, RefusesAMonthThatDoesNotExist)
{
    ASSERT_TRUE(shell::isScreenRegistered(QStringLiteral("KJP0170")));
    QPointer<reports::ReportScreen> screen = open("KJP0170");
    auto* month = screen->findChild<widgets::ImDate*>(QStringLiteral("cdtYM"));
    ASSERT_NE(month, nullptr);
    // 202613 fills the box with month 13, and 2026 leaves the month out. Both get the same message
    // on Tab, and the focus stays in the box.
    for (const char* typed : {"202613", "2026"}) {
        SCOPED_TRACE(typed);
        boxes.clear();
        month->setFocus();
        month->clear();
        QTest::keyClicks(month, QString::fromLatin1(typed));
        QTest::keyClick(month, Qt::Key_Tab);
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.last().text, shell::GetMessage(QStringLiteral("MSG0100"), QStringLiteral("出力対象年月")));
        EXPECT_EQ(QApplication::focusWidget(), month);
        // Nor does a function key run the report with it.
        boxes.clear();
        QTest::keyClick(month, Qt::Key_F7);
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(QApplication::focusWidget(), month);
    }
    // A real month put into the same box then lets Tab through without a message, so the refusals
    // before it leave nothing behind.
    month->setText(QStringLiteral("2026/12"));
    boxes.clear();
    QTest::keyClick(month, Qt::Key_Tab);
    EXPECT_TRUE(boxes.empty());
    closeScreen(screen);
}

TEST_F(ReportMonthBox, EveryWayToRunTellsAMonthThatDoesNotExistOnce)
{
    using reports::Button;
    // Each way names the button it depends on, and a screen without that button skips it. The
    // lambdas capture nothing, which lets them be stored as plain function pointers.
    const struct {
        const char* name;
        Button needs;
        void (*ask)(reports::ReportScreen* s, widgets::ImDate* month);
    } ways[] = {
        {"Enter", Button::Print,
         [](reports::ReportScreen*, widgets::ImDate* m) { QTest::keyClick(m, Qt::Key_Return); }},
        {"F7", Button::Print, [](reports::ReportScreen*, widgets::ImDate* m) { QTest::keyClick(m, Qt::Key_F7); }},
        {"a click on プレビュー", Button::Preview,
         [](reports::ReportScreen* s, widgets::ImDate*) {
             QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("CmdPrev")), Qt::LeftButton);
         }},
        {"Alt+V", Button::Preview,
         [](reports::ReportScreen* s, widgets::ImDate* m) {
             // The button clicks itself a moment after its letter.
             QSignalSpy clicked(s->findChild<QPushButton*>(QStringLiteral("CmdPrev")), &QAbstractButton::clicked);
             QTest::keyClick(m, Qt::Key_V, Qt::AltModifier);
             EXPECT_TRUE(!clicked.isEmpty() || clicked.wait(5000));
         }},
    };
    int screens = 0;
    for (const reports::ReportScreenSpec* spec : reports::reportScreens()) {
        const reports::ConditionBox* box = firstMonthBox(*spec);
        if (!box)
            continue;
        ++screens;
        for (const auto& way : ways) {
            if (!has(*spec, way.needs))
                continue;
            SCOPED_TRACE(std::string(spec->code) + " " + way.name);
            QPointer<reports::ReportScreen> s = open(spec->code);
            ASSERT_TRUE(s);
            auto* month = s->findChild<widgets::ImDate*>(QString::fromLatin1(box->name));
            ASSERT_NE(month, nullptr);
            month->setFocus();
            month->clear();
            QTest::keyClicks(month, QStringLiteral("202613"));
            // Cleared after the typing, so only messages from the request to run are counted.
            boxes.clear();
            way.ask(s, month);
            settle();
            // Exactly one message is expected. Leaving the box and starting the report could each
            // check the month, and the user must not be told twice.
            EXPECT_EQ(texts(), QStringList{u"メッセージ: "_qs
                                           + shell::GetMessage(QStringLiteral("MSG0100"),
                                                               shell::CaptionName(month->displayName()))});
            // Nothing may have happened beyond the message: the screen is alive and visible, the
            // focus is back in the box, and no preview is loaded.
            ASSERT_TRUE(s);
            EXPECT_TRUE(s->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), month);
            EXPECT_EQ(shell::PRN0000::loaded(), nullptr);
            closeScreen(s);
        }
    }
    // Guards the loop itself: if it found no screens with a month box, everything above would pass
    // without testing anything.
    EXPECT_GT(screens, 10);
    EXPECT_EQ(printed, 0);
}

TEST_F(ReportMonthBox, TheLastMonthRunsAsAnEmptyMonthOnEveryScreen)
{
    // A project of the year with a slip line and a deposit of the month
    // before it: what runs up to a month shows it on 2030/01 and on 9999/12
    // alike; what takes the month itself has nothing on either.
    for (const char* statement :
         {"INSERT INTO ZDAI_MST (DAICD, DAINM) VALUES (1, '材料費')",
          "INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM, DAICD, DAINM) VALUES (1, '材料費', 1, '材料費')",
          "INSERT INTO GYOS_MST (GYOSCD, GYOSNM, GYOSNAME) VALUES (1, '山田', '山田建材')",
          "INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, KOJINAME, BUCD, KINGAKU, KANSEIYM, KKYACD)"
          " VALUES (2030001, 2030, '駅前', '駅前ビル', 1, 5000, '2029-12-01', 'C1')",
          "INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, MITUCD, KINGAKU, Tax, HARAIBI)"
          " VALUES ('2029-12-01', 1, 2030001, 1, 1, 1000, 100, 25)",
          "INSERT INTO NYUK_HYO (YMD, KOJICD, KINGAKU) VALUES ('2029-12-01', 2030001, 2000)"})
        shell::ExecuteSql(QString::fromUtf8(statement));
    // The same screen run on a later month and on 9999/12: the same
    // messages and previews, and never the error box.
    auto run = [this](const reports::ReportScreenSpec& spec, const QString& month) {
        QPointer<reports::ReportScreen> s = open(spec.code);
        EXPECT_TRUE(s);
        if (!s)
            return QStringList{};
        // 2030 is the NENDO of the project stored above, so screens that ask for it find that
        // project.
        for (auto* box : s->findChildren<widgets::ImNumber*>())
            if (box->objectName() == u"cnbNendo")
                box->setValue(2030);
        // Every month box of the screen gets the same month, both kinds, so that no default from
        // today's date decides the result.
        for (const reports::BoxFrame& f : spec.boxes)
            for (const reports::ConditionBox& b : f.boxes)
                if (b.kind == reports::BoxKind::Month || b.kind == reports::BoxKind::LastMonth)
                    s->findChild<widgets::ImDate*>(QString::fromLatin1(b.name))->setText(month);
        boxes.clear();
        // Uses the preview where the screen has that button and otherwise prints, which the
        // handler of SetUp takes.
        const auto shown = testing_support::previewing(
            [&] {
                if (auto* preview = s->findChild<QPushButton*>(QStringLiteral("CmdPrev")))
                    preview->click();
                else
                    s->run(shell::ReportOutput::Print);
            },
            s);
        // Messages first, then the preview captions. The order is fixed, so the lists of two runs
        // can be compared directly.
        QStringList seen = texts();
        for (const auto& p : shown)
            seen << u"preview: "_qs + p.caption;
        closeScreen(s);
        return seen;
    };
    for (const reports::ReportScreenSpec* spec : reports::reportScreens()) {
        if (!firstMonthBox(*spec))
            continue;
        SCOPED_TRACE(spec->code);
        // The month after 9999/12 would need a year of five digits, so working out the end of the
        // month is where this input could fail. 2030/01 is the ordinary month it is measured
        // against.
        const QStringList last = run(*spec, QStringLiteral("9999/12"));
        EXPECT_EQ(last, run(*spec, QStringLiteral("2030/01")));
        // Equal lists are not enough: if both runs ended in the error box they would still match.
        // The title is part of each recorded text, so it can be searched for here.
        EXPECT_FALSE(last.join(u'\n').contains(shell::kErrorTitle)) << last.join(u'\n').toStdString();
    }
}

}  // namespace
