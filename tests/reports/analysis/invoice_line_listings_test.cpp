// The per-project invoice line listings on their page document (pages per
// project, the row counter, the vendor and project totals, the page head),
// MEISAI.CSV byte for byte in both layouts, the runs from the screens with
// a file that cannot be written, and one real PDF.
#include "reports/analysis/invoice_line_listings.h"

#include "reports/analysis/analysis_fixture.h"
#include "reports/screen_controls.h"

#include "masters/gridmaster_test_support.h"
#include "platform/print/page_document.h"
#include "platform/print/printer.h"
#include "platform/text/cp932.h"
#include "platform/text/scratch_mount.h"
#include "shell/preview/preview.h"
#include "support/child.h"
#include "support/page_rows.h"
#include "support/preview_watch.h"
#include "support/test_folder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace reports::analysis;
using namespace reports_test;
using testing_support::pageRows;

namespace {

// Checks the invoice line listings at three levels: rows on a page document, the bytes of
// MEISAI.CSV, and whole runs from the screens. ListingTest seeds the tables, and its write and
// csvOf call writeListing directly and leave the result in the shared document for body to read.
// ListingScreenTest adds open and run, which type project codes into the screen's grid, click
// preview and return the previews shown, while messages collect in boxes. Tests of failing files
// first put an earlier file in place, since it has to survive the run.
const QDateTime kStart(QDate(2024, 6, 3), QTime(9, 5, 7));

class ListingTest : public analysis_test::AnalysisTest {
protected:
    // Shared by the helpers: write resets and fills it, and body and the checks read what the
    // latest call left there.
    print::PageDocument vp;

    void SetUp() override
    {
        AnalysisTest::SetUp();
        // 102 gets no invoice lines, to show that such a project takes no page. 12.1 has a
        // fraction in its code, and 200 stays empty for the tests that fill it themselves.
        sql(u"INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, KOJINAME) VALUES (101, 2024, '一号', '一号ビル新築工事'),"
            " (102, 2024, '二号', '二号倉庫'), (103, 2024, '三号', '三号工事'), (12.1, 2024, '小数', '小数工事'),"
            " (200, 2024, '大口', '大口工事')"_qs);
        // Vendor 2 has double quotes inside both its short and its full name, to pin down how the
        // file writes them.
        sql(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNM, GYOSNAME) VALUES (1, '相沢', '相沢建設株式会社'),"
            " (2, '\"二\"工', '株式会社\"二\"工業')"_qs);
        sql(u"INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (10, '材料'), (20, '外注')"_qs);
        sql(u"INSERT INTO MITU_MST (MITUCD, MITUNM) VALUES (1, '仮設工事'), (2, '基礎工事')"_qs);
        // The three lines are inserted out of listing order, so an expected order cannot come from
        // the order of insertion. Together they make 100,000 + 5,000 - 300 = 104,700.
        line(101, "2024-05-01", 1, 1, u"鉄筋"_qs, 10, 1, 1, 100000, 10000);
        line(101, "2024-04-01", 2, 1, u"ボルト"_qs, 20, 2, 0, 5000, 500);
        line(101, "2024-04-01", 1, 2, u"型枠"_qs, 10, 2, 9, -300, -30);
        // Vendor is NULL, and text, account, cost item, budget class and tax are not given, which
        // covers the fallbacks for a bare line.
        sql(u"INSERT INTO SEIK_HYO (KOJICD, YMD, GYOSCD, HARAIBI, GYONO, KINGAKU) VALUES (103, '2024-06-01', NULL, 10, 1, 700)"_qs);
        line(12.1, "2024-05-01", 1, 1, u"12.1の明細"_qs, 10, 1, 1, 1234, 123);
    }

    void line(double project, const char* ymd, int vendor, int no, const QString& text, int account, int item,
              int budget, double amount, double tax)
    {
        sql(u"INSERT INTO SEIK_HYO (KOJICD, YMD, GYOSCD, HARAIBI, GYONO, NAIYO, ZAIMCD, MITUCD, YOSANCD, KINGAKU, Tax)"
            " VALUES (?, ?, ?, 10, ?, ?, ?, ?, ?, ?, ?)"_qs,
            {project, QString::fromLatin1(ymd), vendor, no, text, account, item, budget, amount, tax});
    }
    // `count` lines of one vendor on project 200, each 明細n of 1,000 yen.
    void lines200(int vendor, int count, int from = 1)
    {
        // `from` lets a second vendor's lines carry on the numbering: 35 lines from 1 and then one
        // from 36 end in 明細36. A count of 0 inserts nothing.
        for (int i = from; i < from + count; ++i)
            line(200, "2024-05-01", vendor, i, QStringLiteral("明細%1").arg(i), 10, 1, 1, 1000, 100);
    }

    // Returns what writeListing reports, true when a line was found. With no `file` the page
    // document is the sole output.
    bool write(Listing listing, const QList<double>& projects, LineOrder order = LineOrder::ByVendor,
               DataFile* file = nullptr)
    {
        // Without the reset a second call in the same test would add to the pages of the first.
        shell::ResetPrinter(vp);
        vp.setPreview(true);
        const bool found = writeListing(vp, {listing, projects, order}, file, kStart);
        if (found)
            vp.EndDoc();
        else
            vp.KillDoc();
        return found;
    }
    // The rows of a page below its head: the lines, 【計】 and 【総計】. The
    // head's last line is the second line of the first column's caption.
    QStringList body(int page) const
    {
        const QStringList rows = pageRows(vp, page);
        qsizetype head = rows.indexOf(u"業者C|業者名|科目名|摘要|年月日|支払金額|消費税|総支払額"_qs);
        // The two listings have different column heads, so the second is looked for when the first
        // is absent. If neither is on the page, head stays -1 and the whole page is returned,
        // which makes the comparison fail with its rows in view.
        if (head < 0)
            head = rows.indexOf(u"処理月|業者C|業者名|支払内訳名|見積C|見積科目|予C|支払金額|消費税|総支払額"_qs);
        return rows.mid(head + 1);
    }
    // The file as the run leaves it, decoded.
    static QString fileText(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened reads as a marker text, so a failed comparison tells a
        // missing file from an empty one.
        return f.open(QIODevice::ReadOnly) ? cp932::decode(f.readAll()) : u"(missing)"_qs;
    }
    static QByteArray fileBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    // Runs one listing into MEISAI.CSV and returns the decoded text. The order matters: open,
    // write, commit, and only then read the bytes back.
    QString csvOf(Listing listing, const QList<double>& projects, LineOrder order = LineOrder::ByVendor)
    {
        const QString path = folder() + u"MEISAI.CSV"_qs;
        DataFile file(path);
        EXPECT_TRUE(file.open());
        // The result is not checked, because a run that finds no line still has to leave a file
        // with its caption line.
        write(listing, projects, order, &file);
        file.commit();
        shell::ReportWritten told;
        // Collects what the run would report about the file; an error here means it was not
        // written as asked.
        file.tell(told);
        EXPECT_TRUE(told.errors.isEmpty());
        const QByteArray bytes = fileBytes(path);
        // Code page 932 throughout, every line ended by CR LF.
        EXPECT_EQ(cp932::encode(cp932::decode(bytes)), bytes);
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        // Equal counts mean that no line feed stands without its carriage return.
        EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
        return cp932::decode(bytes);
    }
};

TEST_F(ListingTest, EachProjectWithLinesBeginsAPageAndThePagesNumberOnAcrossThem)
{
    ASSERT_TRUE(write(Listing::Accounts, {101, 102, 103}));
    // Three projects were asked for but 102 has no lines, so there are two pages, and 103 is
    // numbered 2.
    ASSERT_EQ(vp.PageCount(), 2);
    EXPECT_EQ(vp.docPaperSize(), print::PaperA4);
    EXPECT_EQ(vp.docOrientation(), print::Landscape);
    // The title, and on its line the run's time and the page number.
    EXPECT_EQ(pageRows(vp, 0).value(0), u"工事別支払財務科目明細|2024.06.03 09:05:07  Page:1"_qs);
    EXPECT_EQ(pageRows(vp, 1).value(0), u"工事別支払財務科目明細|2024.06.03 09:05:07  Page:2"_qs);
    // The head line: twenty blanks, the code as ######0.00 in brackets, two blanks, the full name.
    QStringList heads;
    // Reads the drawn text itself instead of the joined page rows, so that the leading blanks are
    // compared exactly.
    for (int p = 0; p < 2; ++p)
        for (const print::PageOp& op : vp.pageOps(p))
            if (op.text.contains(u"工事名:"))
                heads << op.text;
    EXPECT_EQ(heads, (QStringList{QString(20, u' ') + u"工事名:(101.00)  一号ビル新築工事"_qs,
                                  QString(20, u' ') + u"工事名:(103.00)  三号工事"_qs}));
    // Vendor order, then month; a 【計】 per vendor and the project's 【総計】.
    EXPECT_EQ(body(0), (QStringList{
                           u"1|相沢建設株式会社|材料|型枠|2024/04|-300|-30|-330"_qs,
                           u"1|相沢建設株式会社|材料|鉄筋|2024/05|100,000|10,000|110,000"_qs,
                           u"【計】|99,700|9,970|109,670"_qs,
                           u"2|株式会社\"二\"工業|外注|ボルト|2024/04|5,000|500|5,500"_qs,
                           u"【計】|5,000|500|5,500"_qs,
                           u"【総計】|104,700|10,470|115,170"_qs,
                       }));
    // A line without vendor, account or text reads as vendor 0 with no names.
    EXPECT_EQ(body(1), (QStringList{u"0|2024/06|700|0|700"_qs, u"【計】|700|0|700"_qs, u"【総計】|700|0|700"_qs}));
}

// A page takes 35 line rows, and a vendor's 【計】 due right after the 35th is still drawn below
// them. The next line, whether of the same vendor or another, opens a new page.
TEST_F(ListingTest, ThirtyFiveRowsFillAPageAndAVendorsTotalMayBeItsThirtySixth)
{
    const struct {
        const char* name;
        int first, second;               // lines of vendor 1, then of vendor 2
        std::vector<QStringList> tails;  // the last rows of each page
        std::vector<int> lines;          // line rows on each page
    } cases[] = {
        {"35 lines of one vendor", 35, 0, {{u"明細35"_qs, u"【計】"_qs, u"【総計】"_qs}}, {35}},
        {"36 lines: the 36th opens page 2",
         36,
         0,
         {{u"明細34"_qs, u"明細35"_qs}, {u"明細36"_qs, u"【計】"_qs, u"【総計】"_qs}},
         {35, 1}},
        {"a vendor change after 35 rows",
         35,
         1,
         {{u"明細35"_qs, u"【計】"_qs}, {u"明細36"_qs, u"【計】"_qs, u"【総計】"_qs}},
         {35, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the lines of the case before, which would otherwise add to this one's count.
        sql(u"DELETE FROM SEIK_HYO WHERE KOJICD = 200"_qs);
        lines200(1, c.first);
        // Numbered on from the first vendor's lines, so the texts stay distinct; for a second
        // count of 0 this adds nothing.
        lines200(2, c.second, c.first + 1);
        ASSERT_TRUE(write(Listing::Accounts, {200}));
        ASSERT_EQ(vp.PageCount(), int(c.tails.size()));
        for (int p = 0; p < vp.PageCount(); ++p) {
            const QStringList rows = body(p);
            // Counted below the page head, because the title also ends in 明細 and would be counted
            // as a line.
            EXPECT_EQ(rows.filter(u"明細"_qs).size(), c.lines[size_t(p)]) << p;
            const QStringList& tail = c.tails[size_t(p)];
            for (qsizetype i = 0; i < tail.size(); ++i)
                EXPECT_TRUE(rows.value(rows.size() - tail.size() + i).contains(tail[i]))
                    << p << ": " << rows.join(u'\n').toStdString();
        }
    }
}

// Amount and tax both cancel out: 100 - 100 and 10 - 10. The vendor's 【計】 is dropped at zero while
// the 【総計】 is drawn with zeros, so a project's page does not end without a total.
TEST_F(ListingTest, AVendorSummingToNothingHasNoTotalButTheProjectAlwaysHasOne)
{
    line(200, "2024-05-01", 1, 1, u"戻し前"_qs, 10, 1, 1, 100, 10);
    line(200, "2024-05-01", 1, 2, u"戻し"_qs, 10, 1, 1, -100, -10);
    ASSERT_TRUE(write(Listing::Accounts, {200}));
    const QStringList rows = body(0);
    EXPECT_TRUE(rows.filter(u"【計】"_qs).isEmpty()) << rows.join(u'\n').toStdString();
    EXPECT_EQ(rows.value(rows.size() - 1), u"【総計】|0|0|0"_qs);
}

TEST_F(ListingTest, CostItemsInEitherOrderUnderOneGrandTotal)
{
    ASSERT_TRUE(write(Listing::CostItems, {101}, LineOrder::ByVendor));
    EXPECT_EQ(pageRows(vp, 0).value(0), u"工事別支払見積科目明細|2024.06.03 09:05:07  Page:1"_qs);
    // This listing puts the month first, uses the vendors' short names and has no 【計】 rows. The
    // third row is one field shorter than the others because its budget class is 0.
    EXPECT_EQ(body(0), (QStringList{
                           u"2024/04|1|相沢|型枠|2|基礎工事|9|-300|-30|-330"_qs,
                           u"2024/05|1|相沢|鉄筋|1|仮設工事|1|100,000|10,000|110,000"_qs,
                           u"2024/04|2|\"二\"工|ボルト|2|基礎工事|5,000|500|5,500"_qs,
                           u"【総計】|104,700|10,470|115,170"_qs,
                       }));
    // The grand total's label stands in the cost item's column.
    auto xOf = [&](const QString& t) -> double {
        for (const print::PageOp& op : vp.pageOps(0))
            if (op.text == t)
                return op.x;
        return -1.0;
    };
    // Equal left edges, within one unit, mean the same column.
    EXPECT_NEAR(xOf(u"【総計】"_qs), xOf(u"基礎工事"_qs), 1);

    ASSERT_TRUE(write(Listing::CostItems, {101}, LineOrder::ByCostItem));
    // The filter keeps the rows that hold a month, which leaves the grand total out. Cost item 1
    // now comes first, and the two lines of item 2 follow in vendor order.
    EXPECT_EQ(body(0).filter(u"2024/"_qs), (QStringList{u"2024/05|1|相沢|鉄筋|1|仮設工事|1|100,000|10,000|110,000"_qs,
                                                        u"2024/04|1|相沢|型枠|2|基礎工事|9|-300|-30|-330"_qs,
                                                        u"2024/04|2|\"二\"工|ボルト|2|基礎工事|5,000|500|5,500"_qs}));
    // A budget class of 0 is an empty cell.
    ListedLine l;
    l.month = u"2024/04"_qs;
    l.vendor = 2;
    // Joining the cells directly shows the empty ones, which a row read back from the page leaves
    // out.
    EXPECT_EQ(lineRow(Listing::CostItems, l).join(u'|'), u"2024/04|2|||0|||0|0|0"_qs);
}

TEST_F(ListingTest, MeisaiCsvInBothLayouts)
{
    // Projects follow in the order asked for, so 12.1 comes last. Codes and amounts are bare
    // numbers without grouping, unlike the page with its 101.00 and 100,000. Quotes inside a name
    // are written as they stand, and the bare line of 103 gets zeros and empty strings.
    EXPECT_EQ(csvOf(Listing::Accounts, {101, 102, 103, 12.1}),
              u"\"工事C\",\"工事名\",\"業者C\",\"業者名\",\"科目C\",\"科目名\",\"摘要\",\"年月\",\"支払金額\","
              u"\"消費税\",\"総支払額\"\r\n"
              "101,\"一号ビル新築工事\",1,\"相沢建設株式会社\",10,\"材料\",\"型枠\",\"2024/04\",-300,-30,-330\r\n"
              "101,\"一号ビル新築工事\",1,\"相沢建設株式会社\",10,\"材料\",\"鉄筋\",\"2024/05\",100000,10000,110000\r\n"
              "101,\"一号ビル新築工事\",2,\"株式会社\"二\"工業\",20,\"外注\",\"ボルト\",\"2024/04\",5000,500,5500\r\n"
              "103,\"三号工事\",0,\"\",0,\"\",\"\",\"2024/06\",700,0,700\r\n"
              "12.1,\"小数工事\",1,\"相沢建設株式会社\",10,\"材料\",\"12.1の明細\",\"2024/05\",1234,123,1357\r\n"_qs);
    // The layout has no project column, so the lines of 101 and 12.1 simply follow one another. A
    // budget class of 0 is written as 0 here, where the page has an empty cell.
    EXPECT_EQ(csvOf(Listing::CostItems, {101, 12.1}),
              u"\"日付\",\"業者C\",\"業者名\",\"支払内訳名\",\"見積C\",\"見積科目\",\"予C\",\"支払金額\",\"消費税\","
              u"\"総支払額\"\r\n"
              "\"2024/04\",1,\"相沢\",\"型枠\",2,\"基礎工事\",9,-300,-30,-330\r\n"
              "\"2024/05\",1,\"相沢\",\"鉄筋\",1,\"仮設工事\",1,100000,10000,110000\r\n"
              "\"2024/04\",2,\"\"二\"工\",\"ボルト\",2,\"基礎工事\",0,5000,500,5500\r\n"
              "\"2024/05\",1,\"相沢\",\"12.1の明細\",1,\"仮設工事\",1,1234,123,1357\r\n"_qs);
    // A run with no line: the caption line alone, and no document.
    EXPECT_EQ(csvOf(Listing::Accounts, {102}).count(u"\r\n"_qs), 1);
    // The run before found nothing, so write dropped the document, which leaves it without pages.
    EXPECT_EQ(vp.PageCount(), 0);
}

class ListingScreenTest : public ListingTest {
protected:
    // Builds the screen straight from its spec, without the menu. The caller owns it and deletes
    // it; the QPointer then turns null.
    QPointer<reports::ReportScreen> open(const reports::ReportScreenSpec& spec)
    {
        QPointer<reports::ReportScreen> s = new reports::ReportScreen(spec);
        EXPECT_TRUE(masters_test::showActive(s));
        return s;
    }
    // Types the codes one to a row into the first column, as a user would, then clicks preview and
    // returns the documents shown.
    std::vector<testing_support::ShownPreview> run(reports::ReportScreen* s, const QList<const char*>& codes)
    {
        widgets::Grid* grid = codeGrid(s);
        grid->setFocus();
        for (int r = 0; r < codes.size(); ++r) {
            grid->selectCell(r, 0);
            masters_test::enter(QString::fromLatin1(codes[r]));
        }
        // Cleared after the typing and before the click, so that boxes holds the messages of this
        // run alone.
        boxes.clear();
        auto seen = testing_support::previewing([&] { button(s, "CmdPrev")->click(); }, s);
        // Makes the screen active again, ready for a test that runs it a second time.
        masters_test::showActive(s);
        return seen;
    }
};

TEST_F(ListingScreenTest, KJP0190WritesMeisaiOnEveryRunAndKJP0090OnlyWhenAskedWhereAsked)
{
    QPointer<reports::ReportScreen> s = open(kjp0190());
    const QString meisai = folder() + u"MEISAI.CSV"_qs;
    auto seen = run(s, {"101", "102"});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].caption.startsWith(u"工事別支払財務科目明細"_qs));
    // The caption line and the three lines of 101; 102 adds none.
    EXPECT_EQ(fileText(meisai).count(u"\r\n"_qs), 4);
    // Nothing found: MSG0070, and the file holds its caption line alone.
    seen = run(s, {"102"});
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(boxTexts(), QStringList{message("MSG0070")});
    // The earlier four lines are gone: a run that finds nothing still replaces the file.
    EXPECT_EQ(fileText(meisai).count(u"\r\n"_qs), 1);
    delete s.data();

    s = open(kjp0090());
    // Takes away the file left by the first screen, so that its absence after the next run proves
    // that none was written.
    QFile::remove(meisai);
    run(s, {"101"});
    EXPECT_FALSE(QFile::exists(meisai));
    // With these two options set, the run writes its file and lists by cost item: the chosen file
    // has item 1 of May before item 2 of April.
    control<QRadioButton>(s.data(), "Option3")->click();
    control<QRadioButton>(s.data(), "opt1(1)")->click();
    const QString chosen = folder() + u"見積.CSV"_qs;
    control<widgets::ImText>(s.data(), "txtPath")->setText(chosen);
    seen = run(s, {"101"});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(fileText(chosen).contains(u"\"2024/05\",1,\"相沢\",\"鉄筋\",1,\"仮設工事\",1,100000,10000,110000\r\n"
                                          "\"2024/04\",1,\"相沢\""_qs))
        << fileText(chosen).toStdString();
    // 出力する with no path: told, and the document shows all the same.
    control<widgets::ImText>(s.data(), "txtPath")->setText(QString());
    seen = run(s, {"101"});
    EXPECT_EQ(seen.size(), 1u);
    // One message about the missing file name, and still one preview: trouble with the file does
    // not hold back the document.
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, u"エラー"_qs);
    EXPECT_TRUE(boxes.last().text.contains(u"CSVファイルの名称"_qs));
    delete s.data();
}

TEST_F(ListingScreenTest, AFileThatCannotBeWrittenIsToldOnceAndTheEarlierOneStays)
{
    // The same expectations hold for both causes; the amount of data and the reason named in the
    // message are what differ.
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "a full disk" : "a read-only folder");
        const QString dir = folder() + (full ? u"full"_qs : u"ro"_qs);
        testing_support::ScratchMount disk(dir, 16);
        TAKUCHO_NEED_MOUNT(disk);
        const QString meisai = dir + u"/MEISAI.CSV"_qs;
        {
            // The inner block closes the file, so its content is written out before the folder is
            // made read-only or filled up.
            QFile earlier(meisai);
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier\r\n");
        }
        if (full) {
            // Enough lines that the file outgrows the disk.
            sql(u"DELETE FROM SEIK_HYO WHERE KOJICD = 200"_qs);
            // 400 lines for project 200, against the three lines of 101 that the read-only case
            // makes do with.
            lines200(1, 400);
        } else {
            // Has to come after the earlier file was created, which needs a writable folder.
            ASSERT_TRUE(disk.makeReadOnly());
        }
        // Points the export at the mounted folder before the screen runs. The path ends in a slash
        // because the file name is appended to it directly.
        shell::shared().ExportFolder = dir + u'/';
        QPointer<reports::ReportScreen> s = open(kjp0190());
        const auto seen = run(s, {full ? "200" : "101"});
        // The document is shown; the one box before it names the file and why.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_FALSE(seen[0].pages.empty());
        ASSERT_EQ(boxes.boxes().size(), 1) << boxTexts().join(u'\n').toStdString();
        EXPECT_EQ(boxes.last().title, u"エラー"_qs);
        EXPECT_TRUE(boxes.last().text.contains(QDir::toNativeSeparators(meisai))) << boxes.last().text.toStdString();
        EXPECT_TRUE(boxes.last().text.contains(full ? u"ディスクがいっぱい"_qs : u"書き込み禁止"_qs))
            << boxes.last().text.toStdString();
        EXPECT_EQ(fileBytes(meisai), QByteArray("earlier\r\n"));
        // Hidden files are listed too, so a partly written temporary file left behind would fail
        // the check.
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{u"MEISAI.CSV"_qs});
        delete s.data();
        shell::PRN0000::Unload();
    }
}

// Unlike a file that cannot be written, a failed read of the database stops the run: no preview,
// one error, and the earlier file untouched.
TEST_F(ListingScreenTest, ARunThatFailsLeavesTheEarlierFileAndTheScreenAsTheyWere)
{
    const QString meisai = folder() + u"MEISAI.CSV"_qs;
    {
        QFile earlier(meisai);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier\r\n");
    }
    QPointer<reports::ReportScreen> s = open(kjp0190());
    widgets::Grid* grid = codeGrid(s.data());
    grid->setFocus();
    grid->selectCell(0, 0);
    masters_test::enter(u"101"_qs);
    // Another computer holds the database while the lines are read; the
    // screen's own read snapshot has ended with the turn of the event loop.
    QCoreApplication::processEvents();
    // A separate process takes the exclusive hold, so the screen meets the lock as it would from
    // another computer. The run may start only once the child says it is ready.
    testing_support::Child other({u"hold"_qs, data.databasePath(), u"exclusive"_qs});
    ASSERT_TRUE(other.ready());
    boxes.clear();
    const auto seen = testing_support::previewing([&] { button(s.data(), "CmdPrev")->click(); }, s.data());
    // Released before the checks, so a failing assertion does not leave the database held, and the
    // retry below finds it free.
    other.release();
    EXPECT_TRUE(seen.empty());
    ASSERT_EQ(boxes.boxes().size(), 1) << boxTexts().join(u'\n').toStdString();
    EXPECT_EQ(boxes.last().title, u"エラー"_qs);
    EXPECT_EQ(fileBytes(meisai), QByteArray("earlier\r\n"));
    EXPECT_EQ(QDir(folder()).entryList({u"MEISAI*"_qs}, QDir::Files | QDir::Hidden), QStringList{u"MEISAI.CSV"_qs});
    // The codes stay for another try, and it goes through once the database is free.
    EXPECT_EQ(grid->cellText(0, 0), u"101"_qs);
    // A wait cursor still set after the error would stay over the whole application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    masters_test::showActive(s.data());
    boxes.clear();
    // The same click without typing the code again, which shows that the failed run left the
    // screen usable.
    EXPECT_EQ(testing_support::previewing([&] { button(s.data(), "CmdPrev")->click(); }, s.data()).size(), 1u);
    EXPECT_TRUE(fileText(meisai).contains(u"一号ビル新築工事"_qs));
    delete s.data();
}

TEST_F(ListingScreenTest, CharactersWithoutACodePage932FormAreCountedByField)
{
    // 髙 has a code page 932 form and has to survive; the emoji has none and is the one character
    // to be replaced.
    sql(u"UPDATE GYOS_MST SET GYOSNAME = '髙橋😀建設' WHERE GYOSCD = 1"_qs);
    sql(u"UPDATE SEIK_HYO SET NAIYO = '한글' WHERE KOJICD = 101 AND GYONO = 1 AND GYOSCD = 1"_qs);
    QPointer<reports::ReportScreen> s = open(kjp0190());
    const auto seen = run(s, {"101"});
    ASSERT_EQ(seen.size(), 1u);
    // Two lines of vendor 1 carry its name, one of them the text too.
    ASSERT_EQ(boxes.boxes().size(), 1) << boxTexts().join(u'\n').toStdString();
    EXPECT_NE(boxes.last().title, u"エラー"_qs);
    // Fields are counted, not characters: the name on two lines and the text on one make 3,
    // although the text 한글 alone has two characters without a form.
    EXPECT_TRUE(boxes.last().text.contains(u"3 項目"_qs)) << boxes.last().text.toStdString();
    // The emoji becomes a single question mark, though it takes two UTF-16 units in a QString.
    EXPECT_TRUE(fileText(folder() + u"MEISAI.CSV"_qs).contains(u"\"髙橋?建設\""_qs));
    delete s.data();
}

TEST_F(ListingTest, OnePdfOnA4Landscape)
{
    // 40 lines of one vendor split into 35 and 5, which together with the page of 101 makes three
    // pages.
    lines200(1, 40);
    ASSERT_TRUE(write(Listing::Accounts, {101, 200}));
    const QString pdf = folder() + u"listing.pdf"_qs;
    ASSERT_TRUE(vp.writePdf(pdf));
    const analysis_test::PdfReadBack pdfRead = analysis_test::readBack(pdf,
                                                                       testing_support::testFile(u"KJP0190_page"_qs));
    EXPECT_TRUE(pdfRead.landscapeA4()) << pdfRead.info.toStdString();
    EXPECT_TRUE(pdfRead.pages(3)) << pdfRead.info.toStdString();
    // The text read back from the file, page by page: each page's title and
    // number, the project it lists, its lines and the totals where they fall.
    const QStringList pages = pdfRead.text.split(u'\f');
    // The extracted text has a form feed between pages. One after the last page gives an extra
    // empty piece, hence at least three and not exactly three.
    ASSERT_GE(pages.size(), 3) << pdfRead.text.toStdString();
    // The columns are matched with \s+ between them, since the width of the gaps in the extracted
    // text is not fixed.
    auto has = [&](int page, const QString& pattern) {
        return QRegularExpression(pattern).match(pages[page]).hasMatch();
    };
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_TRUE(has(p, u"工事別支払財務科目明細\\s+2024\\.06\\.03 09:05:07\\s+Page:%1"_qs.arg(p + 1)))
            << pages[p].toStdString();
        EXPECT_TRUE(has(p, u"業者名\\s+科目名\\s+摘要\\s+年月日\\s+支払金額\\s+消費税\\s+総支払額"_qs));
    }
    EXPECT_TRUE(has(0, u"工事名:\\(101\\.00\\)\\s+一号ビル新築工事"_qs)) << pages[0].toStdString();
    EXPECT_TRUE(has(0, u"株式会社\"二\"工業\\s+外注\\s+ボルト\\s+2024/04\\s+5,000\\s+500\\s+5,500"_qs));
    EXPECT_TRUE(has(0, u"【総計】\\s+104,700\\s+10,470\\s+115,170"_qs));
    EXPECT_TRUE(has(1, u"工事名:\\(200\\.00\\)\\s+大口工事"_qs));
    // Requires a digit straight after 明細, so the title, which ends in the same word, is not
    // counted.
    const QRegularExpression line(u"明細\\d+"_qs);
    EXPECT_EQ(pages[1].count(line), 35);
    EXPECT_TRUE(has(1, u"明細35\\s+2024/05\\s+1,000\\s+100\\s+1,100"_qs));
    // A page break within a vendor brings no subtotal; the 【計】 waits for the vendor's last line on
    // the next page.
    EXPECT_FALSE(pages[1].contains(u"【計】"_qs));
    EXPECT_EQ(pages[2].count(line), 5);
    EXPECT_TRUE(has(2, u"明細40\\s+2024/05"_qs));
    // The total covers the lines of both pages, 40 x 1,000 = 40,000, not just the five on this
    // one. With a single vendor the 【総計】 has the same figures.
    EXPECT_TRUE(has(2, u"【計】\\s+40,000\\s+4,000\\s+44,000"_qs));
    EXPECT_TRUE(has(2, u"【総計】\\s+40,000\\s+4,000\\s+44,000"_qs));
}

}  // namespace
