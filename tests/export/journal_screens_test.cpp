// The journal file screens as a user meets them: the boxes they open on,
// the keys in them, 実行 closing the screen, what 終了 and the close box
// store, and a run that takes no second 実行.
#include "export/journal/journal_screens.h"
#include "export/journal/package_journal_screen.h"
#include "journal_fixture.h"
#include "platform/system/memory.h"
#include "shell/menu.h"
#include "shell/today.h"
#include "support/caption_check.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

using exports::ExportScreen;
using exports::RunEnd;
using journal_test::closeBox;
using journal_test::JournalTest;

namespace {

// Screens are opened by their code, driven with keys and clicks, and judged by what the user would
// find afterwards: the boxes shown, the focus, the export file and the SORT5 value in the
// database. The data is small enough for each expected file to be worked out by hand.
class JournalScreens : public JournalTest {
protected:
    void SetUp() override
    {
        // The base class comes first, as the statements below need the database it prepares.
        JournalTest::SetUp();
        // SORT5 holds a four-digit year directly followed by a date: 20232023/11/01 is year 2023
        // and month 2023/11. Both cost lines fall in May 2024, on account 1 and on projects
        // 2024001 and 2024003, so every other month is empty.
        exec(QStringLiteral("UPDATE CONS_MST SET SORT5 = '20232023/11/01';"
                            "INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (1, '材料費');"
                            "INSERT INTO KOJI_MST (KOJICD, NENDO, BUCD) VALUES (2024001, 2024, 1), (2024002, 2024, 1),"
                            " (2024003, 2024, 1), (2024004, 2024, 1);"
                            "INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, KINGAKU) VALUES"
                            " ('2024-05-01', 1, 2024001, 1, 100), ('2024-05-01', 1, 2024003, 1, 100)"));
    }
    QString sort5() const { return scalar(QStringLiteral("SELECT SORT5 FROM CONS_MST")).toString(); }
    static std::unique_ptr<ExportScreen> open(const char* code)
    {
        auto* w = qobject_cast<ExportScreen*>(shell::createScreen(QString::fromLatin1(code)));
        EXPECT_NE(w, nullptr) << code;
        // The returned unique_ptr owns the screen. If closing deleted it as well, it would be
        // destroyed twice, and the tests could not look at its boxes and labels after a run has
        // closed it.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        return std::unique_ptr<ExportScreen>(w);
    }
};

TEST_F(JournalScreens, OpensOnTheRememberedYearAndMonthAndChecksOnEnter)
{
    auto w = open("KJD0001");
    EXPECT_EQ(w->windowTitle(), "財務データ作成(集計形式)");
    EXPECT_EQ(w->cnbNendo->value(), 2023);
    EXPECT_EQ(w->cdtYM->text(), "2023/11");
    EXPECT_EQ(w->focusWidget(), w->cnbNendo);
    // Its lines break between phrases, never inside a word.
    EXPECT_EQ(w->Label1->text(),
              "匠帳DATAフォルダー内に\n\nZAIM_S.TXTとして\n作成されます\n\n弥生会計に\nコンバート出来ます");

    // Enter in an empty box: MSG0010, the cursor stays.
    w->cnbNendo->clear();
    QTest::keyClick(w->cnbNendo, Qt::Key_Return);
    EXPECT_EQ(texts(), QStringList{message("MSG0010")});
    EXPECT_EQ(w->focusWidget(), w->cnbNendo);
    // Up moves on without a check.
    boxes.clear();
    QTest::keyClick(w->cnbNendo, Qt::Key_Up);
    EXPECT_TRUE(boxes.empty());
    // With only two boxes, Up from the year goes round to the month, and Up from there back to the
    // year.
    EXPECT_EQ(w->focusWidget(), w->cdtYM);
    QTest::keyClick(w->cdtYM, Qt::Key_Up);
    EXPECT_EQ(w->focusWidget(), w->cnbNendo);
    w->cdtYM->setFocus();
    QTest::keyClick(w->cdtYM, Qt::Key_Tab);
    // The month box is filled, so Tab goes on to 実行 even though the year is still empty. That gap
    // is left for the run's own check below.
    EXPECT_EQ(w->focusWidget(), w->CmdF7);

    // 実行 with the year missing: MSG0010, the year box, the screen open.
    w->CmdF7->click();
    // The list was cleared before the moves above, so this single message also proves that none of
    // them raised a box.
    EXPECT_EQ(texts(), QStringList{message("MSG0010")});
    EXPECT_EQ(w->focusWidget(), w->cnbNendo);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(bytes(QStringLiteral("ZAIM_S.TXT")), "(missing)");

    // A run closes the screen and stores nothing.
    boxes.clear();
    w->cnbNendo->setValue(2024);
    w->cdtYM->setText(QStringLiteral("2024/05"));
    // The key goes to the window and not to a box or the button, so F7 has to work wherever the
    // focus is.
    QTest::keyClick(w.get(), Qt::Key_F7);
    EXPECT_TRUE(boxes.empty()) << texts().join(u'\n').toStdString();
    EXPECT_FALSE(w->isVisible());
    // The boxes held 2024 and 2024/05 during the run, so the unchanged value shows that running
    // does not store them; leaving by 終了 does.
    EXPECT_EQ(sort5(), "20232023/11/01");
    // The date in the file is the last day of the chosen month: 2024/05 gives 20240531.
    EXPECT_TRUE(bytes(QStringLiteral("ZAIM_S.TXT")).startsWith("\"0000\",\"000001\",\"20240531\""));
    // The running message and the progress bar are back at their resting state once the run is
    // over.
    EXPECT_TRUE(w->lblMsg->text().isEmpty());
    EXPECT_EQ(w->pbrCounter->value(), 0);
}

TEST_F(JournalScreens, AnEmptiedMonthBoxIsRefusedAndTheEarlierFileKept)
{
    // The voucher journal checks no year, but an empty month would select
    // nothing: F7 refuses it as the detail journal does, and the file stays.
    const QByteArray earlier = cp932::encode(u"\"000001\",\"20231130\",\"0001\"\r\n以前の仕訳\r\n"_qs);
    for (const auto& [code, file] : {std::pair{"KJD0002", "ZAIM_M.TXT"}, std::pair{"KJD0003", "ZAIM_F.TXT"}}) {
        SCOPED_TRACE(code);
        writeEarlier(QString::fromLatin1(file), earlier);
        auto w = open(code);
        w->activateWindow();
        w->cdtYM->setFocus();
        w->cdtYM->selectAll();
        // Emptied with keys, as a user would do it, and then confirmed through number(), so the
        // refusal below is known to come from an empty month.
        QTest::keyClick(w->cdtYM, Qt::Key_Delete);
        ASSERT_EQ(w->cdtYM->number(), 0);
        boxes.clear();
        QTest::keyClick(w->cdtYM, Qt::Key_F7);
        EXPECT_EQ(texts(), QStringList{message("MSG0010")});
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->focusWidget(), w->cdtYM);
        // Compared byte for byte: a run that opened its file before checking the month would
        // already have cut off the earlier contents.
        EXPECT_EQ(bytes(QString::fromLatin1(file)), earlier);
    }
    // A month typed runs, the year unasked.
    exec(QStringLiteral("INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (1, '山田')"));
    // The seeded lines belong to vendor 1, whose name was added just above. This screen has no
    // year box, so the month is all there is to fill in.
    auto w = open("KJD0003");
    w->cdtYM->setFocus();
    w->cdtYM->clear();
    // Only the digits are typed; the box puts in the slash itself.
    QTest::keyClicks(w->cdtYM, QStringLiteral("202405"));
    ASSERT_EQ(w->cdtYM->text(), u"2024/05"_qs);
    boxes.clear();
    QTest::keyClick(w->cdtYM, Qt::Key_F7);
    EXPECT_TRUE(boxes.empty()) << texts().join(u'\n').toStdString();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(bytes(QStringLiteral("ZAIM_F.TXT")).startsWith("\"000001\",\"20240531\",\"0001\""));
}

TEST_F(JournalScreens, EndF12AndTheCloseBoxStoreTheYearAndMonth)
{
    // Each says whether the window closed.
    const struct {
        const char* name;
        std::function<bool(ExportScreen*)> leave;
    } ways[] = {
        {"終了",
         [](ExportScreen* w) {
             w->CmdF12->click();
             return !w->isVisible();
         }},
        {"F12",
         [](ExportScreen* w) {
             QTest::keyClick(w->cdtYM, Qt::Key_F12);
             return !w->isVisible();
         }},
        {"the close box", [](ExportScreen* w) { return closeBox(w); }},
    };
    // Raised before each way, giving 2031, 2032 and 2033. A way that stored nothing would leave
    // the year of the one before and fail the comparison.
    int year = 2030;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        auto w = open("KJD0001");
        w->cnbNendo->setValue(++year);
        w->cdtYM->setText(QStringLiteral("2029/03"));
        EXPECT_TRUE(way.leave(w.get()));
        EXPECT_EQ(sort5(), QString::number(year) + "2029/03/01");
    }
    // The month-only screen stores the month and keeps the year.
    auto w = open("KJD0003");
    w->cdtYM->setText(QStringLiteral("2028/12"));
    w->CmdF12->click();
    // Only the part after the first four digits changes. The year is still 2033 from the last turn
    // of the loop, so the whole value is 20332028/12/01.
    EXPECT_EQ(sort5(), QString::number(year) + "2028/12/01");
    EXPECT_TRUE(boxes.empty()) << texts().join(u'\n').toStdString();
}

TEST_F(JournalScreens, ASecondRunCloseOrEndDuringARunDoesNothing)
{
    auto w = open("KJD0001");
    w->cnbNendo->setValue(2024);
    w->cdtYM->setText(QStringLiteral("2024/05"));
    // Takes the value of running() inside the timer call. If the call came outside the run, or not
    // at all, it would stay false and the checks in the lambda would prove nothing.
    bool tried = false;
    // Arrives while the run lets events through.
    QTimer::singleShot(0, w.get(), [&] {
        tried = w->running();
        QTest::keyClick(w.get(), Qt::Key_F7);
        QTest::mouseClick(w->CmdF7, Qt::LeftButton);
        QTest::keyClick(w.get(), Qt::Key_F12);
        QTest::mouseClick(w->CmdF12, Qt::LeftButton);
        // The close box is refused while the run is going on, so the window must still be there
        // for the lines that follow.
        EXPECT_FALSE(closeBox(w.get()));
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->lblMsg->text(), "財務ﾃﾞｰﾀ作成中......");
        shoot(w.get(), QStringLiteral("KJD0001_running"));
    });
    // The click returns only when the run is over. The timer was set before it, so its call comes
    // in the middle, as soon as the run processes events.
    QTest::mouseClick(w->CmdF7, Qt::LeftButton);
    EXPECT_TRUE(tried);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(boxes.empty()) << texts().join(u'\n').toStdString();
    // F12 and 終了 were both tried during the run with 2024/05 in the boxes. Had either been obeyed,
    // that month would stand here.
    EXPECT_EQ(sort5(), "20232023/11/01");
    // Both seeded lines are on account 1, so the summary adds them into one row.
    EXPECT_EQ(bytes(QStringLiteral("ZAIM_S.TXT")).count('\n'), 1);
}

// A finished export gives the file's cache and the heap back once its file
// is whole, before its box tells the user; a run its checks refuse has read
// nothing to give back.
TEST_F(JournalScreens, AFinishedExportGivesItsMemoryBackBeforeItsBox)
{
    exec(QStringLiteral("INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (1, '山田')"));
    std::vector<std::pair<QByteArray, qsizetype>> atGiveBack;  // the file, the boxes shown by then
    // Notes the file's contents and the number of boxes at the very moment the memory is given
    // back, to be compared with the state after the run.
    platform::system::setGiveBackHook([&] {
        atGiveBack.push_back({bytes(QStringLiteral("ZAIM_Z.CSV")), boxes.boxes().size()});
    });
    auto w = open("KJD0004");
    w->cnbNendo->clear();
    w->CmdF7->click();
    EXPECT_EQ(texts(), QStringList{message("MSG0010")});
    // Takes the refused run's message off the list, so the count noted by the hook belongs to the
    // second run alone.
    boxes.clear();
    w->cnbNendo->setValue(2024);
    w->CmdF7->click();
    // The hook refers to local variables of this test, so it is taken out before the first ASSERT
    // that could leave the function early.
    platform::system::setGiveBackHook({});
    EXPECT_FALSE(w->isVisible());
    // One call for two presses of 実行: the refused run did not reach the point of giving back.
    ASSERT_EQ(atGiveBack.size(), 1u);
    // The file already had its final contents when the hook was called, so nothing was written to
    // it afterwards.
    EXPECT_EQ(atGiveBack[0].first, bytes(QStringLiteral("ZAIM_Z.CSV")));
    EXPECT_EQ(atGiveBack[0].first.count('\n'), 3);  // the heading and both lines
    EXPECT_EQ(atGiveBack[0].second, 0);
    EXPECT_EQ(boxes.boxes().size(), 1);  // 税務署調査用データ処理完了
}

TEST_F(JournalScreens, EachScreensBoxesKeysAndButtons)
{
    // A false in year or month means that the screen leaves that pointer null. Where Up leads
    // depends on the boxes present: KJD0003 has only the month and stays in it, KJD0004 has only
    // the year and goes to 実行.
    const struct {
        const char* code;
        const char16_t* caption;
        bool year, month;
        const char* upFromFirst;  // where Up goes from the first box
    } screens[] = {
        {"KJD0001", u"財務データ作成(集計形式)", true, true, "cdtYM"},
        {"KJD0002", u"財務データ作成(明細形式）", true, true, "cdtYM"},
        {"KJD0003", u"財務データ作成(伝票形式）", false, true, "cdtYM"},
        {"KJD0004", u"財務データ作成(税務署調査用形式）", true, false, "CmdF7"},
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(s.code);
        auto w = open(s.code);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf16(s.caption));
        EXPECT_EQ(w->cnbNendo != nullptr, s.year);
        EXPECT_EQ(w->cdtYM != nullptr, s.month);
        QWidget* first = w->focusWidget();
        ASSERT_TRUE(first == w->cnbNendo || first == w->cdtYM);
        QTest::keyClick(first, Qt::Key_Up);
        EXPECT_EQ(w->focusWidget()->objectName(), s.upFromFirst);
        shoot(w.get(), QString::fromLatin1(s.code));
        // The label's lines, as shown, keep every word whole inside the window.
        if (w->Label1) {
            const QStringList lines = w->Label1->text().split(u'\n');
            for (const char16_t* word : {u"フォルダー", u"作成されます", u"コンバート", u"出来ます"}) {
                const QString whole = QString::fromUtf16(word);
                // The line breaks are removed first, so a word torn in two, such as コン and バート, is
                // still recognised as present and then fails because no single line holds it
                // whole. Words that a screen's label does not use are skipped.
                if (QString(w->Label1->text()).remove(u'\n').contains(whole))
                    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                            [&](const QString& l) { return l.contains(whole); }))
                        << whole.toStdString() << " in " << w->Label1->text().toStdString();
            }
            EXPECT_LE(w->Label1->geometry().right(), w->width());
            // A line wider than the label's contents would be cut off on screen although its text
            // is complete, so the width is measured in the label's own font.
            for (const QString& l : lines)
                EXPECT_LE(w->Label1->fontMetrics().horizontalAdvance(l), w->Label1->contentsRect().width())
                    << l.toStdString();
        }
        EXPECT_TRUE(testing_support::captionFits(w->CmdF7, 2));
        EXPECT_TRUE(testing_support::captionFits(w->CmdF12, 2));
        EXPECT_TRUE(boxes.empty()) << texts().join(u'\n').toStdString();
    }
}

TEST_F(JournalScreens, TheLastMonthEndsAsAnEmptyMonthDoes)
{
    // 9999/12 runs as a month without lines does: no internal error box.
    exec(QStringLiteral("UPDATE ZAIM_MST SET KCode = 501, HCode = 601"));
    const struct {
        const char* code;
        const char* file;
    } screens[] = {
        {"KJD0001", "ZAIM_S.TXT"}, {"KJD0002", "ZAIM_M.TXT"}, {"KJD0003", "ZAIM_F.TXT"}, {"KJD0006", "SIWAKE.TXT"}};
    for (const auto& s : screens) {
        // Index 0 is the ordinary empty month, 2024/06, and serves as the measure for index 1,
        // 9999/12. The month after that one would need a five-digit year.
        QStringList said[2];
        QByteArray written[2];
        RunEnd ends[2];
        const char* months[] = {"2024/06", "9999/12"};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(std::string(s.code) + " " + months[i]);
            // Written anew before each run, so both runs start from the same earlier file and a
            // difference in the result can only come from the month.
            writeEarlier(QString::fromLatin1(s.file));
            auto w = open(s.code);
            if (w->cnbNendo)
                w->cnbNendo->setValue(2024);
            w->cdtYM->setText(QString::fromLatin1(months[i]));
            // This screen alone asks for account codes of the package and refuses to run while a
            // needed one is empty.
            if (auto* p = qobject_cast<KJD0006*>(w.get())) {
                p->cnbKCode1->setValue(11);
                p->cnbKCode2->setValue(22);
            }
            boxes.clear();
            // Called directly because a click on 実行 does not hand back how the run ended.
            ends[i] = w->execute();
            said[i] = texts();
            written[i] = bytes(QString::fromLatin1(s.file));
        }
        SCOPED_TRACE(s.code);
        EXPECT_EQ(ends[1], ends[0]);
        EXPECT_EQ(said[1], said[0]);
        EXPECT_EQ(written[1], written[0]);
        // Equal results are not enough: two runs that failed in the same way would pass the
        // comparisons above.
        EXPECT_NE(ends[1], RunEnd::Failed) << said[1].join(u'\n').toStdString();
    }
}

TEST_F(JournalScreens, WithoutAConstantsRowTheScreensOpenOnTodayAndCloseWithoutABox)
{
    // A new office's database: the current year and month, and nothing to
    // keep them in, said by no box on opening or closing.
    exec(QStringLiteral("DELETE FROM CONS_MST"));
    // A fixed day makes the expected 2031 and 2031/07 independent of when the test is run.
    const shell::FixedToday today(QDate(2031, 7, 15));
    for (const char* code : {"KJD0001", "KJD0002", "KJD0003", "KJD0004", "KJD0006"}) {
        for (const bool byKey : {true, false}) {
            SCOPED_TRACE(std::string(code) + (byKey ? " F12" : " the close box"));
            boxes.clear();
            auto w = open(code);
            EXPECT_TRUE(boxes.empty()) << texts().join(u'\n').toStdString();
            if (w->cnbNendo)
                EXPECT_EQ(w->cnbNendo->value(), 2031);
            if (w->cdtYM)
                EXPECT_EQ(w->cdtYM->text(), "2031/07");
            // Sent to whatever has the focus, since the screens do not share the same first box.
            if (byKey)
                QTest::keyClick(w->focusWidget(), Qt::Key_F12);
            else
                EXPECT_TRUE(closeBox(w.get()));
            EXPECT_TRUE(boxes.empty()) << texts().join(u'\n').toStdString();
            // Closing must not create the missing row either. Nothing was typed into KJD0006, so
            // it has no codes to report as lost and closes as quietly as the others.
            EXPECT_TRUE(scalar(QStringLiteral("SELECT count(*) FROM CONS_MST")).toInt() == 0);
        }
    }
}

}  // namespace
