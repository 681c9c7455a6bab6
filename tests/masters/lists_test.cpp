// The master lists on their page documents: page heads, rows as the
// masters hold them, records per page and paper, the range of codes, and
// a real PDF of a list on each paper the lists use.
#include "masters/lists/master_lists.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "shell/menu.h"
#include "shell/preview/preview.h"
#include "shell/report_run.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "support/fixture.h"
#include "support/pdf_read.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace masters;

namespace {

// A fixed run time makes the page head predictable: page 3 reads "2025.03.31 10:20:30  Page:3".
const QDateTime kRunTime(QDate(2025, 3, 31), QTime(10, 20, 30));
const QString kRunHead = QStringLiteral("2025.03.31 10:20:30  Page:%1");

// Runs the lists without a window, against a database in the test's own data folder, and reads the
// result from the page document.
class MasterListTest : public ::testing::Test {
protected:
    testing_support::DataFolder folder;
    // Shared by run() and the page checks. Each run resets it first, so the checks see only the
    // latest list.
    print::PageDocument vp;

    void SetUp() override
    {
        // run() hands no database path to the list, so the folder and file name are put into the
        // values the whole program shares. They outlast a single test and are therefore set before
        // each one.
        shell::SharedValues& v = shell::shared();
        v.DataFolderPath = folder.path();
        v.DatabaseFileName = QStringLiteral("DATA.MDB");
        v.DataPathFromSettings = true;
    }

    void exec(const QString& sql, const db::Params& params = {}) const
    {
        // One call may carry several statements separated by semicolons, as the tests below do to
        // fill more than one table.
        db::Database::Open(folder.databasePath()).Execute(sql, params);
    }

    // n rows of `sql` (one "?" for the number 1 .. n) in one transaction.
    void insertMany(const QString& sql, int n) const
    {
        // One handle is kept from BEGIN to COMMIT, because a transaction belongs to the connection
        // that began it.
        db::Database d = db::Database::Open(folder.databasePath());
        d.Execute(QStringLiteral("BEGIN"));
        for (int i = 1; i <= n; ++i)
            d.Execute(sql, {i});
        d.Execute(QStringLiteral("COMMIT"));
    }

    // Runs the list as the window does, into `vp`, previewed.
    shell::ReportWritten run(int code, const QString& start = {}, const QString& end = {})
    {
        const MasterList* list = masterListByCode(code);
        // ASSERT cannot be used in a function that returns a value, so an unknown code is reported
        // here and then answered with an empty result.
        EXPECT_NE(list, nullptr);
        if (!list)
            return {};
        // The box texts are first turned into a range, which may replace the end. The rows are
        // then read with that range, not with the raw texts.
        const ListRange range = masterListRange(*list, start, end);
        // Clears what the previous run left in `vp`; tests that call run() several times rely on
        // it.
        shell::ResetPrinter(vp);
        vp.setPreview(true);
        return shell::WriteReport(masterListReport(*list, kRunTime), vp,
                                  [&](shell::ReportPages& pages) { return writeMasterList(*list, range, pages); });
    }

    // The texts of a page that match the pattern.
    QStringList matching(int page, const QString& pattern) const
    {
        // A pattern matches anywhere in a text unless it is anchored, so the callers use ^ and $
        // to match whole cells. The result keeps the order of printing.
        return vp.pageTexts(page).filter(QRegularExpression(pattern));
    }
};

TEST_F(MasterListTest, VendorsPrintThreeLinesEachFifteenToAB4LandscapePage)
{
    // Vendor 7 has every column filled that is checked below. Its MITUCD and ZAIMCD point at the
    // two rows inserted before it, which supply the names 基礎工事 and 外注費.
    exec(QStringLiteral(
        "INSERT INTO MITU_MST (MITUCD, MITUNM) VALUES (120, '基礎工事');"
        "INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (41, '外注費');"
        "INSERT INTO GYOS_MST (GYOSCD, GYOSKANA, GYOSNM, GYOSNAME, POST, ADDRESS, ADDR2, TEL, FAX, MITUCD,"
        " ZAIMCD, HOUHOU, SIHAKB, BANKNM, SITENNM, KAMOKU, KOUZANO, KOUZANM, UKENO) VALUES"
        " (7, 'ｱｲｻﾞﾜ', '相沢', '相沢建設株式会社', '123-4567', '東京都千代田区1-2', '相沢ビル3F',"
        "  '03-1111-2222', '03-1111-3333', 120, 41, 2, 1, 'みずほ', '新宿', 1, '1234567', 'ｱｲｻﾞﾜ', 5)"));
    // 50 more, their kana after ｱｲｻﾞﾜ, one of them under a lower code.
    exec(QStringLiteral("INSERT INTO GYOS_MST (GYOSCD, GYOSKANA, GYOSNM) VALUES (3, 'ﾀﾅｶ', 'T')"));
    // Numbers 1 to 49 become codes 201 to 249. With vendors 7 and 3 that makes 51 records.
    insertMany(QStringLiteral("INSERT INTO GYOS_MST (GYOSCD, GYOSKANA, GYOSNM) VALUES (?1 + 200, 'ﾀﾅｶ', 'T')"), 49);

    const shell::ReportWritten result = run(1);
    EXPECT_EQ(result.rows, 51);
    // At 15 records a page, 51 records fill three pages and leave 6 for the fourth.
    ASSERT_EQ(vp.PageCount(), 4);
    EXPECT_EQ(vp.docPaperSize(), print::PaperB4);
    EXPECT_EQ(vp.docOrientation(), print::Landscape);
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        const QStringList texts = vp.pageTexts(p);
        EXPECT_EQ(texts.value(0), "業者マスタリスト");
        EXPECT_EQ(texts.value(1), kRunHead.arg(p + 1));  // the same time on every page
        EXPECT_EQ(texts.count("カナ"), 1);               // the header once per page
        // The pattern covers exactly the vendor codes used here, printed with four digits: 0007,
        // 0003 and 0201 to 0249. Other four-digit cells such as 0120 do not match.
        EXPECT_EQ(matching(p, "^0(007|003|2\\d\\d)$").size(), p < 3 ? 15 : 6);
    }
    // Ordered by kana, then by code.
    const QStringList first = vp.pageTexts(0);
    // Vendor 7 comes before vendor 3 because ｱｲｻﾞﾜ sorts before ﾀﾅｶ. The rest share one kana, so
    // their codes decide: 3, 201, 202.
    EXPECT_EQ(matching(0, "^0(007|003|2\\d\\d)$").mid(0, 4), (QStringList{"0007", "0003", "0201", "0202"}));
    // Stored codes are printed padded or next to their wording: MITUCD 120 as 0120, HOUHOU 2 with
    // 振込, SIHAKB 1 with しない, UKENO 5 as 005.
    for (const char* cell : {"ｱｲｻﾞﾜ", "相沢", "相沢建設株式会社", "東京都千代田区1-2", "2", "振込", "0120", "基礎工事",
                             "41", "外注費", "1", "しない", "みずほ", "新宿", "普通", "1234567", "005"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(cell))) << cell;
    // Telephone and fax line up 23 half-width places in; the second address
    // line is cut or padded to 20 bytes.
    const QString telLine = QStringLiteral("123-4567") + QString(15, u' ') + QStringLiteral("03-1111-2222");
    // 相沢ビル3F has four full-width and two half-width characters, 10 bytes in all. Ten spaces pad it
    // to 20 and three more reach place 23, the same place as the 8 characters of 123-4567 plus 15
    // spaces.
    const QString faxLine = QStringLiteral("相沢ビル3F") + QString(10 + 3, u' ') + QStringLiteral("03-1111-3333");
    EXPECT_TRUE(first.contains(telLine)) << first.join(" / ").toStdString();
    EXPECT_TRUE(first.contains(faxLine));
    // A vendor of only a code and a name: zeros, never "Null".
    EXPECT_FALSE(vp.pageTexts(3).join(QString()).contains("Null"));
}

TEST_F(MasterListTest, CustomersPrintTwoLinesEachTwentyThreeToAPage)
{
    exec(QStringLiteral(
        "INSERT INTO SYAI_MST (SYAICD, SYAINM) VALUES ('0003', '鈴木一郎');"
        "INSERT INTO KKYA_MST (KKYACD, KKYAKANA, KKYANM, KKYANM2, POST, ADDR1, ADDR2, TEL, FAX, EMAIL, SIMEBI,"
        " TANTOCD, BIKOU) VALUES ('A0001', 'ｺｳ', '甲商事', '本店', '100-0001', '東京都', '丸の内', '03-1',"
        " '03-2', 'a@example.jp', 20, '0003', '月末締')"));
    // Makes B0001 to B0023. Together with A0001 that is 24 records, one more than a page holds, so
    // the last one moves to page 2.
    insertMany(QStringLiteral("INSERT INTO KKYA_MST (KKYACD, KKYANM) VALUES (printf('B%04d', ?), '乙')"), 23);

    EXPECT_EQ(run(3).rows, 24);
    ASSERT_EQ(vp.PageCount(), 2);
    EXPECT_EQ(vp.docPaperSize(), print::PaperB4);
    EXPECT_EQ(vp.docOrientation(), print::Landscape);
    EXPECT_EQ(matching(0, "^(A|B)\\d{4}$").size(), 23);
    EXPECT_EQ(matching(1, "^(A|B)\\d{4}$").size(), 1);
    EXPECT_EQ(vp.pageTexts(1).value(0), "顧客マスタリスト");
    EXPECT_EQ(vp.pageTexts(1).value(1), kRunHead.arg(2));
    const QStringList first = vp.pageTexts(0);
    // 鈴木一郎 is not stored with the customer; it comes from the employee whose code is in TANTOCD.
    for (const char* cell : {"A0001", "ｺｳ", "甲商事", "本店", "100-0001", "東京都", "丸の内", "03-1", "03-2",
                             "a@example.jp", "20", "0003", "鈴木一郎", "月末締", "ＴＥＬ", "ＦＡＸ", "担当者名"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(cell))) << cell;
}

TEST_F(MasterListTest, EmployeesByCodeWithTheBirthdayInTheEra)
{
    // Inserted out of code order, so the order checked below must come from the list and not from
    // the table.
    exec(QStringLiteral("INSERT INTO SYAI_MST (SYAICD, SYAIKANA, SYAINM, POST, ADDRESS, TEL, BIRTHDAY) VALUES"
                        " ('0010', 'ｻﾄｳ', '佐藤花子', '150-0001', '渋谷区', '03-5', '1980-05-06'),"
                        " ('0002', 'ｽｽﾞｷ', '鈴木', NULL, NULL, NULL, NULL),"
                        " ('0020', 'ﾀﾅｶ', '田中', NULL, NULL, NULL, '2019-05-01')"));
    EXPECT_EQ(run(2).rows, 3);
    EXPECT_EQ(vp.docPaperSize(), print::PaperA4);
    EXPECT_EQ(vp.docOrientation(), print::Portrait);
    const QStringList texts = vp.pageTexts(0);
    EXPECT_EQ(texts.value(0), "社員マスタリスト");
    // Showa years count from 1925, so 1980 is S55. 2019-05-01 is the first day of Reiwa and
    // already reads R01, not H31.
    for (const char* cell :
         {"№", "社員カナ", "生年月日", "佐藤花子", "150-0001", "渋谷区", "S55年05月06日", "R01年05月01日"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(cell))) << cell;
    EXPECT_LT(texts.indexOf("0002"), texts.indexOf("0010"));
    EXPECT_LT(texts.indexOf("0010"), texts.indexOf("0020"));
    // 鈴木 has no birthday: nothing printed in that cell, so his row ends at his name.
    EXPECT_EQ(texts.value(texts.indexOf("鈴木") + 1), "0010");
}

// The one-line lists: head, header cells, a row as formatted, and A4 portrait.
TEST_F(MasterListTest, OneLineListsPrintTheirColumnsOnA4Portrait)
{
    // One record for each list, so a run of any of them must report exactly one row.
    exec(QStringLiteral(
        "INSERT INTO BUME_MST (BUCD, BUNM, Ryaku, SYUCD) VALUES (3, '型枠工事', '型', 12);"
        "INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM, DAICD, DAINM, KCode, HCode) VALUES (4, '材料費', 2, '原価', 5110, NULL);"
        "INSERT INTO MITU_MST (MITUCD, MITUNM, DAICD, DAINM) VALUES (7, '仮設', 1, '共通仮設');"
        "INSERT INTO BASY_MST (BASYOCD, BASYONM) VALUES (12, '千代田区');"
        "INSERT INTO SIKA_MST (SIKAKUCD, SIKAKUNM, HOUKB) VALUES (101, '一級建築士', 3);"
        "INSERT INTO KBUN_MST (BUNCD, BUNNM) VALUES (5, '官公庁');"
        "INSERT INTO ZDAI_MST (DAICD, DAINM) VALUES (8, '販売費')"));
    // The expected texts of each list. Widths differ by column: place 12 prints as 00012 and
    // qualification 101 as 00101, but major account 8 stays a bare 8. The Null HCode of list 5
    // prints as 0.
    const struct {
        int code;
        const char* title;
        std::vector<const char*> header;
        std::vector<const char*> row;
    } lists[] = {
        {4, "工種マスタリスト", {"工C", "工種", "略", "国CD"}, {"03", "型枠工事", "型", "12"}},
        {5,
         "財務科目マスタリスト",
         {"財№", "財務科目名", "大№", "大科目名", "会計王科目", "会計王税区分"},
         {"04", "材料費", "02", "原価", "5110", "0"}},
        {6, "見積科目マスタリスト", {"見№", "見積科目名", "大№", "大科目名"}, {"07", "仮設", "01", "共通仮設"}},
        {8, "工事場所マスタリスト", {"場所№", "工事場所"}, {"00012", "千代田区"}},
        {9, "技術資格マスタリスト", {"資格№", "技術資格名", "法区分"}, {"00101", "一級建築士", "03"}},
        {10, "顧客分類マスタリスト", {"分類№", "顧客分類名"}, {"05", "官公庁"}},
        {11, "財務大科目マスタリスト", {"№", "科目"}, {"8", "販売費"}},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.code);
        EXPECT_EQ(run(l.code).rows, 1);
        ASSERT_EQ(vp.PageCount(), 1);
        EXPECT_EQ(vp.docPaperSize(), print::PaperA4);
        EXPECT_EQ(vp.docOrientation(), print::Portrait);
        // The whole page in print order: title, run head, header cells, row. Comparing complete
        // lists also catches an extra, missing or misplaced text, which a search for single cells
        // would miss.
        QStringList expected{QString::fromUtf8(l.title), kRunHead.arg(1)};
        for (const char* h : l.header)
            expected << QString::fromUtf8(h);
        for (const char* c : l.row)
            expected << QString::fromUtf8(c);
        EXPECT_EQ(vp.pageTexts(0), expected);
    }
}

TEST_F(MasterListTest, FiftyOneLineRecordsFillAPage)
{
    // In SQLite the plain ? takes number 1 here, so ?1 is the same value: 51 gives the row (51,
    // '工種51').
    insertMany(QStringLiteral("INSERT INTO BUME_MST (BUCD, BUNM) VALUES (?, printf('工種%d', ?1))"), 51);
    EXPECT_EQ(run(4).rows, 51);
    ASSERT_EQ(vp.PageCount(), 2);
    // The digits in the pattern keep the header cell 工種 out of the count.
    EXPECT_EQ(matching(0, "^工種\\d+$").size(), 50);
    // The second page repeats the title, run head and header before record 51. Its unset 略 and 国CD
    // add no text to the page.
    EXPECT_EQ(vp.pageTexts(1),
              (QStringList{"工種マスタリスト", kRunHead.arg(2), "工C", "工種", "略", "国CD", "51", "工種51"}));
}

TEST_F(MasterListTest, NumberRangesReadTheLeadingNumberAndIncludeBothEnds)
{
    insertMany(QStringLiteral("INSERT INTO BASY_MST (BASYOCD, BASYONM) VALUES (?, printf('場所%d', ?1))"), 12);
    const MasterList& sites = *masterListByCode(8);
    // endAfter is the end text once the range is made; first and last are the codes that must be
    // printed. Ends compare as numbers: 5 to 10 stays as typed although "10" sorts before "5" as
    // text, while 10 to 5 becomes 10 to 10. "3 OR 1=1" reads as 3.
    const struct {
        const char* start;
        const char* end;
        const char* endAfter;
        int first, last;
    } cases[] = {
        {"", "", "", 1, 12},    // everything
        {"", "3", "3", 1, 12},  // no start: the end box is not looked at
        {"5", "", "5", 5, 5},   // an end below the start becomes the start
        {"5", "10", "10", 5, 10},     {"10", "5", "10", 10, 10},
        {"5x", "7 ", "7 ", 5, 7},  // the number at the start of the text
        {"abc", "2", "2", 1, 2},   // no number reads 0
        {"3 OR 1=1", "4", "4", 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start + std::string(" / ") + c.end);
        // run() does not give back the range it uses, so the same one is made here to check the
        // end text.
        const ListRange range = masterListRange(sites, QString::fromUtf8(c.start), QString::fromUtf8(c.end));
        EXPECT_EQ(range.endText, QString::fromUtf8(c.endAfter));
        // The sites are numbered without gaps, so the row count follows from the ends: 5 to 10
        // gives 10 - 5 + 1 = 6.
        EXPECT_EQ(run(8, QString::fromUtf8(c.start), QString::fromUtf8(c.end)).rows, c.last - c.first + 1);
        // Page 0 is enough, since twelve one-line records fit on one page.
        const QStringList names = matching(0, "^場所\\d+$");
        ASSERT_FALSE(names.isEmpty());
        EXPECT_EQ(names.first(), QStringLiteral("場所%1").arg(c.first));
        EXPECT_EQ(names.last(), QStringLiteral("場所%1").arg(c.last));
    }
}

TEST_F(MasterListTest, TextRangesCompareByCharacterCodeAndReachTheQueryAsValues)
{
    // The doubled quote in the SQL stores the code as O'1. That code and A|;B contain characters
    // that could be mistaken for syntax by the query or by the page's cell format.
    exec(QStringLiteral("INSERT INTO SYAI_MST (SYAICD, SYAINM) VALUES ('0002', '二'), ('0010', '十'), ('0020', '二十'),"
                        " ('O''1', '引用'), ('A|;B', '区切り')"));
    const MasterList& employees = *masterListByCode(2);
    const ListRange swapped = masterListRange(employees, "0010", "0002");
    EXPECT_EQ(swapped.endText, "0010");
    // The end has become 0010, so only that employee is left.
    EXPECT_EQ(run(2, "0010", "0002").rows, 1);
    EXPECT_TRUE(vp.pageTexts(0).contains("十"));

    // Both ends belong to the range: 0002 and 0010 are printed and 0020 is not.
    EXPECT_EQ(run(2, "0002", "0010").rows, 2);
    // A quote is matched literally, and the statement never holds the typed text.
    EXPECT_EQ(run(2, "O'1", "O'1").rows, 1);
    EXPECT_TRUE(vp.pageTexts(0).contains("引用"));
    const ListRange quoted = masterListRange(employees, "' OR ''='", "' OR ''='");
    // The typed text is full of quotes, so a statement without a single quote shows that it
    // travels only in the parameters, start first and then end.
    EXPECT_FALSE(masterListSql(employees, quoted).contains("'"));
    EXPECT_EQ(masterListParams(quoted), (QVariantList{"' OR ''='", "' OR ''='"}));
    const shell::ReportWritten none = run(2, "' OR ''='", "' OR ''='");
    // No employee code equals the typed text, so the run draws nothing.
    EXPECT_FALSE(none.drew);
    EXPECT_EQ(vp.PageCount(), 0);  // nothing to print: the document is dropped
    // A stored cell separator prints as itself, inside its cell.
    EXPECT_EQ(run(2, "A|;B", "A|;B").rows, 1);
    // Title, run head and seven header cells take the first nine texts, so the row starts at index
    // 9. The employee's unset columns add no text.
    EXPECT_EQ(vp.pageTexts(0).mid(9), (QStringList{"A|;B", "区切り"}));
}

TEST(MasterListTable, EveryMenuItemOpensItsOwnListUnderItsCaption)
{
    // Compares addresses, not contents: the lookup must return the table's own entry. Two lists
    // sharing a code would fail, since one code can lead to only one of them.
    for (const MasterList& l : masterLists())
        EXPECT_EQ(masterListByCode(l.code), &l);
    EXPECT_EQ(masterLists().size(), 10u);
    int items = 0;
    // The menu and the list table are kept separately and are joined only by e.arg, the list code.
    // A menu item for a list needs both a table entry and a caption under that code.
    for (const shell::MenuEntry& e : shell::menuTable()) {
        if (e.action != shell::MenuAction::MasterList)
            continue;
        ++items;
        const MasterList* l = masterListByCode(e.arg);
        ASSERT_NE(l, nullptr) << e.control;
        EXPECT_FALSE(shell::masterListCaption(e.arg).isEmpty());
    }
    // Ten items for ten lists; a list added to only one of the two tables makes the counts part.
    EXPECT_EQ(items, 10);
    EXPECT_EQ(shell::masterListCaption(4), "工種ﾏｽﾀ出力 【 A4用紙 】");
    EXPECT_EQ(masterListByCode(4)->table, std::string("BUME_MST"));
    EXPECT_EQ(masterListByCode(7), nullptr);
    EXPECT_TRUE(shell::masterListCaption(7).isEmpty());
}

// The lists on real paper: B4 landscape and A4 portrait, read back as text.
TEST_F(MasterListTest, PdfOfAListOnEachPaperReadsBack)
{
    exec(QStringLiteral("INSERT INTO GYOS_MST (GYOSCD, GYOSKANA, GYOSNM, GYOSNAME) VALUES (1, 'ｱ', '相沢', '相沢建設');"
                        "INSERT INTO BUME_MST (BUCD, BUNM) VALUES (3, '型枠工事')"));
    // The sizes are patterns in points. B4 landscape comes to 1031.8 x 728.5 and A4 portrait to
    // 595.3 x 841.9, so each character class accepts the value rounded either way.
    const struct {
        int code;
        const char* title;
        const char* cell;
        const char* size;
    } papers[] = {
        {1, "業者マスタリスト", "相沢建設", "103[12] x 72[89]"},  // B4 landscape: 364 x 257 mm
        {4, "工種マスタリスト", "型枠工事", "59[56] x 84[12]"},   // A4 portrait: 210 x 297 mm
    };
    for (const auto& p : papers) {
        SCOPED_TRACE(p.code);
        ASSERT_EQ(run(p.code).rows, 1);
        const QString pdf = folder.file(QStringLiteral("list%1.pdf").arg(p.code));
        // Written from the same document that the page checks read, so the PDF must carry the
        // title, a cell, the run time and the page number as readable text.
        ASSERT_TRUE(vp.writePdf(pdf));
        const QString out = testing_support::pdfText(pdf);
        EXPECT_TRUE(out.contains(QString::fromUtf8(p.title))) << out.toStdString();
        EXPECT_TRUE(out.contains(QString::fromUtf8(p.cell)));
        EXPECT_TRUE(out.contains("2025.03.31 10:20:30"));
        EXPECT_TRUE(out.contains("Page:1"));
        const QString page = testing_support::pdfInfo(pdf);
        // The number of blanks after "Page size:" is left open, so only the size itself has to
        // match.
        EXPECT_TRUE(page.contains(QRegularExpression(QStringLiteral("Page size:\\s+%1").arg(p.size))))
            << page.toStdString();
    }
}

}  // namespace
