// The evaluation table editor KSI0010 as a user types it: each column's
// check and the name it fills, the dates of general administration, the tax
// from the amount, the row keys, the lists of F9, and the save that keeps
// the certificate numbers, refuses what it would lose and keeps grid and
// table when it fails.
#include "entry/number_cells.h"
#include "masters/gridmaster_test_support.h"

#include "evaluation/evaluation_build.h"
#include "evaluation/evaluation_editor.h"
#include "evaluation/site_master.h"
#include "shell/mainwindow.h"
#include "shell/menu.h"
#include "shell/picker.h"
#include "support/child.h"
#include "support/faultvfs.h"
#include "support/menu_open.h"
#include "support/raw_read.h"
#include "support/test_folder.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>

using namespace evaluation;
using namespace masters_test;
namespace Col = evaluation::EditorCol;

namespace {

// KOJICD, KNO, NENDO, KOJINM, RYAKU, SYUCD, KKYANM2, POST, ADDR1, ADDR2, TEL of the table.
const char* const kCarried = "SELECT KOJICD, ifnull(KNO, 'NULL'), NENDO, KOJINM, RYAKU, SYUCD, KKYANM2, POST, ADDR1,"
                             " ADDR2, TEL FROM KEIS_HYO ORDER BY rowid";

// Fixture for the tests that work on an open editor. SetUp fills the masters that typed codes are
// checked against; a test then calls built() if it wants stored rows, and open() after that, since
// the grid is loaded when the window opens. Calling open() again in the same test shows what the
// table holds by then.
class EvaluationEditor : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The tests type 7, C99, 9 and X as codes that no master has, so none of these may be
        // added here. The rate of 5 gives a tax of 50 on 1000 until a test sets another.
        sql(u"INSERT INTO BUME_MST (BUCD, BUNM, Ryaku, SYUCD) VALUES (1, '建築', '建', 1), (2, '土木', '土', 2),"
            " (90, '一般管理', '管', 90);"
            "INSERT INTO KKYA_MST (KKYACD, KKYANM) VALUES ('C01', '山田工務店'), ('C02', '佐藤商事');"
            "INSERT INTO BASY_MST (BASYOCD, BASYONM) VALUES (3, '本町'), (4, '中央');"
            "INSERT INTO SYAI_MST (SYAICD, SYAINM) VALUES ('0001', '佐藤'), ('0002', '鈴木');"
            "UPDATE CONS_MST SET NEWTAX = 5"_qs);
    }
    // Two rows as the build left them, loaded second and first.
    void built()
    {
        // The values stand without column names, so each row must give a value for every column of
        // KEIS_HYO in table order. Project 101 has work type 2 and project 102.5 has work type 1;
        // as the grid sorts by work type, 102.5 becomes grid row 0 and 101 grid row 1. The Nulls
        // of the second row show what the save makes of them.
        sql(u"INSERT INTO KEIS_HYO VALUES"
            " (1, 2024, 'C01', 2, 101, 101, '本町ビル', '本町', '土木', '土', 2, 1000, 50, '2024-04-01', NULL,"
            "  '山田工務店', 'ﾔﾏﾀﾞ', '123-4567', '東京都', '2F', '03-1111', 2, '0001', '佐藤', 7, 1, '元請', 3, "
            "'本町'),"
            " (NULL, 2024, 'C02', 1, 102.5, 102.5, '橋', NULL, '建築', NULL, NULL, 500, NULL, NULL, NULL,"
            "  NULL, NULL, NULL, NULL, NULL, NULL, 1, NULL, NULL, NULL, 2, '下請', 4, '中央')"_qs);
    }
    // Replaces the window of an earlier call, whose object is destroyed only once the new one is
    // constructed. A failed ASSERT here leaves this helper alone: the test itself would run on.
    void open()
    {
        screen = std::make_unique<KSI0010>();
        ASSERT_TRUE(showActive(screen.get()));
    }
    widgets::Grid* grid() const { return screen->grid(); }
    // The cursor as "row,col", both counted from 0, so that one comparison checks both: "0,2" is
    // the third column of the first row.
    QString at() const { return QStringLiteral("%1,%2").arg(grid()->row()).arg(grid()->col()); }
    QString cell(int row, int col) const { return grid()->cellText(row, col); }
    // Goes to a cell, types over what it holds (or empties it) and presses Enter.
    void typeInto(int row, int col, const QString& text)
    {
        // Goes through the keys, so that the column's check runs as for a user; setCellText is
        // used where a test wants a text in the cell without that. An empty text needs the
        // Backspace, because Enter alone would leave the old content standing.
        grid()->selectCell(row, col);
        if (text.isEmpty())
            press(Qt::Key_Backspace);
        enter(text);
    }
    // Reads every column in rowid order, so two results are equal only if no value and no row
    // position changed. The tests compare one taken before a refused or failed save with one taken
    // after it.
    QList<QStringList> table() const { return query(u"SELECT * FROM KEIS_HYO ORDER BY rowid"_qs); }

    std::unique_ptr<KSI0010> screen;
};

}  // namespace

// Calls checkEditorRows and editorRecords directly on rows of text, with no window and no
// database, which is why it does not use the fixture. The first decides whether the rows may be
// saved, the second turns accepted rows into the records to write.
TEST(EvaluationEditorRows, TheSaveRefusesWhatItWouldLoseAndLeavesBlankRowsOut)
{
    // Builds a row as wide as the grid. The three number cells start at "0", as in a newly
    // inserted row, and the given cells are laid over them last, so a case can also empty one, as
    // {Col::Amount, ""} does.
    const auto row = [](std::initializer_list<std::pair<int, const char*>> cells) {
        QStringList r;
        for (int c = 0; c < Col::Count; ++c)
            r << QString();
        for (int c : {Col::Amount, Col::Tax, Col::Pc})
            r[c] = u"0"_qs;
        for (const auto& [c, text] : cells)
            r[c] = QString::fromUtf8(text);
        return r;
    };
    const QStringList blank = row({});
    // The refused row and column count from 0 and are where the cursor belongs. A refusal carries
    // either a message id with its parameter or, with the id empty, the whole text in param, as
    // the date cases do. The saved count is compared only for rows that pass; in a refused case it
    // has no effect.
    const struct {
        const char* what;
        masters::GridRows rows;
        int refusedRow, refusedCol;  // -1: saved
        QString id, param;
        int saved;
    } cases[] = {
        {"blank rows", {blank, row({{Col::Amount, ""}}), blank}, -1, 0, {}, {}, 0},
        {"a name without a work type",
         {row({{0, "1"}}), row({{Col::CustomerName, "山田"}})},
         1,
         0,
         u"MSG0010"_qs,
         u"工種№"_qs,
         0},
        {"an amount without a work type", {row({{Col::Amount, "500"}})}, 0, 0, u"MSG0010"_qs, u"工種№"_qs, 0},
        {"a work type of 0", {row({{0, "0"}})}, 0, 0, u"MSG0010"_qs, u"工種№"_qs, 0},
        {"a work type that is no number",
         {row({{0, "a"}, {Col::ProjectName, "橋"}})},
         0,
         0,
         u"MSG0010"_qs,
         u"工種№"_qs,
         0},
        {"a start that is no date",
         {row({{0, "1"}, {Col::Start, "2024/02/30"}})},
         0,
         Col::Start,
         QString(),
         u"着工年月に正しい日付を入力してください。"_qs,
         0},
        {"an end that is no date",
         {blank, row({{0, "2"}, {Col::End, "来年"}})},
         1,
         Col::End,
         QString(),
         u"完成予定に正しい日付を入力してください。"_qs,
         0},
        {"dates and no dates",
         {row({{0, "1"}, {Col::Start, "2024/04/01"}}), blank, row({{0, "90"}})},
         -1,
         0,
         {},
         {},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto refusal = checkEditorRows(c.rows);
        // Must end the test on a mismatch, because the branch below reads either the refusal or
        // the records depending on it.
        ASSERT_EQ(refusal.has_value(), c.refusedRow >= 0);
        if (refusal) {
            EXPECT_EQ(refusal->row, c.refusedRow);
            EXPECT_EQ(refusal->col, c.refusedCol);
            EXPECT_EQ(refusal->messageId, c.id);
            EXPECT_EQ(refusal->param, c.param);
        } else {
            // Blank rows yield no record: in the last case three rows go in, the middle one is
            // blank, and 2 records come out.
            EXPECT_EQ(editorRecords(c.rows).size(), size_t(c.saved));
        }
    }
}

TEST_F(EvaluationEditor, EachColumnChecksItsCodeAndFillsItsName)
{
    open();
    EXPECT_EQ(screen->windowTitle(), u"工事経歴書編集"_qs);
    EXPECT_EQ(grid()->items(), 20);  // an empty table: rows to type into
    EXPECT_EQ(at(), u"0,0"_qs);
    // An accepted code moves the cursor past a name that is only filled in, as from column 0 to 2,
    // but stops at the customer and employee names. A refused one leaves it in place. An empty
    // required code leaves the old name standing, while an unknown work type, contract type, site
    // or contract class clears it. Customer and employee may be empty, which clears the name, yet
    // an unknown code there keeps it. " c02 " finds C02, so blanks and case do not matter. The
    // last column leads to the next row.
    const struct {
        int col;
        const char* typed;
        const char* id;  // nullptr: passes
        const char* param;
        int nameCol;
        const char* name;  // the name cell afterwards
        const char* cursor;
    } cases[] = {
        {Col::WorkType, "", "MSG0010", "工種№", Col::WorkTypeName, "前", "0,0"},
        {Col::WorkType, "7", "MSG0060", "工種№", Col::WorkTypeName, "", "0,0"},
        {Col::WorkType, "2", nullptr, nullptr, Col::WorkTypeName, "土木", "0,2"},
        {Col::Customer, "C99", "MSG0060", "顧客№", Col::CustomerName, "前", "0,2"},
        {Col::Customer, " c02 ", nullptr, nullptr, Col::CustomerName, "佐藤商事", "0,3"},
        {Col::Customer, "", nullptr, nullptr, Col::CustomerName, "", "0,3"},
        {Col::ContractType, "", "MSG0010", "請負区分", Col::ContractTypeName, "前", "0,4"},
        {Col::ContractType, "3", "MSG0060", "請負区分", Col::ContractTypeName, "", "0,4"},
        {Col::ContractType, "2", nullptr, nullptr, Col::ContractTypeName, "下請", "0,6"},
        {Col::Project, "0", "MSG0010", "工事№", Col::ProjectName, "前", "0,6"},
        {Col::Project, "12.5", nullptr, nullptr, Col::ProjectName, "前", "0,7"},
        {Col::Site, "", "MSG0010", "場所", Col::SiteName, "前", "0,8"},
        {Col::Site, "9", "MSG0060", "場所", Col::SiteName, "", "0,8"},
        {Col::Site, "4", nullptr, nullptr, Col::SiteName, "中央", "0,10"},
        {Col::Employee, "X", "MSG0060", "担当№", Col::EmployeeName, "前", "0,10"},
        {Col::Employee, "0002", nullptr, nullptr, Col::EmployeeName, "鈴木", "0,11"},
        {Col::Employee, "", nullptr, nullptr, Col::EmployeeName, "", "0,11"},
        {Col::ContractClass, "", "MSG0010", "契約区分", Col::ContractClassName, "前", "0,17"},
        {Col::ContractClass, "5", "MSG0060", "契約区分", Col::ContractClassName, "", "0,17"},
        {Col::ContractClass, "1", nullptr, nullptr, Col::ContractClassName, "公共工事", "1,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.col) + " \"" + c.typed + "\"");
        // The mark 前 is put into the name cell before every case, so that a name left alone (still
        // 前) can be told from one that was cleared or filled.
        grid()->setCellText(0, c.nameCol, u"前"_qs);
        boxes.clear();
        typeInto(0, c.col, QString::fromUtf8(c.typed));
        EXPECT_EQ(boxTexts(), c.id ? QStringList{message(c.id, QString::fromUtf8(c.param))} : QStringList{});
        EXPECT_EQ(cell(0, c.nameCol), QString::fromUtf8(c.name));
        EXPECT_EQ(at(), QString::fromLatin1(c.cursor));
    }
    EXPECT_EQ(cell(0, Col::WorkType), u"2"_qs);

    // The other columns move on; a name is cut to its bytes, a date written out.
    boxes.clear();
    // 橋 takes two bytes in code page 932, so 21 of them make 42 bytes against the 40 of the name.
    // Enter keeps 20 whole characters.
    grid()->setCellText(0, Col::ProjectName, QString(21, QChar(u'橋')));
    grid()->selectCell(0, Col::ProjectName);
    enter();
    EXPECT_EQ(cell(0, Col::ProjectName), QString(20, QChar(u'橋')));
    EXPECT_EQ(at(), u"0,8"_qs);
    typeInto(0, Col::Start, u"20240401"_qs);
    EXPECT_EQ(cell(0, Col::Start), u"2024/04/01"_qs);
    EXPECT_EQ(at(), u"0,16"_qs);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();

    // A text that is no date is refused with the column's name; empty passes.
    typeInto(0, Col::End, u"2024/02/30"_qs);
    EXPECT_EQ(boxTexts(), QStringList{u"完成予定に正しい日付を入力してください。"_qs});
    EXPECT_EQ(at(), u"0,16"_qs);
    typeInto(0, Col::End, QString());
    EXPECT_EQ(at(), u"0,17"_qs);
    // The last entry passed, so the status bar must not still show a message from the refused date
    // before it.
    EXPECT_TRUE(screen->stbMessage->currentMessage().isEmpty());
}

TEST_F(EvaluationEditor, GeneralAdministrationHasNoDatesAndEnterPassesThemOver)
{
    built();
    open();
    // Row 1 is the project with a start date.
    EXPECT_TRUE(grid()->cellEnabled(1, Col::Start));
    // Work type 90 switches off the two date cells of its own row only; row 0 with work type 1
    // keeps them.
    typeInto(1, Col::WorkType, u"90"_qs);
    EXPECT_EQ(cell(1, Col::WorkTypeName), u"一般管理"_qs);
    EXPECT_FALSE(grid()->cellEnabled(1, Col::Start));
    EXPECT_FALSE(grid()->cellEnabled(1, Col::End));
    EXPECT_TRUE(grid()->cellEnabled(0, Col::Start));
    // Pc is the last cell before the dates, so Enter from it shows the difference: row 1 jumps
    // straight to the contract class, row 0 goes to the start date.
    typeInto(1, Col::Pc, u"0"_qs);
    EXPECT_EQ(at(), QStringLiteral("1,%1").arg(Col::ContractClass));
    typeInto(0, Col::Pc, u"0"_qs);
    EXPECT_EQ(at(), QStringLiteral("0,%1").arg(Col::Start));
    // Going back to an ordinary work type opens the date cells again. The row is then set to 90
    // once more, so that the save below meets a date in a cell that is switched off.
    typeInto(1, Col::WorkType, u"1"_qs);
    EXPECT_TRUE(grid()->cellEnabled(1, Col::Start));
    typeInto(1, Col::WorkType, u"90"_qs);
    // Its dates stay and are saved with the row, which enters the table.
    EXPECT_EQ(cell(1, Col::Start), u"2024/04/01"_qs);
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    // Row 0, work type 1, comes first although it was loaded second: the save writes the rows in
    // grid order, and their rowids follow it.
    EXPECT_EQ(query(u"SELECT BUCD, STARTYM FROM KEIS_HYO ORDER BY rowid"_qs),
              (QList<QStringList>{{"1", "NULL"}, {"90", "2024-04-01"}}));
}

TEST_F(EvaluationEditor, TheAmountGivesTheTaxAtTheNewRate)
{
    // The tax is the amount times the rate with the fraction dropped: 999 at 8 percent is 79.92
    // and gives 79. A negative amount gives 0, not -24. The comma of "1,000" is taken out of the
    // cell.
    const struct {
        int rate;
        const char* amount;
        const char* shown;
        const char* tax;
    } cases[] = {
        {5, "1,000", "1000", "50"},
        {8, "999", "999", "79"},
        {8, "0", "0", "0"},
        {8, "-300", "-300", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        // OLDTAX is set to 3 so that using the wrong rate would show: 1000 would then give 30
        // instead of 50. The rate is stored before the window opens.
        sql(u"UPDATE CONS_MST SET NEWTAX = ?, OLDTAX = 3"_qs, {c.rate});
        open();
        // Without the 123 a tax of 0 would prove nothing, as a cell never touched may hold 0 as
        // well.
        grid()->setCellText(0, Col::Tax, u"123"_qs);
        typeInto(0, Col::Amount, QString::fromUtf8(c.amount));
        EXPECT_EQ(cell(0, Col::Amount), QString::fromUtf8(c.shown));
        EXPECT_EQ(cell(0, Col::Tax), QString::fromUtf8(c.tax));
        EXPECT_EQ(at(), QStringLiteral("0,%1").arg(Col::Tax));
    }

    // Typing the same amount again keeps a tax corrected by hand.
    typeInto(1, Col::Amount, u"2000"_qs);
    // The window and the rate of 8 from the last case are still in use here, hence 160 for 2000,
    // and 240 and 24 further down.
    EXPECT_EQ(cell(1, Col::Tax), u"160"_qs);
    typeInto(1, Col::Tax, u"150"_qs);
    typeInto(1, Col::Amount, u"2000"_qs);
    EXPECT_EQ(cell(1, Col::Tax), u"150"_qs);
    // An amount left by Tab has its tax too, and so has one still being typed at the save.
    grid()->selectCell(2, Col::Amount);
    type(u"3000"_qs);
    press(Qt::Key_Tab);
    EXPECT_EQ(cell(2, Col::Tax), u"240"_qs);
    // An amount without a work type would stop the save with MSG0010. The other codes may stay
    // empty: the save takes the rows without a contract type or site, although Enter in those
    // cells refuses an empty one.
    for (int r = 0; r < 3; ++r)
        typeInto(r, Col::WorkType, u"1"_qs);
    grid()->selectCell(0, Col::Amount);
    // No Enter follows, so the function key finds the cell still being edited. The save must first
    // take over the 300 and work out its tax of 24, in place of the -300 and 0 the row had.
    type(u"300"_qs);
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(query(u"SELECT KINGAKU, TAX FROM KEIS_HYO ORDER BY rowid"_qs),
              (QList<QStringList>{{"300", "24"}, {"2000", "150"}, {"3000", "240"}}));
}

TEST_F(EvaluationEditor, RowKeysNumberTheRowsAgain)
{
    built();
    open();
    // The two loaded rows are followed by 20 blank ones to type into. Row headers count from 1 in
    // four digits, so row 21 reads 0022.
    ASSERT_EQ(grid()->items(), 22);
    EXPECT_EQ(cell(0, Col::Project), u"102.5"_qs);  // work type 1 first
    EXPECT_EQ(grid()->cellText(21, widgets::Grid::RowHeaderCol), u"0022"_qs);
    // The colour goes with the position, not with the row's content. After the insertion below,
    // project 101 has moved from row 1 to row 2 and its colour reads -1.
    EXPECT_EQ(grid()->rowBackColor(1), 0xBBFFBB);

    // The cursor stands away from column 0 to show that the insertion takes the cursor's row,
    // pushes that row down and then moves to the first column of the new one.
    grid()->selectCell(1, Col::CustomerName);
    functionKey(2);  // 行挿入
    EXPECT_EQ(grid()->items(), 23);
    EXPECT_EQ(at(), u"1,0"_qs);
    EXPECT_EQ(cell(1, Col::Project), QString());
    for (int c : {Col::Amount, Col::Tax, Col::Pc})
        EXPECT_EQ(cell(1, c), u"0"_qs);
    EXPECT_EQ(cell(2, Col::Project), u"101"_qs);
    EXPECT_EQ(grid()->cellText(22, widgets::Grid::RowHeaderCol), u"0023"_qs);
    EXPECT_EQ(grid()->rowBackColor(2), -1);

    // The inserted row is still empty, so the work type 1 it has afterwards can only come from row
    // 0.
    functionKey(5);  // 複写 from the row above
    EXPECT_EQ(cell(1, Col::WorkType), u"1"_qs);
    EXPECT_EQ(at(), u"1,0"_qs);

    // The queued No serves the first question only; the second deletion has no queued answer and
    // goes through. The question counts rows from 1, so row 1 is named as 2.
    boxes.queueAnswer(shell::AnswerNo);
    functionKey(3);  // 行削除, answered No; the question names the row
    EXPECT_EQ(boxTexts(), QStringList{u"2 行目を削除しますか？"_qs});
    EXPECT_EQ(grid()->items(), 23);
    functionKey(3);
    EXPECT_EQ(grid()->items(), 22);
    EXPECT_EQ(cell(1, Col::Project), u"101"_qs);
    EXPECT_EQ(grid()->cellText(21, widgets::Grid::RowHeaderCol), u"0022"_qs);

    // The row is added at the very end, wherever the cursor stands, and the cursor moves to it:
    // with 22 rows before, that is row 22.
    functionKey(4);  // 行追加
    EXPECT_EQ(grid()->items(), 23);
    EXPECT_EQ(at(), u"22,0"_qs);
    EXPECT_EQ(cell(22, Col::Pc), u"0"_qs);
    EXPECT_EQ(grid()->cellText(22, widgets::Grid::RowHeaderCol), u"0023"_qs);

    // Deleting the only row leaves one blank row.
    grid()->removeItems(1, grid()->items() - 1);
    grid()->selectCell(0, 3);
    functionKey(3);
    EXPECT_EQ(grid()->items(), 1);
    EXPECT_EQ(cell(0, Col::Project), QString());
    EXPECT_EQ(at(), u"0,0"_qs);
    EXPECT_EQ(grid()->cellText(0, widgets::Grid::RowHeaderCol), u"0001"_qs);
}

TEST_F(EvaluationEditor, EachListLandsInItsTwoCells)
{
    // The pick is the position in the list counted from 0: in the work type list, 1 is the second
    // entry, code 2 with the name 土木.
    const struct {
        int col;
        int nameCol;
        const char* title;
        int pick;
        const char* code;
        const char* name;
    } lists[] = {
        {Col::WorkType, Col::WorkTypeName, "工種検索", 1, "2", "土木"},
        {Col::Customer, Col::CustomerName, "顧客検索", 1, "C02", "佐藤商事"},
        {Col::ContractType, Col::ContractTypeName, "請負区分検索", 0, "1", "元請"},
        {Col::Site, Col::SiteName, "場所検索", 1, "4", "中央"},
        {Col::Employee, Col::EmployeeName, "担当者検索", 0, "0001", "佐藤"},
        {Col::ContractClass, Col::ContractClassName, "経審区分検索", 1, "2", "民間工事"},
    };
    open();
    // The customer name leaves F9 as it was in the column before. The window opens on the work
    // type, which has a list, so the cursor goes through the work type name first to switch F9
    // off.
    grid()->selectCell(3, Col::WorkTypeName);
    grid()->selectCell(3, Col::CustomerName);
    EXPECT_FALSE(screen->cmdF(9)->isEnabled());
    functionKey(9);
    EXPECT_EQ(shell::SRC0000::openPicker(), nullptr);
    for (const auto& l : lists) {
        SCOPED_TRACE(l.title);
        grid()->selectCell(3, l.col);
        ASSERT_TRUE(screen->cmdF(9)->isEnabled());
        functionKey(9);
        shell::SRC0000* picker = shell::SRC0000::openPicker();
        // The picker is used through this pointer right below, so the test must stop here if none
        // has opened.
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->windowTitle(), QString::fromUtf8(l.title));
        picker->codeList()->setCurrentIndex(picker->codeList()->model()->index(l.pick, 0));
        picker->decide();
        EXPECT_EQ(cell(3, l.col), QString::fromUtf8(l.code));
        EXPECT_EQ(cell(3, l.nameCol), QString::fromUtf8(l.name));
        // Choosing from the list leaves the cursor on the code cell, unlike Enter after a typed
        // code, which moves on.
        EXPECT_EQ(at(), QStringLiteral("3,%1").arg(l.col));
    }
}

TEST_F(EvaluationEditor, TheSaveKeepsTheCertificateNumbersAndTheCarriedFields)
{
    built();
    // Taken in the order of the table, so carried[0] is project 101. The query writes a Null KNO
    // as the text NULL, which makes visible that the save replaces it by 0.
    const QList<QStringList> carried = query(QString::fromLatin1(kCarried));
    open();
    // A new row below the loaded ones, and a loaded row changed.
    typeInto(2, Col::WorkType, u"2"_qs);
    // Enter on the work type has already moved the cursor to the customer code of the same row, so
    // this text lands there.
    enter(u"C01"_qs);
    EXPECT_EQ(cell(2, Col::CustomerName), u"山田工務店"_qs);
    typeInto(1, Col::ContractClass, u"1"_qs);
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(screen->isVisible());
    // In grid order: the loaded rows keep theirs (Null becomes 0, missing texts empty), the new one has none.
    EXPECT_EQ(query(QString::fromLatin1(kCarried)),
              (QList<QStringList>{{"102.5", "0", "2024", "", "", "0", "", "", "", "", ""},
                                  carried[0],
                                  {"0", "0", "0", "", "", "0", "", "", "", "", ""}}));
    // Of the 22 grid rows the 19 still blank are left out. In the new row the empty contract class
    // is stored as 0 and the empty dates as Null, as they are in the loaded rows without dates.
    EXPECT_EQ(query(u"SELECT BUCD, KKYACD, KKYANM, KEISKB, KINGAKU, TAX, PC, STARTYM, ENDYM FROM KEIS_HYO"
                    " ORDER BY rowid"_qs),
              (QList<QStringList>{{"1", "C02", "", "1", "500", "0", "0", "NULL", "NULL"},
                                  {"2", "C01", "山田工務店", "1", "1000", "50", "7", "2024-04-01", "NULL"},
                                  {"2", "C01", "山田工務店", "0", "0", "0", "0", "NULL", "NULL"}}));

    // Opened again, the grid shows what was saved (the new row's code 0 before 101).
    open();
    // Three saved rows and 20 blank ones. The carried fields sit in further grid columns from
    // FirstCarried on, the first of them checked to be 0 wide, so a row brings them along to the
    // save without the user seeing them.
    EXPECT_EQ(grid()->items(), 23);
    EXPECT_EQ(cell(1, Col::FirstCarried + 2), u"0"_qs);  // KOJICD
    EXPECT_EQ(cell(2, Col::ContractClassName), u"公共工事"_qs);
    EXPECT_EQ(cell(2, Col::FirstCarried), u"1"_qs);  // KNO
    EXPECT_EQ(cell(2, Col::FirstCarried + 6), u"ﾔﾏﾀﾞ"_qs);
    EXPECT_EQ(cell(2, Col::Start), u"2024/04/01"_qs);
    EXPECT_EQ(grid()->colWidth(Col::FirstCarried), 0);
    screen->grab().save(testing_support::testFile(u"KSI0010.png"_qs));
}

// Another computer changes the table while it is on the screen: 終了 is
// refused and writes nothing, the grid kept as typed.
TEST_F(EvaluationEditor, ATableAnotherComputerChangedMeanwhileRefusesTheSave)
{
    built();
    open();
    typeInto(1, Col::ContractClass, u"1"_qs);
    QApplication::processEvents();  // this program's reads let the file go
    {
        testing_support::Child other({u"exec"_qs, data.databasePath(), u"UPDATE KEIS_HYO SET PC = 9 WHERE KNO = 1"_qs});
        // The state is asked first because waitForFinished returns false for a process that has
        // already ended, which would look like a failure.
        ASSERT_TRUE(other.p.state() == QProcess::NotRunning || other.p.waitForFinished(20000));
        ASSERT_EQ(other.p.exitCode(), 0) << other.p.readAllStandardError().toStdString();
    }
    // Read after the other program's change, not before it. Equality at the end therefore shows
    // two things: the refused save wrote nothing, and the PC of 9 is still there.
    const QList<QStringList> before = table();
    functionKey(1);
    ASSERT_EQ(boxes.boxes().size(), 1) << boxTexts().join(u'|').toStdString();
    EXPECT_TRUE(boxes.last().text.startsWith(u"工事経歴書の表は、"_qs)) << boxes.last().text.toStdString();
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(cell(1, Col::ContractClass), u"1"_qs);
    EXPECT_EQ(table(), before);
}

// Texts an earlier build stored with a ¥ or ‾ filling their bytes: one byte
// over today's count. Enter through 工事名 and the save of a changed row
// write each back byte for byte, the shown name and a carried address alike.
TEST_F(EvaluationEditor, TextsStoredByAnEarlierBuildGoBackByteForByte)
{
    // The escapes and the letters are separate pieces joined by +. Written in one literal, an A
    // straight after \xA5 would be read as a further hex digit.
    const QByteArray name = "\xC2\xA5" + QByteArray(39, 'A');         // KOJINAME, 40
    const QByteArray address = "\xE2\x80\xBE" + QByteArray(35, 'B');  // ADDR1, 36
    // Written straight into the file, since the editor would cut such a text when it is typed. An
    // empty result means the statement went through; otherwise it holds the error.
    ASSERT_EQ(testing_support::rawExecute(data.databasePath(),
                                          "INSERT INTO KEIS_HYO (NENDO, KKYACD, BUCD, KOJI, KOJICD, KOJINAME, ADDR1,"
                                          " KINGAKU, KEISKB, UKEKB, BASYOCD) VALUES (2024, 'C01', 2, 101, 101, '"
                                              + name + "', '" + address + "', 1000, 2, 1, 3)"),
              QString());
    open();
    EXPECT_EQ(cell(0, Col::ProjectName), QString::fromUtf8(name));
    grid()->selectCell(0, Col::ProjectName);
    // Enter on an unchanged cell must not cut its text, although the same key cuts a new name that
    // is too long.
    press(Qt::Key_Return);
    EXPECT_EQ(cell(0, Col::ProjectName), QString::fromUtf8(name));
    typeInto(0, Col::ContractClass, u"1"_qs);
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(screen->isVisible());
    // Compared as hex, so that no conversion on reading can hide a changed byte. The KEISKB of 1
    // at the end proves that the row was written and not just left alone.
    EXPECT_EQ(testing_support::rawValues(data.databasePath(),
                                         "SELECT hex(KOJINAME) || ' ' || hex(ADDR1) || ' ' || KEISKB FROM KEIS_HYO"),
              QString::fromLatin1(name.toHex().toUpper() + ' ' + address.toHex().toUpper() + " 1"));
}

// Another tool stored a character code page 932 lacks (U+2028, which shows
// as nothing) in a shown name and in a carried address: 終了 with no edit,
// and with an edit of another cell of the row, writes both back as stored;
// an edit of the name that keeps the character is refused naming the row
// and the character, nothing written and the screen kept.
TEST_F(EvaluationEditor, AStoredCharacterCodePage932LacksGoesBackAsStoredUnlessItsTextIsEdited)
{
    const QString name = u"本町"_qs + QChar(0x2028) + u"ビル"_qs;
    const QString address = u"東京都"_qs + QChar(0x2028) + u"港区"_qs;
    ASSERT_EQ(testing_support::rawExecute(data.databasePath(),
                                          "INSERT INTO KEIS_HYO (NENDO, KKYACD, BUCD, KOJI, KOJICD, KOJINAME, ADDR1,"
                                          " KINGAKU, KEISKB, UKEKB, BASYOCD) VALUES (2024, 'C01', 2, 101, 101, '"
                                              + name.toUtf8() + "', '" + address.toUtf8() + "', 1000, 2, 1, 3)"),
              QString());
    // Reads the bytes of both texts past the editor, with the contract class behind them: 2 as
    // inserted, 1 once the edited row has been saved.
    const auto stored = [this] {
        return testing_support::rawValues(data.databasePath(),
                                          "SELECT hex(KOJINAME) || ' ' || hex(ADDR1) || ' ' || KEISKB FROM KEIS_HYO");
    };
    const QString texts = QString::fromLatin1(name.toUtf8().toHex().toUpper() + ' '
                                              + address.toUtf8().toHex().toUpper());
    ASSERT_EQ(stored(), texts + u" 2"_qs);

    open();
    EXPECT_EQ(cell(0, Col::ProjectName), name);
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(stored(), texts + u" 2"_qs);

    open();
    typeInto(0, Col::ContractClass, u"1"_qs);
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(stored(), texts + u" 1"_qs);

    open();
    // The added 改 exists in code page 932, so the refusal can only come from the U+2028 that the
    // edited text still holds.
    grid()->setCellText(0, Col::ProjectName, name + u"改"_qs);
    functionKey(1);
    ASSERT_EQ(boxes.boxes().size(), 1) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(boxes.last().title, shell::kErrorTitle);
    EXPECT_TRUE(boxes.last().text.startsWith(
        u"KEIS_HYO.KOJINAME（工事№ 101 の行）: シフトJISで表せない文字（U+2028）があります。"_qs))
        << boxes.last().text.toStdString();
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(cell(0, Col::ProjectName), name + u"改"_qs);
    // The 1 is from the save before; the refused one changed nothing.
    EXPECT_EQ(stored(), texts + u" 1"_qs);
}

// Another tool stored a customer's second name and a site name in code
// page 932's own bytes (建築): the amount of another row changed and 終了,
// both go back as those bytes, in the shown column and the carried one.
TEST_F(EvaluationEditor, TextsInCodePage932sOwnBytesGoBackAsStoredWhenAnotherRowIsEdited)
{
    built();
    // CAST of a blob to TEXT stores the bytes as they are, here four that are not valid UTF-8. A
    // text literal in the statement would have gone in as UTF-8.
    ASSERT_EQ(testing_support::rawExecute(data.databasePath(),
                                          "UPDATE KEIS_HYO SET KKYANM2 = CAST(X'8C9A927A' AS TEXT),"
                                          " BASYONM = CAST(X'8C9A927A' AS TEXT) WHERE KOJI = 101"),
              QString());
    const auto stored = [this] {
        return testing_support::rawValues(data.databasePath(),
                                          "SELECT KOJI || ' ' || hex(KKYANM2) || ' ' || "
                                          "hex(BASYONM) || ' ' || KINGAKU FROM KEIS_HYO ORDER BY KOJI");
    };
    // The rows are joined by "|" in order of project number. The two blanks after 102.5 surround
    // an empty value, since hex of a Null is an empty text; E4B8ADE5A4AE is 中央 in UTF-8.
    ASSERT_EQ(stored(), u"101.0 8C9A927A 8C9A927A 1000.0|102.5  E4B8ADE5A4AE 500.0"_qs);
    open();
    // Work type 1 sorts first: the second project's row is the first.
    ASSERT_EQ(cell(0, Col::Project), u"102.5"_qs);
    typeInto(0, Col::Amount, u"600"_qs);
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_FALSE(screen->isVisible());
    // Only the amount of 102.5 differs from the first reading, 600 instead of 500, so the save ran
    // and the bytes of 101 came through it unchanged.
    EXPECT_EQ(stored(), u"101.0 8C9A927A 8C9A927A 1000.0|102.5  E4B8ADE5A4AE 600.0"_qs);
}

TEST_F(EvaluationEditor, ARowThatWouldBeLostOrABadDateStopsTheSave)
{
    built();
    const QList<QStringList> before = table();
    open();
    // Row 4 is one of the blank rows. One row that cannot be saved stops the whole save, and the
    // cursor goes to the cell that needs the entry.
    grid()->setCellText(4, Col::CustomerName, u"名前だけ"_qs);
    functionKey(1);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0010", u"工種№"_qs)});
    EXPECT_EQ(at(), u"4,0"_qs);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(table(), before);

    // The lone name has to go first, or the save would stop at it again and not reach the date,
    // which has a month of 13.
    grid()->setCellText(4, Col::CustomerName, QString());
    grid()->setCellText(1, Col::Start, u"2024/13/01"_qs);
    boxes.clear();
    // Closing by the window's own button saves like 終了, so the bad date keeps the window open and
    // the call returns false.
    EXPECT_FALSE(closeBox(screen.get()));
    EXPECT_EQ(boxTexts(), QStringList{u"着工年月に正しい日付を入力してください。"_qs});
    EXPECT_EQ(at(), QStringLiteral("1,%1").arg(Col::Start));
    EXPECT_EQ(table(), before);

    // 中止 leaves without saving and without a question.
    boxes.clear();
    // The bad date is still in the grid: leaving this way runs no check at all.
    functionKey(10);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(table(), before);
}

namespace {

// Puts the fault layer under the database for the tests that need writes to fail. SetUpTestSuite
// runs once, before the SetUp of the first test, so the layer is installed by the time the
// database is set up.
class EvaluationEditorFaults : public EvaluationEditor {
protected:
    static void SetUpTestSuite() { testing_support::FaultVfs::install(); }
    void TearDown() override
    {
        // Disarmed before the base class cleans up, so that a test that ended early with a fault
        // armed does not make the cleanup fail too.
        testing_support::FaultVfs::disarm();
        EvaluationEditor::TearDown();
    }
};

}  // namespace

TEST_F(EvaluationEditorFaults, AFailedSaveKeepsTheGridAndTheTable)
{
    built();
    const QList<QStringList> before = table();
    open();
    typeInto(0, Col::ProjectName, u"直した名前"_qs);
    // A full disk: every write fails.
    testing_support::FaultVfs::arm(testing_support::FaultKind::Write, 1, testing_support::FaultAction::Fail, true);
    EXPECT_FALSE(closeBox(screen.get()));
    // Disarmed before anything is checked, so that the fault touches the save alone.
    testing_support::FaultVfs::disarm();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, shell::kErrorTitle);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(cell(0, Col::ProjectName), u"直した名前"_qs);
    EXPECT_EQ(grid()->items(), 22);
    EXPECT_EQ(table(), before);
    // The failed save must have ended its transaction. One left open would make the next save run
    // inside it.
    EXPECT_EQ(db::Workspace::Default().TransactionLevel(), 0);

    // Once the disk takes it, the same save goes through.
    boxes.clear();
    functionKey(1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(u'|').toStdString();
    EXPECT_EQ(query(u"SELECT KOJINAME FROM KEIS_HYO ORDER BY rowid"_qs),
              (QList<QStringList>{{"直した名前"}, {"本町ビル"}}));
}

TEST_F(EvaluationEditor, ATableThatCannotBeReadClosesTheWindow)
{
    // Does not use open(), which demands a window that shows and becomes active; here the load
    // fails and the window goes away again.
    sql(u"DROP TABLE KEIS_HYO"_qs);
    screen = std::make_unique<KSI0010>();
    screen->show();
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, shell::kErrorTitle);
    // The window may close only after show() has returned, so the test runs the event loop until
    // it is gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->isVisible(); }));
}

TEST_F(EvaluationEditor, TheMenuOpensTheFourScreens)
{
    const struct {
        const char* item;
        const char* code;
        const char* caption;
    } screens[] = {
        {"mnuKeisin_Item(0)", "KSW0010", "経審データ作成"},
        {"mnuKeisin_Item(1)", "KSI0010", "工事経歴書編集"},
        {"mnuMast_Item_Basyo(0)", "KSM0010", "工事場所ﾏｽﾀ保守"},
        {"mnuMast_Item_Sikaku(0)", "KSM0020", "技術資格ﾏｽﾀ保守"},
    };
    shell::Koji_Main main;
    for (const auto& s : screens)
        EXPECT_TRUE(testing_support::opensScreen(main, s.item, s.code, s.caption));
    // The editor offers no 登録: 終了 saves.
    open();
    // F7 has neither a caption nor a function here. The row keys and 中止 are on even though the
    // table is empty.
    EXPECT_TRUE(screen->cmdF(7)->text().isEmpty());
    EXPECT_FALSE(screen->cmdF(7)->isEnabled());
    for (int n : {2, 3, 4, 5, 10})
        EXPECT_TRUE(screen->cmdF(n)->isEnabled()) << n;
}

TEST_F(EvaluationEditor, TheNumbersShowWholeInTheirCells)
{
    // Names its columns, so the fields left out stay Null and the editor must open such a row as
    // well.
    sql(u"INSERT INTO KEIS_HYO (KNO, BUCD, KOJI, KOJINAME, KINGAKU, TAX, PC, KEISKB, UKEKB, BASYOCD)"
        " VALUES (3, 1, 2024001, '駅前再開発', 48900000, 4890000, 1200000, 2, 1, 3)"_qs);
    open();
    // The cursor elsewhere: every cell of the row shows as painted.
    grid()->selectCell(1, 0);
    const struct {
        int col;
        const char* shown;
    } cells[] = {{Col::Project, "2024001.00"}, {Col::Amount, "48900000"}, {Col::Tax, "4890000"}, {Col::Pc, "1200000"}};
    for (const auto& c : cells) {
        SCOPED_TRACE(c.shown);
        // The shown text is not the cell's text: the project number is painted with two decimals,
        // 2024001.00, whereas cellText gives 102.5 for 102.5.
        EXPECT_EQ(grid()->shownText(0, c.col), QString::fromLatin1(c.shown));
        EXPECT_FALSE(grid()->view()->model()->index(0, c.col).data(Qt::ToolTipRole).isValid());
    }
    screen->grab().save(testing_support::testFile(u"KSI0010_numbers.png"_qs));
}

TEST_F(EvaluationEditor, ALetterInANumberColumnIsRefused)
{
    open();
    // "1O00000" in 契約金 is never saved as ¥1.
    boxes.clear();
    // The helper of number_cells, not the fixture's typeInto, so the qualifier is needed: inside
    // the test the plain name means the member.
    number_cells::typeInto(grid(), 0, Col::Amount, u"1O00000"_qs);
    functionKey(1);
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0140", u"契約金"_qs)});
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(table().isEmpty());
    // Puts a number back, or the saves of the checks below would be refused for this cell again.
    grid()->setCellText(0, Col::Amount, u"0"_qs);

    // The two functions passed in are the save and the entry of a work type, without which a row
    // with an amount is refused for another reason. The column names expected here differ in part
    // from those of the Enter checks: 請 for 請負区分, 場所№ for 場所, 契 for 契約区分.
    number_cells::check({grid(), 0, [] { functionKey(1); }, [this] { typeInto(0, Col::WorkType, u"1"_qs); }},
                        {{Col::WorkType, "工種№"},
                         {Col::ContractType, "請"},
                         {Col::Project, "工事№"},
                         {Col::Site, "場所№"},
                         {Col::Amount, "契約金", "SELECT KINGAKU FROM KEIS_HYO"},
                         {Col::Tax, "消費税", "SELECT TAX FROM KEIS_HYO"},
                         {Col::Pc, "ＰＣ", "SELECT PC FROM KEIS_HYO"},
                         {Col::ContractClass, "契"}},
                        boxes);
}

TEST_F(EvaluationEditor, TheSearchKeyIsOnInTheProjectNumberAndKeptWhereItKeepsItsState)
{
    open();
    // Whether F9 is on can depend on the column the cursor comes from, so each question first
    // visits a chosen column and then the one in question.
    const auto enabledAt = [&](int from, int col) {
        grid()->selectCell(0, from);
        grid()->selectCell(0, col);
        return screen->cmdF(9)->isEnabled();
    };
    // On in 工事№, with no list to open.
    EXPECT_TRUE(enabledAt(Col::WorkTypeName, Col::Project));
    functionKey(9);
    EXPECT_EQ(shell::SRC0000::openPicker(), nullptr);
    // These columns are each entered twice, from the customer code with F9 on and from the work
    // type name with F9 off, and must keep what they find. Even when it is on, F9 opens nothing
    // here.
    for (int col : {Col::CustomerName, Col::ProjectName, Col::EmployeeName, Col::Amount}) {
        SCOPED_TRACE(col);
        EXPECT_TRUE(enabledAt(Col::Customer, col));  // kept on from a list column
        functionKey(9);
        EXPECT_EQ(shell::SRC0000::openPicker(), nullptr);
        EXPECT_FALSE(enabledAt(Col::WorkTypeName, col));  // and off from a column without
    }
    // These columns switch F9 off themselves, so coming from the customer code, where it is on, is
    // the case that shows it.
    for (int col : {Col::WorkTypeName, Col::Tax, Col::Pc, Col::Start, Col::End, Col::ContractClassName})
        EXPECT_FALSE(enabledAt(Col::Customer, col)) << col;
}
