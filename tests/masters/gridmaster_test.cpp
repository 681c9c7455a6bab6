// The grid master pattern: the row check shared by every code master, and
// the work-type master KJM0050 as a user meets it.
#include "gridmaster_test_support.h"

#include "masters/customer_class_master.h"
#include "masters/estimate_item_master.h"
#include "masters/financial_account_master.h"
#include "masters/major_account_master.h"
#include "masters/worktype_master.h"
#include "shell/menu.h"
#include "shell/progress.h"
#include "support/child.h"
#include "support/raw_read.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>

using namespace masters;
using namespace masters_test;

namespace {

struct CheckCase {
    const char* what;
    GridRows rows;
    std::optional<CellFault> expected;
};

void expectRefusal(const GridMasterConfig& config, const CheckCase& c)
{
    SCOPED_TRACE(c.what);
    const auto got = checkRows(config, c.rows);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (!got)
        return;
    EXPECT_EQ(got->row, c.expected->row);
    EXPECT_EQ(got->col, c.expected->col);
    EXPECT_EQ(got->messageId, c.expected->messageId);
    EXPECT_EQ(got->param, c.expected->param);
}

CellFault refusal(int row, int col, const char* id, const QString& param)
{
    return {row, col, QString::fromLatin1(id), param};
}

}  // namespace

TEST(GridMasterRows, CellNumbersAndCodes)
{
    EXPECT_EQ(cellNumber(u"12"_qs), 12);
    EXPECT_EQ(cellNumber(u" 12"_qs), 12);
    EXPECT_EQ(cellNumber(u"12ab"_qs), 12);
    EXPECT_EQ(cellNumber(u"ab"_qs), 0);
    EXPECT_EQ(cellNumber(QString()), 0);
    EXPECT_EQ(cellNumber(u"-3"_qs), -3);
    EXPECT_EQ(cellInteger(u"2.5"_qs), 2);
    EXPECT_EQ(cellInteger(u"x"_qs), 0);
    EXPECT_EQ(codeOf(u" 12 "_qs), 12);
    EXPECT_EQ(codeOf(u"0"_qs), 0);
    for (const char* bad : {"", " ", "-3", "12x", "1.5", "+1", "ab"})
        EXPECT_FALSE(codeOf(QString::fromLatin1(bad)).has_value()) << bad;
}

TEST(GridMasterRows, WorkTypeCheckRefusesEveryRowItWouldDrop)
{
    const GridMasterConfig config = workTypeConfig();
    const std::vector<CheckCase> cases{
        {"blank rows, and rows without a name or usable code, pass",
         {{"", "", "", ""}, {"-3", "", "", ""}, {"", "", "x", ""}, {"0", "", "", ""}},
         std::nullopt},
        {"a letter in a number cell, even of a row without a name",
         {{"1", "土木", "", ""}, {"", "", "", "1O"}},
         refusal(1, 3, "MSG0140", u"国ｺｰﾄﾞ"_qs)},
        {"a code without its name",
         {{"1", "土木", "", ""}, {"7", "", "", ""}, {"7", "建築", "", ""}},
         refusal(1, 1, "MSG0010", u"工種"_qs)},
        {"a code of blanks and a name", {{" ", "土木", "", ""}}, refusal(0, 0, "MSG0010", u"1行目の工C"_qs)},
        {"an empty code and a name",
         {{"1", "a", "", ""}, {"", "土木", "", ""}},
         refusal(1, 0, "MSG0010", u"2行目の工C"_qs)},
        {"a negative code", {{"-3", "土木", "", ""}}, refusal(0, 0, "MSG0100", u"1行目の工C"_qs)},
        {"code 0", {{"0", "土木", "", ""}}, refusal(0, 0, "MSG0100", u"1行目の工C"_qs)},
        {"a code that is no number", {{"ab", "", "", ""}}, refusal(0, 0, "MSG0140", u"工C"_qs)},
        {"a code with letters after it", {{"1a", "土木", "", ""}}, refusal(0, 0, "MSG0140", u"工C"_qs)},
        {"a code with a fraction", {{"1.5", "土木", "", ""}}, refusal(0, 0, "MSG0100", u"1行目の工C"_qs)},
        {"the same code twice",
         {{"5", "a", "", ""}, {"6", "b", "", ""}, {" 5", "c", "", ""}},
         refusal(2, 0, "MSG0130", u"工C 5（1行目と3行目）"_qs)},
        {"a name of blanks is a name", {{"", " ", "", ""}}, refusal(0, 0, "MSG0010", u"1行目の工C"_qs)},
    };
    for (const auto& c : cases)
        expectRefusal(config, c);
    EXPECT_EQ(recordRows(config, {{"", ""}, {"3", "a"}, {"-1", ""}, {"4", "b"}}), (std::vector<int>{1, 3}));
}

TEST(GridMasterRows, MajorAndFinancialAccountChecks)
{
    const GridMasterConfig major = majorAccountConfig();
    for (const auto& c : std::vector<CheckCase>{
             {"rows without a name are blank", {{"0", "", ""}, {"-1", "", ""}, {"", "", ""}}, std::nullopt},
             {"account 0 with a name", {{"0", "材料費", ""}}, std::nullopt},
             {"a named row without a code", {{"", "材料費", ""}}, refusal(0, 0, "MSG0010", u"1行目の№"_qs)},
             {"a code without its name", {{"5", "", ""}}, refusal(0, 1, "MSG0010", u"財務大科目"_qs)},
             {"a negative code", {{"-1", "a", ""}}, refusal(0, 0, "MSG0100", u"1行目の№"_qs)},
         })
        expectRefusal(major, c);

    const GridMasterConfig accounts = financialAccountConfig();
    const QStringList blank{"", "", "", "", "", "", ""};
    auto row = [&](const char* code, const char* name) {
        QStringList r = blank;
        r[0] = QString::fromUtf8(code);
        r[1] = QString::fromUtf8(name);
        return r;
    };
    for (const auto& c : std::vector<CheckCase>{
             {"account 0", {row("0", "現金")}, std::nullopt},
             {"a code of one blank without a name", {row(" ", "")}, refusal(0, 1, "MSG0010", u"財務科目名"_qs)},
             {"a code -1 without a name", {row("-1", "")}, refusal(0, 1, "MSG0010", u"財務科目名"_qs)},
             {"a code -1 with a name", {row("-1", "現金")}, refusal(0, 0, "MSG0100", u"1行目の財務科目№"_qs)},
             {"12 twice, once as 12x", {row("12", "a"), row("12x", "b")}, refusal(1, 0, "MSG0140", u"財務科目№"_qs)},
             {"12 twice",
              {row("12", "a"), row("3", "b"), row("12", "c")},
              refusal(2, 0, "MSG0130", u"財務科目№ 12（1行目と3行目）"_qs)},
         })
        expectRefusal(accounts, c);
}

TEST(GridMasterMenu, EveryCodeMasterAndTheConstantsAreRegistered)
{
    // Referenced so their registrations are linked.
    (void)workTypeConfig();
    (void)estimateItemConfig();
    (void)customerClassConfig();
    (void)financialAccountConfig();
    (void)majorAccountConfig();
    for (const char* code : {"KJM0050", "KJM0070", "KJM0130", "KJM0060", "KJM0140", "KJM0110"})
        EXPECT_TRUE(shell::isScreenRegistered(QString::fromLatin1(code))) << code;
}

// --- the work-type master on screen ---

class WorkTypeScreen : public ScreenTest {
protected:
    KJM0050* open()
    {
        screen = std::make_unique<KJM0050>();
        EXPECT_TRUE(showActive(screen.get()));
        return screen.get();
    }
    widgets::Grid* grid() const { return screen->grid(); }
    QString at() const { return QStringLiteral("%1,%2").arg(grid()->row()).arg(grid()->col()); }
    void seed()
    {
        sql(u"INSERT INTO BUME_MST (BUCD, BUNM, Ryaku, SYUCD) VALUES (1, '土木', '土', 10), (2, '建築', '建', NULL)"_qs);
    }
    QList<QStringList> table() const
    {
        return query(u"SELECT BUCD, BUNM, Ryaku, SYUCD FROM BUME_MST ORDER BY BUCD"_qs);
    }

    std::unique_ptr<KJM0050> screen;
};

TEST_F(WorkTypeScreen, OpensTheTableIntoStripedRows)
{
    open();
    EXPECT_EQ(screen->windowTitle(), u"工種ﾏｽﾀ保守"_qs);
    EXPECT_EQ(grid()->items(), 100);
    EXPECT_EQ(grid()->rowBackColor(0), -1);
    EXPECT_EQ(grid()->rowBackColor(1), 0xBBFFBB);
    EXPECT_EQ(at(), u"0,0"_qs);
    EXPECT_EQ(grid()->cellText(-1, 3), u"国ｺｰﾄﾞ"_qs);
    EXPECT_TRUE(screen->cmdF(2)->isEnabled());
    EXPECT_FALSE(screen->cmdF(9)->isEnabled());
    screen.reset();

    shell::BeginTrans();
    for (int i = 1; i <= 130; ++i)
        sql(u"INSERT INTO BUME_MST (BUCD, BUNM) VALUES (?, ?)"_qs, {131 - i, QStringLiteral("工種%1").arg(i)});
    shell::CommitTrans();
    sql(u"INSERT INTO BUME_MST (BUCD, BUNM, SYUCD) VALUES (NULL, 'x', NULL)"_qs);
    open();
    EXPECT_EQ(grid()->items(), 131);
    EXPECT_EQ(grid()->rowBackColor(129), 0xBBFFBB);
    EXPECT_EQ(grid()->rowBackColor(130), -1);
    EXPECT_EQ(grid()->cellText(0, 0), u"0"_qs);  // a Null code shows as 0, a Null 国ｺｰﾄﾞ empty
    EXPECT_EQ(grid()->cellText(0, 3), QString());
    EXPECT_EQ(grid()->cellText(1, 0), u"1"_qs);
    EXPECT_EQ(grid()->cellText(130, 1), u"工種1"_qs);
}

TEST_F(WorkTypeScreen, EnterChecksEachColumnAndWalksTheRow)
{
    open();
    enter();  // an empty code
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0010")});
    EXPECT_EQ(at(), u"0,0"_qs);
    enter(u"ab"_qs);
    EXPECT_EQ(at(), u"0,0"_qs);
    EXPECT_EQ(boxes.last().text, message("MSG0140", u"工C"_qs));
    boxes.clear();
    grid()->setCellText(0, 0, QString());
    enter(u"-3"_qs);  // stored nowhere, so refused at once
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0100", u"工C"_qs)});
    EXPECT_EQ(at(), u"0,0"_qs);
    boxes.clear();

    grid()->setCellText(0, 0, QString());
    enter(u"5"_qs);
    EXPECT_EQ(at(), u"0,1"_qs);
    enter(u" 土木工事 "_qs);
    EXPECT_EQ(grid()->cellText(0, 1), u"土木工事"_qs);
    EXPECT_EQ(grid()->cellText(0, 2), u"土"_qs);  // the abbreviation defaults to the name's start
    EXPECT_EQ(at(), u"0,2"_qs);
    enter();
    enter(u"12"_qs);
    EXPECT_EQ(at(), u"1,0"_qs);
    EXPECT_TRUE(boxes.empty());

    enter(u"6"_qs);
    enter(u"aｱ"_qs);
    EXPECT_EQ(grid()->cellText(1, 2), u"aｱ"_qs);  // two single-byte characters
    grid()->setCellText(2, 2, u"X"_qs);
    grid()->selectCell(2, 0);
    enter(u"7"_qs);
    enter(u"a土"_qs);
    EXPECT_EQ(grid()->cellText(2, 2), u"X"_qs);  // one already typed stays
    grid()->selectCell(3, 1);
    enter(u"a土"_qs);
    EXPECT_EQ(grid()->cellText(3, 2), u"a"_qs);  // a double-byte character is never split
}

// A paste longer than the name takes its leading part that fits, as typing
// stops there; into a number cell one past its limit it is refused whole.
TEST_F(WorkTypeScreen, APasteLongerThanACellTakesWhatFitsOrIsRefused)
{
    open();
    enter(u"5"_qs);
    ASSERT_EQ(at(), u"0,1"_qs);
    masters_test::paste(u"a"_qs + QString(2000, u'工'));
    const QString fits = u"a"_qs + QString(9, u'工');  // the ten characters the cell takes
    EXPECT_EQ(grid()->cellText(0, 1), fits);
    enter();
    enter();
    ASSERT_EQ(at(), u"0,3"_qs);
    masters_test::paste(u"123456"_qs);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0030", u"国ｺｰﾄﾞ"_qs)});
    EXPECT_EQ(grid()->cellText(0, 3), QString());
    boxes.clear();
    functionKey(1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(table(), (QList<QStringList>{{"5", fits, "a", "0"}}));
}

// A cell copied from a spreadsheet brings its CR LF: the name is stored
// without it; a paste of characters code page 932 lacks keeps the rest,
// as typing does, and says so once naming the column.
TEST_F(WorkTypeScreen, APastedSheetCellIsStoredWithoutItsLineEnd)
{
    open();
    enter(u"5"_qs);
    ASSERT_EQ(at(), u"0,1"_qs);
    masters_test::paste(u"貼付\r\n"_qs);
    EXPECT_EQ(grid()->cellText(0, 1), u"貼付"_qs);
    EXPECT_TRUE(boxes.empty());
    enter();
    masters_test::paste(u"😀貼"_qs);
    EXPECT_EQ(grid()->cellText(0, 2), u"貼"_qs);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0150", u"略名"_qs)});
    boxes.clear();
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(testing_support::rawValues(data.databasePath(), "SELECT hex(BUNM) || ' ' || hex(Ryaku) FROM BUME_MST"),
              u"E8B2BCE4BB98 E8B2BC"_qs);
}

TEST_F(WorkTypeScreen, F1SavesBehindTheProgressWindowAndReopeningShowsIt)
{
    seed();
    open();
    grid()->selectCell(2, 0);
    enter(u"3"_qs);
    enter(u"電気"_qs);
    enter(u"電"_qs);
    enter(u"30"_qs);
    grid()->setCellText(0, 1, u"土木一式"_qs);

    // The progress window lets pending events run once it is up.
    QString progressCaption;
    QTimer::singleShot(0, [&] {
        if (auto* w = shell::ProgressWindow::current())
            progressCaption = w->windowTitle();
    });
    functionKey(1);
    EXPECT_EQ(progressCaption, u"更新中....."_qs);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(shell::ProgressWindow::current(), nullptr);
    // The rows the grid changed are written; 2, left alone, keeps its Null 国ｺｰﾄﾞ.
    EXPECT_EQ(table(),
              (QList<QStringList>{{"1", "土木一式", "土", "10"}, {"2", "建築", "建", "NULL"}, {"3", "電気", "電", "30"}}));

    open();
    EXPECT_EQ(grid()->cellText(2, 1), u"電気"_qs);
    EXPECT_EQ(grid()->cellText(1, 3), QString());
    // Saving without a change writes nothing, behind the progress window all the same.
    const QByteArray bytes = [&] {
        QFile f(data.databasePath());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    progressCaption.clear();
    QTimer::singleShot(0, [&] {
        if (auto* w = shell::ProgressWindow::current())
            progressCaption = w->windowTitle();
    });
    functionKey(1);
    EXPECT_EQ(progressCaption, u"更新中....."_qs);
    EXPECT_FALSE(screen->isVisible());
    QFile f(data.databasePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}

// Names an earlier build stored with a ¥ or ‾ filling BUNM's 30 bytes: one
// byte over today's count, where either is two. 終了 writes each back byte
// for byte while nobody edits it, also with Enter passed through it and
// another cell of its row changed; one the user replaced is cut as typed.
TEST_F(WorkTypeScreen, ANameStoredByAnEarlierBuildGoesBackByteForByteUnlessEdited)
{
    const QByteArray yen = "\xC2\xA5" + QByteArray(29, 'A');
    const QByteArray overline = "\xE2\x80\xBE" + QByteArray(29, 'B');
    const QByteArray spaced = " " + yen.left(yen.size() - 1);  // a blank kept too
    ASSERT_EQ(testing_support::rawExecute(data.databasePath(),
                                          "INSERT INTO BUME_MST (BUCD, BUNM, Ryaku, SYUCD) VALUES (1, '" + yen
                                              + "', 'A', 1), (2, '" + overline + "', 'B', 2), (3, '" + yen
                                              + "', 'C', 3), (4, '" + spaced + "', 'D', 4)"),
              QString());
    open();
    EXPECT_EQ(grid()->cellText(0, 1), QString::fromUtf8(yen));
    grid()->selectCell(1, 1);
    enter();  // through the name, as loaded
    enter();
    enter(u"20"_qs);                                           // and the row's 国ｺｰﾄﾞ changed
    grid()->setCellText(2, 1, QString::fromUtf8(yen) + u'Z');  // replaced: cut to 30 bytes
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(screen->isVisible());
    const QString cut = QString::fromLatin1(QByteArray("\xEF\xBF\xA5" + QByteArray(28, 'A')).toHex().toUpper());
    EXPECT_EQ(testing_support::rawValues(data.databasePath(),
                                         "SELECT hex(BUNM) || ' ' || SYUCD FROM BUME_MST ORDER BY BUCD"),
              QStringList({QString::fromLatin1(yen.toHex().toUpper()) + u" 1"_qs,
                           QString::fromLatin1(overline.toHex().toUpper()) + u" 20"_qs, cut + u" 3"_qs,
                           QString::fromLatin1(spaced.toHex().toUpper()) + u" 4"_qs})
                  .join(u'|'));
}

TEST_F(WorkTypeScreen, ARowItWouldDropRefusesTheSaveAndWritesNothing)
{
    seed();
    struct Case {
        int row;
        const char* code;
        const char* name;
        QString message;
        QString cell;
    };
    const std::vector<Case> cases{
        {3, "", "新工種", message("MSG0010", u"4行目の工C"_qs), u"3,0"_qs},
        {3, "-2", "新工種", message("MSG0100", u"4行目の工C"_qs), u"3,0"_qs},
        {3, "2", "重複", message("MSG0130", u"工C 2（2行目と4行目）"_qs), u"3,0"_qs},
        {3, "7", "", message("MSG0010", u"工種"_qs), u"3,1"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        open();
        grid()->setCellText(c.row, 0, QString::fromUtf8(c.code));
        grid()->setCellText(c.row, 1, QString::fromUtf8(c.name));
        boxes.clear();
        functionKey(1);
        EXPECT_EQ(boxTexts(), QStringList{c.message});
        EXPECT_TRUE(screen->isVisible());
        EXPECT_EQ(at(), c.cell);
        EXPECT_EQ(table().size(), 2);
        EXPECT_EQ(grid()->cellText(c.row, 1), QString::fromUtf8(c.name));  // the grid as the user left it
        screen.reset();
    }
}

TEST_F(WorkTypeScreen, ASaveFailingPartWayLeavesTheTableAsItWas)
{
    seed();
    // A later row's insert fails inside the engine, after the delete and the first rows.
    sql(u"CREATE TRIGGER refuse_nine BEFORE INSERT ON BUME_MST WHEN NEW.BUCD = 9 "
        "BEGIN SELECT RAISE(ABORT, 'row nine refused'); END"_qs);
    const auto before = table();
    open();
    grid()->setCellText(2, 0, u"9"_qs);
    grid()->setCellText(2, 1, u"九"_qs);
    functionKey(1);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, u"エラー"_qs);
    EXPECT_TRUE(boxes.last().text.contains(u"（詳細: データベースのエラー番号"_qs)) << boxes.last().text.toStdString();
    EXPECT_EQ(table(), before);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_FALSE(screen->saved());
    EXPECT_EQ(shell::ProgressWindow::current(), nullptr);

    // A text the access layer refuses (no code-page-932 form) does the same;
    // the save can be tried again once it is mended.
    sql(u"DROP TRIGGER refuse_nine"_qs);
    grid()->setCellText(2, 1, QString::fromUtf8("\xED\x95\x9C"));  // a Hangul syllable
    boxes.clear();
    functionKey(1);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, u"エラー"_qs);
    EXPECT_EQ(table(), before);
    grid()->setCellText(2, 1, u"九"_qs);
    boxes.clear();
    functionKey(1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(table().size(), 3);
}

TEST_F(WorkTypeScreen, ASaveHeldUpByAnotherComputersSaveSaysSoKeepsTheEditsAndWorksOnceItIsDone)
{
    seed();
    open();
    grid()->setCellText(2, 0, u"3"_qs);
    grid()->setCellText(2, 1, u"電気"_qs);
    {
        // Another copy of the program is saving and holds the file past the busy timeout.
        testing_support::Child other({u"hold"_qs, data.databasePath(), u"write"_qs});
        ASSERT_TRUE(other.ready());
        functionKey(1);
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.last().title, u"エラー"_qs);
        EXPECT_TRUE(boxes.last().text.startsWith(u"ほかのユーザーがデータを保存中"_qs))
            << boxes.last().text.toStdString();
        EXPECT_TRUE(screen->isVisible());
        EXPECT_FALSE(screen->saved());
        EXPECT_EQ(grid()->cellText(2, 1), u"電気"_qs);
        EXPECT_EQ(db::Workspace::Default().TransactionLevel(), 0);
        other.release();
    }
    EXPECT_EQ(table().size(), 3);  // the other save: its row 99
    boxes.clear();
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    // The other computer's row stays beside this screen's.
    EXPECT_EQ(table(), (QList<QStringList>{{"1", "土木", "土", "10"},
                                           {"2", "建築", "建", "NULL"},
                                           {"3", "電気", "", "0"},
                                           {"99", "other", "NULL", "NULL"}}));
}

// --- another computer on the same table ---

// Another copy of the program adds work type 77 and renames 2 while the
// grid is open: 終了 with no edit, and with an edit of another row, keeps
// both computers' rows; a row both changed is refused, naming its code, and
// nothing is written; the rows the grid cannot save stay as stored.
TEST_F(WorkTypeScreen, AnotherComputersRowsSurvive終了AndACodeBothChangedIsRefused)
{
    seed();
    // Rows the grid cannot save: they show as blank rows and stay as stored.
    sql(u"INSERT INTO BUME_MST (BUCD, BUNM, Ryaku, SYUCD) VALUES (NULL, NULL, '無', NULL), (0, NULL, '零', NULL)"_qs);
    const auto otherComputer = [&](const char* statements) {
        QApplication::processEvents();  // this program's reads let the file go
        testing_support::Child other({u"exec"_qs, data.databasePath(), QString::fromUtf8(statements)});
        ASSERT_TRUE(other.p.state() == QProcess::NotRunning || other.p.waitForFinished(20000));
        ASSERT_EQ(other.p.exitCode(), 0) << other.p.readAllStandardError().toStdString();
    };
    const auto rows = [&] {
        return query(u"SELECT ifnull(BUCD, 'NULL'), ifnull(BUNM, Ryaku) FROM BUME_MST ORDER BY BUCD, BUNM"_qs);
    };

    open();
    otherComputer("INSERT INTO BUME_MST (BUCD, BUNM, Ryaku) VALUES (77, '外構', '外');"
                  " UPDATE BUME_MST SET BUNM = '建築一式' WHERE BUCD = 2");
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(rows(), (QList<QStringList>{{"NULL", "無"},
                                          {"0", "零"},
                                          {"1", "土木"},
                                          {"2", "建築一式"},
                                          {"77", "外構"}}));

    open();  // as the table is now
    grid()->setCellText(2, 1, u"土木一式"_qs);  // work type 1
    grid()->setCellText(6, 0, u"5"_qs);         // a new one
    grid()->setCellText(6, 1, u"電気"_qs);
    otherComputer("INSERT INTO BUME_MST (BUCD, BUNM) VALUES (78, '解体'); UPDATE BUME_MST SET BUNM = '建築' WHERE BUCD = 2");
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(screen->isVisible());
    const QList<QStringList> both{{"NULL", "無"},   {"0", "零"},   {"1", "土木一式"}, {"2", "建築"},
                                  {"5", "電気"},    {"77", "外構"}, {"78", "解体"}};
    EXPECT_EQ(rows(), both);

    // Both computers change work type 2: this screen's save is refused.
    open();
    ASSERT_EQ(grid()->cellText(3, 0), u"2"_qs);
    grid()->setCellText(3, 1, u"建築工事"_qs);
    grid()->setCellText(2, 1, u"土木工事"_qs);
    otherComputer("UPDATE BUME_MST SET BUNM = '建築（他）' WHERE BUCD = 2");
    {
        // The box comes up once the progress window is gone.
        bool progressUp = true;
        shell::MessagePresenter recorder = shell::setMessagePresenter({});
        shell::setMessagePresenter([&](const shell::MessageBoxSpec& box) {
            progressUp = shell::ProgressWindow::current() != nullptr;
            return recorder(box);
        });
        functionKey(1);
        shell::setMessagePresenter(recorder);
        EXPECT_FALSE(progressUp);
    }
    ASSERT_EQ(boxes.boxes().size(), 1) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(boxes.last().title, u"メッセージ"_qs);
    EXPECT_TRUE(boxes.last().text.startsWith(u"工C 2は、"_qs)) << boxes.last().text.toStdString();
    EXPECT_TRUE(screen->isVisible());
    EXPECT_FALSE(screen->saved());
    EXPECT_EQ(grid()->cellText(3, 1), u"建築工事"_qs);
    QList<QStringList> expected = both;
    expected[3][1] = u"建築（他）"_qs;
    EXPECT_EQ(rows(), expected);  // not even work type 1 was written

    // A code deleted there and changed here is refused as well; one deleted
    // here goes with every stored row of it.
    boxes.clear();
    screen.reset();
    open();
    grid()->setCellText(5, 1, u"外構工事"_qs);  // 77
    otherComputer("DELETE FROM BUME_MST WHERE BUCD = 77");
    functionKey(1);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(u"工C 77は、"_qs)) << boxes.last().text.toStdString();
}

// A name another program stored in code page 932 (no UTF-8 text) shows as
// the text it spells; its row saves with another cell edited, and with the
// name itself retyped, as any other row does.
TEST_F(WorkTypeScreen, ANameStoredInAnotherEncodingSavesLikeAnyOther)
{
    seed();
    sql(u"INSERT INTO BUME_MST (BUCD, BUNM, Ryaku) VALUES (8, CAST(x'8c9a927a' AS TEXT), '建')"_qs);
    open();
    ASSERT_EQ(grid()->cellText(2, 0), u"8"_qs);
    EXPECT_EQ(grid()->cellText(2, 1), u"建築"_qs);
    grid()->setCellText(2, 2, u"築"_qs);
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(testing_support::rawValues(data.databasePath(), "SELECT Ryaku FROM BUME_MST WHERE BUCD = 8"), u"築"_qs);
    // The name nobody edited keeps its bytes.
    EXPECT_EQ(testing_support::rawValues(data.databasePath(), "SELECT hex(BUNM) FROM BUME_MST WHERE BUCD = 8"),
              u"8C9A927A"_qs);

    open();
    EXPECT_EQ(grid()->cellText(2, 1), u"建築"_qs);
    grid()->setCellText(2, 1, u"建築工事"_qs);
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(testing_support::rawValues(data.databasePath(), "SELECT BUNM FROM BUME_MST WHERE BUCD = 8"),
              u"建築工事"_qs);
}

// A code changed on the screen is its old code deleted and its new code
// added: a row another computer stored under the new code since the load
// refuses the save, naming it; once that row is gone the old code's row
// goes, the screen's row is stored under the new code, and the row left
// alone stays as stored.
TEST_F(WorkTypeScreen, ACodeChangedIsItsOldCodeDeletedAndItsNewCodeAdded)
{
    seed();
    const auto otherComputer = [&](const char* statements) {
        QApplication::processEvents();  // this program's reads let the file go
        testing_support::Child other({u"exec"_qs, data.databasePath(), QString::fromUtf8(statements)});
        ASSERT_TRUE(other.p.state() == QProcess::NotRunning || other.p.waitForFinished(20000));
        ASSERT_EQ(other.p.exitCode(), 0) << other.p.readAllStandardError().toStdString();
    };
    open();
    ASSERT_EQ(grid()->cellText(1, 0), u"2"_qs);
    grid()->setCellText(1, 0, u"20"_qs);
    otherComputer("INSERT INTO BUME_MST (BUCD, BUNM) VALUES (20, '他')");
    functionKey(1);
    ASSERT_EQ(boxes.boxes().size(), 1) << boxTexts().join(u'|').toStdString();
    EXPECT_TRUE(boxes.last().text.startsWith(u"工C 20は、"_qs)) << boxes.last().text.toStdString();
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(table(), (QList<QStringList>{{"1", "土木", "土", "10"}, {"2", "建築", "建", "NULL"}, {"20", "他", "NULL", "NULL"}}));

    boxes.clear();
    otherComputer("DELETE FROM BUME_MST WHERE BUCD = 20");
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(table(), (QList<QStringList>{{"1", "土木", "土", "10"}, {"20", "建築", "建", "0"}}));
}

// Another computer compacts the file while 終了 waits for its lock: the
// save runs once more on the new file by itself.
TEST_F(WorkTypeScreen, A終了WaitingWhileAnotherComputerCompactsTheFileGoesInByItself)
{
    const testing_support::LongLockWait wait;
    seed();
    open();
    grid()->setCellText(2, 0, u"3"_qs);
    grid()->setCellText(2, 1, u"電気"_qs);
    QApplication::processEvents();
    testing_support::Child other({u"compact"_qs, data.path(), QFileInfo(data.databasePath()).fileName(), u"hold"_qs,
                                  u"1500"_qs});
    ASSERT_TRUE(other.ready());
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(screen->isVisible());
    ASSERT_TRUE(other.p.state() == QProcess::NotRunning || other.p.waitForFinished(20000));
    EXPECT_EQ(other.p.exitCode(), 0) << other.p.readAllStandardError().toStdString();
    EXPECT_EQ(testing_support::rawValues(data.databasePath(), "SELECT BUNM FROM BUME_MST WHERE BUCD = 3"), u"電気"_qs);
}

TEST_F(WorkTypeScreen, RowKeys)
{
    seed();
    open();
    grid()->selectCell(1, 1);
    functionKey(2);  // 行挿入 at row 1
    EXPECT_EQ(grid()->items(), 101);
    EXPECT_EQ(at(), u"1,0"_qs);
    EXPECT_EQ(grid()->cellText(1, 1), QString());
    EXPECT_EQ(grid()->cellText(2, 1), u"建築"_qs);
    EXPECT_EQ(grid()->rowBackColor(2), -1);
    EXPECT_EQ(grid()->rowBackColor(3), 0xBBFFBB);

    grid()->selectCell(2, 1);
    functionKey(5);  // 複写 from the row above: empty
    EXPECT_EQ(grid()->cellText(2, 1), QString());
    EXPECT_EQ(at(), u"2,1"_qs);
    grid()->selectCell(0, 1);
    functionKey(5);  // row 0 has nothing above
    EXPECT_EQ(grid()->cellText(0, 1), u"土木"_qs);
    grid()->selectCell(1, 1);
    functionKey(5);
    EXPECT_EQ(grid()->cellText(1, 1), u"土木"_qs);

    boxes.queueAnswer(shell::AnswerNo);
    grid()->selectCell(1, 2);
    functionKey(3);  // 行削除, answered No
    EXPECT_EQ(boxes.last().text, message("MSG0080", u"2"_qs));
    EXPECT_EQ(grid()->items(), 101);
    EXPECT_EQ(at(), u"1,0"_qs);
    functionKey(3);  // Yes
    EXPECT_EQ(grid()->items(), 100);
    EXPECT_EQ(grid()->cellText(1, 1), QString());  // row 2's blank row moved up
    EXPECT_EQ(grid()->rowBackColor(1), 0xBBFFBB);

    grid()->selectCell(99, 1);
    functionKey(3);  // the last row: the cursor goes to the new last one
    EXPECT_EQ(grid()->items(), 99);
    EXPECT_EQ(at(), u"98,0"_qs);

    functionKey(4);  // 行追加
    EXPECT_EQ(grid()->items(), 100);
    EXPECT_EQ(at(), u"99,0"_qs);
    EXPECT_EQ(grid()->rowBackColor(99), 0xBBFFBB);

    while (grid()->items() > 1)
        grid()->removeItem(0);
    functionKey(3);  // the only row: one blank row stays
    EXPECT_EQ(grid()->items(), 1);
    EXPECT_EQ(at(), u"0,0"_qs);
}

TEST_F(WorkTypeScreen, F10DiscardsAndTheCloseBoxSaves)
{
    seed();
    const auto before = table();
    open();
    grid()->setCellText(0, 1, u"変更"_qs);
    functionKey(10);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(table(), before);

    // The main window's exit closes the window as the close box does: the
    // edits are saved, never thrown away.
    open();
    grid()->setCellText(0, 1, u"変更"_qs);
    EXPECT_TRUE(screen->close());
    const auto saved = table();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved.at(0).at(1), u"変更"_qs);

    open();
    grid()->setCellText(5, 0, u"8"_qs);
    EXPECT_FALSE(closeBox(screen.get()));  // a code without its name keeps the window open
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0010", u"工種"_qs)});
    EXPECT_EQ(table(), saved);
    grid()->setCellText(5, 1, u"八"_qs);
    EXPECT_TRUE(closeBox(screen.get()));
    EXPECT_EQ(table().size(), 3);
}

TEST_F(WorkTypeScreen, IdleFunctionKeysDoNothing)
{
    seed();
    open();
    grid()->selectCell(1, 1);
    for (int n : {6, 7, 8, 9, 11, 12})
        functionKey(n);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(grid()->items(), 100);
    EXPECT_EQ(at(), u"1,1"_qs);
}

TEST_F(WorkTypeScreen, ATableThatCannotBeReadClosesTheWindowRatherThanOfferABlankGrid)
{
    // A save from a blank grid would empty the table.
    sql(u"ALTER TABLE BUME_MST RENAME TO BUME_OLD"_qs);
    screen = std::make_unique<KJM0050>();
    screen->show();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, u"エラー"_qs);
    QApplication::processEvents();
    EXPECT_FALSE(screen->isVisible());
}

namespace {

// A bare connection on the test's database, for what the engine itself
// says of a statement.
class Bare {
public:
    explicit Bare(const QString& path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &h_, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~Bare() { sqlite3_close_v2(h_); }
    Bare(const Bare&) = delete;
    Bare& operator=(const Bare&) = delete;
    void exec(const QString& sql)
    {
        ASSERT_EQ(sqlite3_exec(h_, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(h_);
    }
    // The rowids the statement selects, or deletes, with `code` bound; and
    // how many rows it stepped through in scans of a whole table.
    struct Stepped {
        QList<qint64> rows;
        qint64 changed = 0;
        int fullScanSteps = 0;
    };
    Stepped run(const QString& sql, qint64 code)
    {
        Stepped out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(h_);
            return out;
        }
        sqlite3_bind_int64(st, 1, code);
        while (sqlite3_step(st) == SQLITE_ROW)
            out.rows << sqlite3_column_int64(st, 0);
        out.fullScanSteps = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0);
        out.changed = sqlite3_changes64(h_);  // a delete's rows
        sqlite3_finalize(st);
        std::sort(out.rows.begin(), out.rows.end());
        return out;
    }

private:
    sqlite3* h_ = nullptr;
};

}  // namespace

// A code's rows are found through the code's index, by the save's check and
// by its delete, and they are the rows the condition ifnull(code, 0) = ?
// found: Null comes under 0, a text or a fraction another tool stored under
// none.
TEST(GridMasterCodes, EachCodeIsFoundThroughItsIndexWithTheRowsItHadBefore)
{
    const testing_support::DataFolder data;
    Bare bare(data.databasePath());
    for (const GridMasterConfig& config : {workTypeConfig(), estimateItemConfig(), customerClassConfig(),
                                           financialAccountConfig(), majorAccountConfig()}) {
        const CodeTable table = codeTable(config);
        SCOPED_TRACE(table.table.toStdString());
        bare.exec(u"DELETE FROM %1"_qs.arg(table.table));
        // Two Nulls, 0, a fraction, texts and a blob beside the codes 7 and 12.
        for (const char* stored : {"NULL", "NULL", "0", "7", "7.5", "'7a'", "''", "X'07'", "12"})
            bare.exec(u"INSERT INTO %1 (%2) VALUES (%3)"_qs.arg(table.table, table.codeField, QLatin1String(stored)));
        for (const qint64 code : {0, 7, 12, 99}) {
            SCOPED_TRACE(code);
            const QString before = u"ifnull(%1, 0) = ?"_qs.arg(table.codeField);
            const Bare::Stepped was = bare.run(u"SELECT rowid FROM %1 WHERE %2"_qs.arg(table.table, before), code);
            const Bare::Stepped found = bare.run(u"SELECT rowid FROM %1 WHERE %2"_qs.arg(table.table,
                                                                                         table.matchOf(code)),
                                                 table.bound(code).toLongLong());
            EXPECT_EQ(found.rows, was.rows);
            EXPECT_EQ(found.fullScanSteps, 0);
            EXPECT_EQ(was.rows.size(), code == 0 ? 3 : code == 99 ? 0 : 1);
            bare.exec(u"BEGIN"_qs);
            const Bare::Stepped deleted = bare.run(u"DELETE FROM %1 WHERE %2"_qs.arg(table.table, table.matchOf(code)),
                                                   table.bound(code).toLongLong());
            bare.exec(u"ROLLBACK"_qs);
            EXPECT_EQ(deleted.fullScanSteps, 0);
            EXPECT_EQ(deleted.changed, was.rows.size());
        }
    }
}
