// The journal files byte for byte as the screens write them: ZAIM_S.TXT,
// ZAIM_M.TXT, ZAIM_F.TXT, ZAIM_Z.CSV and SIWAKE.TXT in its three layouts.
#include "export/journal/journal_screens.h"
#include "export/journal/package_journal_screen.h"
#include "journal_fixture.h"
#include "platform/db/batches.h"
#include "support/child.h"
#include "support/raw_read.h"

#include <sqlite3.h>

#include <QTimer>

#include <QRadioButton>

using exports::RunEnd;
using journal_test::JournalTest;

namespace {

// Another computer's save at the moment an export's read is held (the
// data layer's hook): it goes in before the run ends, and lands wholly
// after the file, which is the one a run before it wrote; the next run's
// file shows all of it (each of `shownAfter`).
void aSaveLandsWhollyAfter(const std::function<RunEnd()>& run, const std::function<QByteArray()>& file,
                           const QString& database, const QString& save, const QStringList& shownAfter)
{
    // The first run gives the bytes the held run must reproduce, so the database has to stay
    // untouched between the two. An ASSERT here leaves only this helper, so the calling test
    // carries on after it.
    ASSERT_EQ(run(), RunEnd::Written);
    const QByteArray before = file();
    QStringList events;
    // The hook can be called more than once in a run. The check for an empty list lets only its
    // first call save, so a second batch adds no further event and the list compared below stays
    // at two entries.
    db::setBatchHook([&] {
        if (events.isEmpty())
            events << (testing_support::saveGoesIn(database, save) ? QStringLiteral("saved")
                                                                   : QStringLiteral("refused"));
    });
    const RunEnd end = run();
    // The lambda holds references to locals of this function, so the hook is emptied as soon as
    // the run returns. It also keeps the last run free of a second save.
    db::setBatchHook({});
    events << QStringLiteral("ended");
    EXPECT_EQ(end, RunEnd::Written);
    // The order is the proof: "saved" before "ended" means the other computer's write went in
    // while the run was still going. A read that locked the writer out would give "refused"
    // instead.
    EXPECT_EQ(events, (QStringList{QStringLiteral("saved"), QStringLiteral("ended")}));
    // The save is already in the database at this point, yet the file must equal the one written
    // before it. A single changed name or amount would mean that the run mixed two states.
    EXPECT_EQ(file(), before);
    // This run starts after the save and has to show every one of its changes. Without it, a save
    // that was lost altogether would pass the comparison above.
    ASSERT_EQ(run(), RunEnd::Written);
    const QString after = cp932::decode(file());
    for (const QString& shown : shownAfter)
        EXPECT_TRUE(after.contains(shown)) << shown.toStdString() << " in\n" << after.toStdString();
}

// The engine's word as each statement of the program begins, before it
// takes any lock (a trace on every connection opened from now on): the
// hook is told the statement's text.
class StatementStarts {
public:
    // The hook is stored before the registration, so a connection opened right afterwards finds it
    // in place. Connections that are already open get no trace, so a caller has to make the
    // program open a new one after building this object.
    explicit StatementStarts(std::function<void(QByteArrayView)> begins)
    {
        hook() = std::move(begins);
        // SQLite takes the entry point as a function without parameters but calls it with the
        // connection, the error text and the API table. That is why onOpen is cast, and the
        // destructor has to pass the same pointer to cancel it.
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&onOpen));
    }
    // Cancelling comes first so that no new connection gets the trace. One that is still open
    // keeps its callback, but traced() then finds the hook empty and does nothing, so no call
    // reaches a lambda whose locals are gone.
    ~StatementStarts()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&onOpen));
        hook() = {};
    }
    StatementStarts(const StatementStarts&) = delete;
    StatementStarts& operator=(const StatementStarts&) = delete;

private:
    // SQLite calls plain functions that know no object, so the hook lives in one static shared by
    // the whole process. Two objects alive at once would overwrite each other's hook, and the
    // first one destroyed would empty it for both.
    static std::function<void(QByteArrayView)>& hook()
    {
        static std::function<void(QByteArrayView)> h;
        return h;
    }
    // For a statement event the third argument is the prepared statement. sqlite3_sql gives its
    // text with the parameters left as written, not filled in, so a test can compare it with a
    // literal.
    static int traced(unsigned kind, void*, void* statement, void*)
    {
        if (kind == SQLITE_TRACE_STMT && hook())
            hook()(QByteArrayView(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))));
        return 0;
    }
    static int onOpen(sqlite3* h, char**, const sqlite3_api_routines*)
    {
        // The mask asks for statement starts alone. Returning SQLITE_OK matters, because an error
        // from an automatic extension makes the opening of the connection fail.
        sqlite3_trace_v2(h, SQLITE_TRACE_STMT, &traced, nullptr);
        return SQLITE_OK;
    }
};

// Data for the monthly summary of 2024/05. Each project stands for one way a line can be classed:
// by its completion month against the run's month, by its work type, and by its year. Account 3 is
// used by a line but has no row in ZAIM_MST, which shows what a missing name gives.
class SummaryJournalFile : public JournalTest {
protected:
    void SetUp() override
    {
        JournalTest::SetUp();
        exec(QStringLiteral("INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (1, '材料費'), (2, '外注費'), (5, '労務費');"
                            // Completed in the month, earlier, later, never; work types 89, 90, 95 and none.
                            "INSERT INTO KOJI_MST (KOJICD, NENDO, KANSEIYM, BUCD) VALUES"
                            " (2024001, 2024, '2024-05-01', 1), (2024002, 2024, '2024-04-01', 89),"
                            " (2024003, 2024, '2024-06-01', 2), (2024004, 2024, NULL, 90), (2024005, 2024, NULL, NULL),"
                            " (2024006, 2024, NULL, 1), (2024007, 2024, '2024-05-15', 95), (2023050, 2023, NULL, 1);"
                            "INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, KINGAKU) VALUES"
                            // Completed this month: earlier lines of any year go to category 0.
                            " ('2024-03-01', 1, 2024001, 1, 1000), ('2023-12-01', 1, 2024001, 2, 500),"
                            " ('2024-05-01', 1, 2024001, 1, 300), ('2024-06-01', 1, 2024001, 1, 9999),"
                            // Completed earlier: the month's line only.
                            " ('2024-05-01', 2, 2024002, 1, 200), ('2024-04-01', 2, 2024002, 1, 999),"
                            " ('2024-05-01', 2, 2024003, 2, 700), ('2024-05-01', 3, 2024004, 5, 400),"
                            " ('2024-05-01', 3, 2024005, 3, 150),"
                            // Lines that cancel out, and a negative total.
                            " ('2024-05-01', 4, 2024006, 5, 1000), ('2024-05-01', 4, 2024006, 5, -1000),"
                            " ('2024-05-01', 4, 2024006, 1, -3000),"
                            " ('2024-02-01', 5, 2024007, 5, 80), ('2024-05-01', 5, 2024007, 5, 60),"
                            // Another year's project.
                            " ('2024-05-01', 6, 2023050, 1, 5000)"));
    }
};

TEST_F(SummaryJournalFile, CategoriesTotalsAndLineNumbersByteForByte)
{
    EXPECT_EQ(run<KJD0001>(2024, QStringLiteral("2024/05")), RunEnd::Written);
    EXPECT_TRUE(boxes.empty()) << texts().join(u'\n').toStdString();
    // Builds one expected record. %3 stands twice because debit and credit carry the same total,
    // and all five values go in by one arg call, so a value is not searched for place markers.
    auto line = [](int n, const char* debit, const char* total, const char* credit, const char* text) {
        return QStringLiteral("\"0000\",\"%1\",\"20240531\",\"%2\",\"\",\"\",\"対象外\",\"%3\",\"%4\",\"\",\"\","
                              "\"対象外\",\"%3\",\"2024/05%5\"")
            .arg(QString::number(n).rightJustified(6, u'0'), QString::fromUtf8(debit), QString::fromUtf8(total),
                 QString::fromUtf8(credit), QString::fromUtf8(text));
    };
    expectFile(QStringLiteral("ZAIM_S.TXT"), {
                                                 line(1, "材料費", "1,000", "工事未払金", "月完成工事前月迄払振替"),
                                                 line(2, "外注費", "500", "工事未払金", "月完成工事前月迄払振替"),
                                                 line(3, "労務費", "80", "工事未払金", "月完成工事前月迄払振替"),
                                                 line(4, "材料費", "500", "工事未払金", "月完成工事払"),
                                                 line(5, "材料費", "-3,000", "工事未払金", "月未完成工事払"),
                                                 line(6, "外注費", "700", "工事未払金", "月未完成工事払"),
                                                 line(7, "", "150", "工事未払金", "月未完成工事払"),
                                                 line(8, "労務費", "460", "未払金", "月一般費用"),
                                             });
    // The export folder holds the finished file and nothing else, so a work file left behind by
    // the run would fail here.
    EXPECT_EQ(exportEntries(), QStringList{"ZAIM_S.TXT"});
}

// Project 2024007 is completed in May, so in February its 80 counts as a general expense. The same
// line is part of the transfer in the May file: a line's category depends on the month being run,
// not on the line alone.
TEST_F(SummaryJournalFile, FebruaryOfALeapYearIsDatedThe29th)
{
    exec(QStringLiteral(
        "INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, KINGAKU) VALUES ('2024-02-01', 1, 2024003, 2, 10)"));
    EXPECT_EQ(run<KJD0001>(2024, QStringLiteral("2024/02")), RunEnd::Written);
    expectFile(QStringLiteral("ZAIM_S.TXT"),
               {QStringLiteral("\"0000\",\"000001\",\"20240229\",\"外注費\",\"\",\"\",\"対象外\",\"10\",\"工事未払金\","
                               "\"\",\"\",\"対象外\",\"10\",\"2024/02月未完成工事払\""),
                QStringLiteral("\"0000\",\"000002\",\"20240229\",\"労務費\",\"\",\"\",\"対象外\",\"80\",\"未払金\","
                               "\"\",\"\",\"対象外\",\"80\",\"2024/02月一般費用\"")});
}

// Three cases that must stay apart: projects without a line in the month, no project in the year,
// and lines whose sum is zero. The first two report different messages and keep the earlier file,
// while the third replaces it with an empty one.
TEST_F(SummaryJournalFile, NothingToWriteLeavesTheEarlierFileAndNoProjectIsNoData)
{
    writeEarlier(QStringLiteral("ZAIM_S.TXT"));
    // Projects of the year, but not one line in the month.
    EXPECT_EQ(run<KJD0001>(2024, QStringLiteral("2024/09")), RunEnd::NoData);
    EXPECT_EQ(texts(), QStringList{message("MSG3010")});
    EXPECT_EQ(bytes(QStringLiteral("ZAIM_S.TXT")), "earlier\r\n");
    // The recorder keeps every box until it is cleared, and texts() is compared as a whole list,
    // so the boxes of the first run have to go before the second.
    boxes.clear();
    EXPECT_EQ(run<KJD0001>(2030, QStringLiteral("2024/05")), RunEnd::NoData);
    EXPECT_EQ(texts(), QStringList{message("MSG0070")});
    EXPECT_EQ(bytes(QStringLiteral("ZAIM_S.TXT")), "earlier\r\n");

    // Lines that all cancel out still make the file, empty.
    exec(QStringLiteral("INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, KINGAKU) VALUES"
                        " ('2024-09-01', 1, 2024003, 2, 10), ('2024-09-01', 1, 2024003, 2, -10)"));
    // 10 and -10 leave account 2 at 0, so no record is due. The result is still Written without a
    // box, because lines were found; only their total vanished.
    boxes.clear();
    EXPECT_EQ(run<KJD0001>(2024, QStringLiteral("2024/09")), RunEnd::Written);
    EXPECT_TRUE(boxes.empty());
    expectFile(QStringLiteral("ZAIM_S.TXT"), {});
}

// A bad code can come from a line or from the account master, and both must stop the run before
// the earlier file is touched. For a line the message has to lead the user to it, so it carries
// the code, the project as 2024003.00 and the vendor padded to 0012.
TEST_F(SummaryJournalFile, AnAccountCodeOutsideTheTableStopsTheRunAndSaysWhere)
{
    writeEarlier(QStringLiteral("ZAIM_S.TXT"));
    exec(QStringLiteral(
        "INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, KINGAKU) VALUES ('2024-05-01', 12, 2024003, 120, 1)"));
    EXPECT_EQ(run<KJD0001>(2024, QStringLiteral("2024/05")), RunEnd::Failed);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, shell::kErrorTitle);
    EXPECT_TRUE(texts()[0].contains(u"120") && texts()[0].contains(u"工事№ 2024003.00")
                && texts()[0].contains(u"業者№ 0012"))
        << texts()[0].toStdString();

    // The bad line is removed first so that the master row is the one remaining cause. Code 100 is
    // already out of range here, although no line uses it.
    exec(QStringLiteral(
        "DELETE FROM SEIK_HYO WHERE ZAIMCD = 120; INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (100, 'x')"));
    boxes.clear();
    // The three screens read the account names themselves, so each must refuse the master row on
    // its own. The loop takes the last box each time because the boxes add up over the runs.
    const std::function<RunEnd()> screens[] = {
        [this] { return run<KJD0001>(2024, QStringLiteral("2024/05")); },
        [this] { return run<KJD0002>(2024, QStringLiteral("2024/05")); },
        [this] { return run<KJD0004>(2024, QString()); },
    };
    for (const auto& screenRun : screens) {
        EXPECT_EQ(screenRun(), RunEnd::Failed);
        EXPECT_TRUE(boxes.last().text.contains(u"財務科目マスター") && boxes.last().text.contains(u"100"))
            << boxes.last().text.toStdString();
    }
    // Four runs have failed by now, and the file still has its earlier bytes with no other entry
    // beside it.
    EXPECT_EQ(bytes(QStringLiteral("ZAIM_S.TXT")), "earlier\r\n");
    EXPECT_EQ(exportEntries(), QStringList{"ZAIM_S.TXT"});
}

// The year's projects, their lines and the account names of one moment.
TEST_F(SummaryJournalFile, ASaveWhileTheMonthIsReadLandsWhollyAfterTheFile)
{
    // The save touches accounts, lines and projects in one go. Project 2024003 has one line in
    // May, so its 700 becomes 4,300, and the new project's labour makes a line of 90,000. A run
    // that read one table before the save and another after it would show some of these values.
    aSaveLandsWhollyAfter([this] { return run<KJD0001>(2024, QStringLiteral("2024/05")); },
                          [this] { return bytes(QStringLiteral("ZAIM_S.TXT")); }, folder.databasePath(),
                          QStringLiteral("UPDATE ZAIM_MST SET ZAIMNM = '改名' WHERE ZAIMCD = 1;"
                                         "UPDATE SEIK_HYO SET KINGAKU = 4300 WHERE KOJICD = 2024003;"
                                         "INSERT INTO KOJI_MST (KOJICD, NENDO, BUCD) VALUES (2024008, 2024, 1);"
                                         "INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, KINGAKU) VALUES"
                                         " ('2024-05-01', 1, 2024008, 5, 90000)"),
                          {QStringLiteral("\"改名\""), QStringLiteral("\"4,300\""), QStringLiteral("\"90,000\"")});
}

// Data for the two files that write each line of a month, ZAIM_M.TXT and ZAIM_F.TXT. The Null tax,
// amount and tax class, the account without a name and the vendor name with blanks around it show
// what each becomes in a record.
class DetailJournalFiles : public JournalTest {
protected:
    void SetUp() override
    {
        JournalTest::SetUp();
        exec(QStringLiteral(
            "INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (1, '材料費'), (2, '外注費');"
            "INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (12, ' 山田建材 '), (40, '鈴木工業'), (0, 'ゼロ商会');"
            "INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, BUCD) VALUES"
            " (2005001, 2005, '本町ビル', 89), (2005002, 2005, '事務所', 90), (2005003, 2005, '駅前', NULL);"
            "INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, NAIYO, KINGAKU, Tax, KAZEI) VALUES"
            " ('2005-04-01', 12, 2005001, 2, 'ｺﾝｸﾘｰﾄ \"A\" 打設', 1000, 50, 0),"
            " ('2005-04-01', 12, 2005002, 1, '事務用品', 2000, NULL, 1),"
            " ('2005-04-01', 12, 2005001, 7, '運搬', NULL, 0, NULL),"
            " ('2005-04-01', 40, 2005003, 1, '足場', 500, 25, 0),"
            " ('2005-04-01', 0, 2005001, 2, '雑費', 100, 5, 0),"
            // No vendor row, no project row, another month.
            " ('2005-04-01', 77, 2005001, 1, 'x', 1, 1, 0),"
            " ('2005-04-01', 12, 2005009, 1, 'x', 1, 1, 0),"
            " ('2005-03-01', 12, 2005001, 1, 'x', 1, 1, 0)"));
    }
    // Puts the number and the month's last day in front of the rest of a record. The tests can
    // then reuse one text for both files, which differ in order and numbering but not in the
    // remaining fields.
    static QString line(const char* number, const char* rest)
    {
        return QStringLiteral("\"%1\",\"20050430\",%2").arg(QString::fromUtf8(number), QString::fromUtf8(rest));
    }
};

TEST_F(DetailJournalFiles, DetailAndVoucherOrdersByteForByte)
{
    // A Null tax gives an empty field, whereas the 0 of c below gives "0". Work type 90 books
    // against 未払金; 89 and a project without a work type book against 工事未払金.
    const char* b = "\"0012\",\"山田建材\",\"2005002.00\",\"01\",\"材料費\",\"未払金\",\"事務所:事務用品\",2000,\"\",1";
    const char* d = "\"0040\",\"鈴木工業\",\"2005003.00\",\"01\",\"材料費\",\"工事未払金\",\"駅前:足場\",500,\"25\",0";
    // The quotation marks inside the text go out as they are stored, not doubled. The blanks
    // around the vendor's name are gone.
    const char* a = "\"0012\",\"山田建材\",\"2005001.00\",\"02\",\"外注費\",\"工事未払金\",\"本町ビル:ｺﾝｸﾘｰﾄ \"A\" "
                    "打設\",1000,\"50\",0";
    const char* e
        = "\"0000\",\"ゼロ商会\",\"2005001.00\",\"02\",\"外注費\",\"工事未払金\",\"本町ビル:雑費\",100,\"5\",0";
    // The Null amount is written as 0 and so is the Null tax class. Account 7 has no row in the
    // master, so its name is empty and the line is still written.
    const char* c = "\"0012\",\"山田建材\",\"2005001.00\",\"07\",\"\",\"工事未払金\",\"本町ビル:運搬\",0,\"0\",0";

    EXPECT_EQ(run<KJD0002>(2005, QStringLiteral("2005/04")), RunEnd::Written);
    expectFile(QStringLiteral("ZAIM_M.TXT"),
               {line("000001", b), line("000002", d), line("000003", a), line("000004", e), line("000005", c)});
    // Vendor 0 first keeps voucher 0; vendor 12's three lines on two projects share voucher 1.
    EXPECT_EQ(run<KJD0003>(0, QStringLiteral("2005/04")), RunEnd::Written);
    expectFile(QStringLiteral("ZAIM_F.TXT"),
               {line("000000", e), line("000001", a), line("000001", c), line("000001", b), line("000002", d)});
    EXPECT_TRUE(boxes.empty()) << texts().join(u'\n').toStdString();
    EXPECT_EQ(exportEntries(), (QStringList{"ZAIM_F.TXT", "ZAIM_M.TXT"}));
}

TEST_F(DetailJournalFiles, ASaveWhileTheMonthIsReadLandsWhollyAfterTheFile)
{
    // The three changes show in different fields: the name of account 2, the 500 of 足場 turned into
    // 4300, and a line that did not exist. The colon in front of 追加 is the one that joins project
    // name and text.
    aSaveLandsWhollyAfter([this] { return run<KJD0002>(2005, QStringLiteral("2005/04")); },
                          [this] { return bytes(QStringLiteral("ZAIM_M.TXT")); }, folder.databasePath(),
                          QStringLiteral("UPDATE ZAIM_MST SET ZAIMNM = '改名' WHERE ZAIMCD = 2;"
                                         "UPDATE SEIK_HYO SET KINGAKU = 4300 WHERE NAIYO = '足場';"
                                         "INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, NAIYO, KINGAKU) VALUES"
                                         " ('2005-04-01', 40, 2005003, 1, '追加', 90000)"),
                          {QStringLiteral("\"改名\""), QStringLiteral(",4300,"), QStringLiteral(":追加\"")});
}

// Vendor 40 stands alone in February 2004 and gets number 1, in contrast to a leading vendor 0,
// which keeps 0. The second half shows that these two files are emptied when the month has no
// lines, where ZAIM_S.TXT would be left as it was.
TEST_F(DetailJournalFiles, TheJournalDateIsTheMonthsLastDayAndAnEmptyMonthEmptiesTheFile)
{
    exec(QStringLiteral("INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, NAIYO, KINGAKU, Tax, KAZEI)"
                        " VALUES ('2004-02-01', 40, 2005003, 1, '足場', 500, 25, 0)"));
    EXPECT_EQ(run<KJD0003>(0, QStringLiteral("2004/02")), RunEnd::Written);
    EXPECT_TRUE(bytes(QStringLiteral("ZAIM_F.TXT")).startsWith("\"000001\",\"20040229\",\"0040\""));

    // Earlier contents are needed here, since a file that was missing or empty before the run
    // could not show that the run emptied it.
    for (const QString name : {QStringLiteral("ZAIM_M.TXT"), QStringLiteral("ZAIM_F.TXT")})
        writeEarlier(name);
    EXPECT_EQ(run<KJD0002>(2005, QStringLiteral("2005/06")), RunEnd::NoData);
    EXPECT_EQ(run<KJD0003>(0, QStringLiteral("2005/06")), RunEnd::NoData);
    EXPECT_EQ(texts(), (QStringList{message("MSG0070"), message("MSG0070")}));
    expectFile(QStringLiteral("ZAIM_M.TXT"), {});
    expectFile(QStringLiteral("ZAIM_F.TXT"), {});
}

// 40000 is beyond 32767, the largest value of a signed 16-bit counter, so a number or index of
// that size would break in this month.
TEST_F(DetailJournalFiles, AMonthOf40000LinesIsWrittenWhole)
{
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000)"
                        " INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, NAIYO, KINGAKU, Tax, KAZEI)"
                        " SELECT '2005-05-01', 12 + (i % 2) * 28, 2005001, 1, 'n' || i, i, 0, 0 FROM n"));
    EXPECT_EQ(run<KJD0002>(2005, QStringLiteral("2005/05")), RunEnd::Written);
    const QList<QByteArray> lines = bytes(QStringLiteral("ZAIM_M.TXT")).split('\n');
    // Each record ends in a line feed, so the split leaves one empty piece at the end: 40000 + 1.
    // Index 39999 is therefore the last record, and its carriage return is still attached.
    ASSERT_EQ(lines.size(), 40001);
    EXPECT_TRUE(lines[39999].startsWith("\"040000\",\"20050531\",\"0012\"")) << lines[39999].toStdString();
    EXPECT_TRUE(lines[39999].endsWith(":n40000\",40000,\"0\",0\r")) << lines[39999].toStdString();
}

// Data for the yearly file. The year is that of the project, not of the line: the line dated
// 2025-01-01 belongs to a 2024 project and is written, while one dated 2024-05-01 on a 2023
// project is left out. So are lines whose vendor or project has no master row.
class InspectionFile : public JournalTest {
protected:
    void SetUp() override
    {
        JournalTest::SetUp();
        exec(QStringLiteral(
            "INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (7, '運搬費'), (2, '外注費');"
            "INSERT INTO GYOS_MST (GYOSCD, GYOSNM, ADDRESS) VALUES (25, '丸山', ' 東京都 '), (3, '青木', NULL);"
            "INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM) VALUES (123.5, 2024, '小工事'), (2024001, 2024, '本町ビル'),"
            " (2023001, 2023, '旧');"
            "INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, NAIYO, Suryo, KINGAKU, Tax, KAZEI) VALUES"
            " ('2024-06-01', 25, 123.5, 7, '鉄筋, \"加工\"', 2.5, 1000, 100, 0),"
            " ('2025-01-01', 3, 2024001, 7, '残土', NULL, 2000, NULL, 1),"
            " ('2024-04-01', 25, 2024001, 7, '搬入', 1, 300, 30, 0),"
            " ('2024-05-01', 25, 2024001, 2, '型枠', 1, 400, 40, 0),"
            " ('2024-05-01', 99, 2024001, 2, 'x', 1, 1, 1, 0),"
            " ('2024-05-01', 25, 2024099, 2, 'x', 1, 1, 1, 0),"
            " ('2024-05-01', 25, 2023001, 2, 'x', 1, 1, 1, 0)"));
    }
};

// The file goes by account, vendor and date, so vendor 3's line of 2025 precedes vendor 25's of
// 2024. The paid amount is amount plus tax, 400 + 40 = 440, and with a Null tax it is 2000 + 0. A
// Null quantity is written as 0, and project 123.5 becomes 0000123.50.
TEST_F(InspectionFile, HeadingAndLinesByteForByteThenTheCompletionBox)
{
    EXPECT_EQ(run<KJD0004>(2024, QString()), RunEnd::Written);
    expectFile(
        QStringLiteral("ZAIM_Z.CSV"),
        {
            QStringLiteral(
                "\"連番\",\"科目CD\",\"科目名\",\"支払先CD\",\"支払先\",\"支払先所在地\",\"年月日\",\"金額\","
                "\"消費税\",\"支払額\",\"数量\",\"課税区分\",\"工事CD\",\"工事名\",\"支払内容\""),
            QStringLiteral("\"000001\",\"02\",\"外注費\",\"0025\",\"丸山\",\"東京都\",\"20240501\",400,40,440,1,0,"
                           "\"2024001.00\",\"本町ビル\",\"型枠\""),
            QStringLiteral("\"000002\",\"07\",\"運搬費\",\"0003\",\"青木\",\"\",\"20250101\",2000,0,2000,0,1,"
                           "\"2024001.00\",\"本町ビル\",\"残土\""),
            QStringLiteral("\"000003\",\"07\",\"運搬費\",\"0025\",\"丸山\",\"東京都\",\"20240401\",300,30,330,1,0,"
                           "\"2024001.00\",\"本町ビル\",\"搬入\""),
            QStringLiteral("\"000004\",\"07\",\"運搬費\",\"0025\",\"丸山\",\"東京都\",\"20240601\",1000,100,1100,2.5,0,"
                           "\"0000123.50\",\"小工事\",\"鉄筋, \"加工\"\""),
        });
    // This screen ends with a box even when all went well, unlike the journal screens above, whose
    // tests expect none.
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.last().title, "税務署調査用データ処理完了");
    EXPECT_EQ(boxes.last().text, "税務署調査用データを" + exportFolder
                                     + "ZAIM_Z.CSVに作成しました。エクセルなどで加工して作表してください。");
    EXPECT_EQ(boxes.last().icon(), shell::MsgInformation);
}

// The lines come by their stored account, vendor and date as the engine
// orders stored values: Null first, numbers by value whatever their form,
// texts after every number by their bytes; lines equal in all three in the
// order they were stored, whatever project they belong to.
TEST_F(InspectionFile, LinesByStoredAccountVendorAndDateThenInTheOrderStored)
{
    // The amounts 1 to 14 follow the order of insertion and serve as labels: in the expected file
    // they show where each stored line has moved to.
    exec(QStringLiteral(
        "DELETE FROM SEIK_HYO;"
        "INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (-4, '負'), ('A1', '英字'), (10000, '万');"
        "INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM) VALUES (-7, 2024, '負号'), ('K-1', 2024, '文字号');"
        "INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, NAIYO, KINGAKU) VALUES"
        " ('2024-06-01', 25, 2024001, 7, '同じ一', 1),"
        " ('2024-06-01', 25, 123.5, 7, '同じ二', 2),"
        " ('2024-06-01', 25, -7, 7, '同じ三', 3),"
        " ('2024-06-01 23:59:00', 25, 2024001, 7, '時刻', 4),"
        " ('2024-06-01T10:00', 25, 2024001, 7, 'T付き', 5),"
        " ('2024-06-01 ', 25, 2024001, 7, '空白付き', 6),"
        " (NULL, 25, 2024001, 7, '日付なし', 7),"
        " ('2024-05-01', 'A1', 2024001, 7, '文字の業者', 8),"
        " ('2024-05-01', 10000, 2024001, 7, '大きい業者', 9),"
        " ('2024-05-01', -4, 'K-1', 7, '負の業者', 10),"
        " ('2024-05-01', 3, 2024001, 7, '三', 11),"
        " ('2024-05-01', 25.0, 2024001, 2, '実数の業者', 12),"
        " ('2024-05-01', 25, 2024001, 0, '科目零', 13),"
        " ('2024-05-01', 25, 2024001, NULL, '科目なし', 14)"));
    EXPECT_EQ(run<KJD0004>(2024, QString()), RunEnd::Written);
    // Builds a record from the fields that vary, and derives account name and address from the
    // codes. The first arg call fills %1 to %7, the amount then fills both %8, and the last call
    // fills the rest, so the calls cannot change places.
    const auto line = [](int n, const char* account, const char* vendor, const char* vendorName, const char* day,
                         int amount, const char* project, const char* projectName, const char* text) {
        return QStringLiteral("\"%1\",\"%2\",\"%3\",\"%4\",\"%5\",\"%6\",\"%7\",%8,0,%8,0,0,\"%9\",\"%10\",\"%11\"")
            .arg(QString::number(n).rightJustified(6, u'0'), QString::fromLatin1(account),
                 QString::fromUtf8(QByteArray(account) == "02"   ? "外注費"
                                   : QByteArray(account) == "07" ? "運搬費"
                                                                 : ""),
                 QString::fromLatin1(vendor), QString::fromUtf8(vendorName),
                 QString::fromUtf8(QByteArray(vendor) == "0025" ? "東京都" : ""), QString::fromLatin1(day))
            .arg(amount)
            .arg(QString::fromLatin1(project), QString::fromUtf8(projectName), QString::fromUtf8(text));
    };
    // A code that is text is sorted as text but printed as zero: vendor 'A1' gives 0000 and
    // project 'K-1' gives 0000000.00. Negative codes keep their digits and put the sign in front,
    // as in -0004 and -0000007.00. The stored times do not reach the file; each day is written as
    // 20240601.
    expectFile(QStringLiteral("ZAIM_Z.CSV"),
               {
                   QStringLiteral(
                       "\"連番\",\"科目CD\",\"科目名\",\"支払先CD\",\"支払先\",\"支払先所在地\",\"年月日\",\"金額\","
                       "\"消費税\",\"支払額\",\"数量\",\"課税区分\",\"工事CD\",\"工事名\",\"支払内容\""),
                   line(1, "00", "0025", "丸山", "20240501", 14, "2024001.00", "本町ビル", "科目なし"),
                   line(2, "00", "0025", "丸山", "20240501", 13, "2024001.00", "本町ビル", "科目零"),
                   line(3, "02", "0025", "丸山", "20240501", 12, "2024001.00", "本町ビル", "実数の業者"),
                   line(4, "07", "-0004", "負", "20240501", 10, "0000000.00", "文字号", "負の業者"),
                   line(5, "07", "0003", "青木", "20240501", 11, "2024001.00", "本町ビル", "三"),
                   line(6, "07", "0025", "丸山", "", 7, "2024001.00", "本町ビル", "日付なし"),
                   line(7, "07", "0025", "丸山", "20240601", 1, "2024001.00", "本町ビル", "同じ一"),
                   line(8, "07", "0025", "丸山", "20240601", 2, "0000123.50", "小工事", "同じ二"),
                   line(9, "07", "0025", "丸山", "20240601", 3, "-0000007.00", "負号", "同じ三"),
                   line(10, "07", "0025", "丸山", "20240601", 6, "2024001.00", "本町ビル", "空白付き"),
                   line(11, "07", "0025", "丸山", "20240601", 4, "2024001.00", "本町ビル", "時刻"),
                   line(12, "07", "0025", "丸山", "20240601", 5, "2024001.00", "本町ビル", "T付き"),
                   line(13, "07", "10000", "万", "20240501", 9, "2024001.00", "本町ビル", "大きい業者"),
                   line(14, "07", "0000", "英字", "20240501", 8, "2024001.00", "本町ビル", "文字の業者"),
               });
}

// A line is written when its vendor's code is on file as the engine
// compares two codes: a number by its value, a text by its bytes, a Null
// code never.
TEST_F(InspectionFile, OnlyTheLinesWhoseVendorIsOnFile)
{
    exec(QStringLiteral("DELETE FROM SEIK_HYO;"
                        "INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (NULL, '空'), ('x5', '小文字'), (2.5, '実数');"
                        "INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, NAIYO, KINGAKU) VALUES"
                        " ('2024-05-01', NULL, 2024001, 7, '業者なし', 1),"
                        " ('2024-05-01', 'X5', 2024001, 7, '大文字', 2),"
                        " ('2024-05-01', 'x5', 2024001, 7, '小文字', 3),"
                        " ('2024-05-01', 2.5, 2024001, 7, '実数', 4),"
                        " ('2024-05-01', 2, 2024001, 7, '整数', 5),"
                        " ('2024-05-01', '25', 2024001, 7, '数字の文字', 6),"
                        " ('2024-05-01', 99, 2024001, 7, '未登録', 7)"));
    EXPECT_EQ(run<KJD0004>(2024, QString()), RunEnd::Written);
    QStringList lines = cp932::decode(bytes(QStringLiteral("ZAIM_Z.CSV"))).split(u"\r\n"_qs);
    // The text ends in CR LF, so the split leaves an empty last piece; without it the count is the
    // heading plus the records.
    lines.removeLast();
    ASSERT_EQ(lines.size(), 1 + 3) << lines.join(u'\n').toStdString();
    // The lines are told apart by their amounts 4, 6 and 3, which follow the vendors' order: 2.5,
    // then 25, then the text after every number.
    EXPECT_TRUE(lines[1].contains(u"\"実数\",\"\",\"20240501\",4,"_qs)) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(u"\"丸山\",\"東京都\",\"20240501\",6,"_qs)) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].contains(u"\"小文字\",\"\",\"20240501\",3,"_qs)) << lines[3].toStdString();
}

// Of two lines whose account has no slot, the first in the file's order is
// named, and nothing is written.
TEST_F(InspectionFile, TheFirstLineInTheFilesOrderWithABadAccountIsNamed)
{
    writeEarlier(QStringLiteral("ZAIM_Z.CSV"));
    exec(QStringLiteral("INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, KINGAKU) VALUES"
                        " ('2024-05-01', 3, 123.5, 150, 1), ('2024-05-01', 25, 2024001, -1, 1)"));
    EXPECT_EQ(run<KJD0004>(2024, QString()), RunEnd::Failed);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(texts()[0].contains(u"コード -1") && texts()[0].contains(u"工事№ 2024001.00")
                && texts()[0].contains(u"業者№ 0025"))
        << texts()[0].toStdString();
    EXPECT_EQ(bytes(QStringLiteral("ZAIM_Z.CSV")), "earlier\r\n");
}

// Without lines not even the heading is written, and two boxes follow each other: the one for no
// data and then the usual completion box. The earlier contents have to be gone, so the file is
// emptied and not merely left alone.
TEST_F(InspectionFile, AYearWithoutLinesLeavesAZeroByteFileAndTheBoxAndALargeYearIsWhole)
{
    writeEarlier(QStringLiteral("ZAIM_Z.CSV"));
    EXPECT_EQ(run<KJD0004>(2031, QString()), RunEnd::NoData);
    ASSERT_EQ(boxes.boxes().size(), 2);
    EXPECT_EQ(texts()[0], message("MSG0070"));
    EXPECT_EQ(boxes.last().title, "税務署調査用データ処理完了");
    EXPECT_EQ(bytes(QStringLiteral("ZAIM_Z.CSV")), QByteArray());

    // A year beyond a 16-bit counter.
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000)"
                        " INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, NAIYO, KINGAKU, Tax, KAZEI)"
                        " SELECT '2025-02-01', 25, 2024001, 7, 'n', i, 0, 0 FROM n"));
    EXPECT_EQ(run<KJD0004>(2024, QString()), RunEnd::Written);
    const QList<QByteArray> lines = bytes(QStringLiteral("ZAIM_Z.CSV")).split('\n');
    // 40000 new lines join the fixture's 4 valid ones. The heading takes index 0 and the piece
    // after the last line feed is empty, so index 40004 holds the last record and its number
    // equals its index.
    ASSERT_EQ(lines.size(), 1 + 40004 + 1);
    EXPECT_TRUE(lines[40004].startsWith("\"040004\",\"07\"")) << lines[40004].toStdString();
}

// Writing the file and showing the box may both take long, so neither may keep other computers
// from saving. A save is tried at each of the two moments, and the recorded words give both the
// result and the order.
TEST_F(InspectionFile, AnotherComputerSavesWhileTheFileIsWrittenAndWhenItsBoxShows)
{
    // The 2000 lines make the run long enough to report progress while it writes, and that is when
    // the timer below gets its turn.
    exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                        " INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, NAIYO, KINGAKU, Tax, KAZEI)"
                        " SELECT '2024-07-01', 25, 2024001, 7, 'n', i, 0, 0 FROM n"));
    const auto anotherSaves = [&](const char* name) {
        return testing_support::saveGoesIn(
            folder.databasePath(),
            QStringLiteral("UPDATE GYOS_MST SET GYOSNM = '%1' WHERE GYOSCD = 3").arg(QString::fromUtf8(name)));
    };
    // The first turn of the event loop in the run comes with the progress
    // of the lines being written: the file is there under its work name only.
    QStringList seen;
    // A timer of 0 fires at the next turn of the event loop. None comes before the run, so it
    // fires inside it. The second word tells whether the final name already exists; it must not
    // until the file is complete.
    QTimer::singleShot(0, [&] {
        seen << (anotherSaves("書込中") ? QStringLiteral("writing") : QStringLiteral("refused"))
             << (exportEntries().contains(QStringLiteral("ZAIM_Z.CSV")) ? QStringLiteral("file")
                                                                        : QStringLiteral("work file"));
    });
    // Setting a presenter returns the one before it, so an empty one is set briefly to get hold of
    // the fixture's recorder. The wrapper then tries its save and passes the box on, so the box is
    // still recorded.
    const shell::MessagePresenter recorder = shell::setMessagePresenter({});
    shell::setMessagePresenter([&](const shell::MessageBoxSpec& box) {
        seen << (anotherSaves("完了") ? QStringLiteral("box") : QStringLiteral("refused"));
        return recorder(box);
    });
    EXPECT_EQ(run<KJD0004>(2024, QString()), RunEnd::Written);
    // The wrapper refers to locals of this test, so the recorder goes back in before they
    // disappear.
    shell::setMessagePresenter(recorder);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("writing"), QStringLiteral("work file"), QStringLiteral("box")}));
    // The name of the second save is the one left in the database, which shows that the save made
    // while the box was up was really stored.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GYOSNM FROM GYOS_MST WHERE GYOSCD = 3")).toString(),
              QStringLiteral("完了"));
    EXPECT_EQ(bytes(QStringLiteral("ZAIM_Z.CSV")).count('\n'), 1 + 4 + 2000);
}

TEST_F(InspectionFile, ASaveWhileTheYearIsReadLandsWhollyAfterTheFile)
{
    // Here the three changes reach the account name of the lines on account 7, the 300 of 搬入 and a
    // line that is new. The amount field turns to 4300, while the paid amount, with its tax of 30,
    // would be 4330.
    aSaveLandsWhollyAfter([this] { return run<KJD0004>(2024, QString()); },
                          [this] { return bytes(QStringLiteral("ZAIM_Z.CSV")); }, folder.databasePath(),
                          QStringLiteral("UPDATE ZAIM_MST SET ZAIMNM = '改名' WHERE ZAIMCD = 7;"
                                         "UPDATE SEIK_HYO SET KINGAKU = 4300 WHERE NAIYO = '搬入';"
                                         "INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, NAIYO, KINGAKU) VALUES"
                                         " ('2024-08-01', 25, 2024001, 2, '追加', 90000)"),
                          {QStringLiteral("\"改名\""), QStringLiteral(",4300,"), QStringLiteral("\"追加\"")});
}

// The files for the accounting packages: the company constants their
// layouts read, and 財務ソフト用データ作成 run on a layout.
class PackageTest : public JournalTest {
protected:
    // The three codes are chosen to be easy to tell apart in a record: 111 appears against
    // construction lines, 222 against the project of work type 90, and 333 in the tax entries of
    // layout 3. The two rates differ so that a record shows which was used.
    void packageConstants() const
    {
        exec(QStringLiteral(
            "UPDATE CONS_MST SET OLDTAX = 8, NEWTAX = 10, KAISEIBI = '2019-10-01', KCODE1 = 111, KCODE2 = 222,"
            " KCODE3 = 333"));
    }
    // Drives the screen as a user would: choose the layout, type the month, execute. Any number
    // other than 1 or 2 selects the third layout.
    RunEnd runLayout(int package, const QString& month)
    {
        auto* w = new KJD0006;
        w->show();
        (package == 1 ? w->opt1 : package == 2 ? w->opt2 : w->opt3)->setChecked(true);
        w->cdtYM->setText(month);
        return w->execute();
    }
};

// Four lines that are written and one that is not: the last has account 0, which has no row in the
// account master. The others vary work type, tax class, a tax of 0 and the sign of the amount.
class PackageJournalFile : public PackageTest {
protected:
    void SetUp() override
    {
        JournalTest::SetUp();
        packageConstants();
        exec(QStringLiteral(
            "INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM, KCode, HCode) VALUES (1, '材料費', 501, 601), (2, '外注費', 502, "
            "602);"
            "INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (5, '山田建材工業所'), (8, '青木屋');"
            "INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, BUCD) VALUES"
            " (3001, 2019, '本町ビル新築工事', 89), (3002, 2019, '本社経費', 90), (3003, 2019, '駅前改修', NULL);"
            // A month before the revision date: still the new rate.
            "INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, NAIYO, KINGAKU, Tax, KAZEI) VALUES"
            " ('2019-09-01', 8, 3003, 1, '足場', 500, 50, 1),"
            " ('2019-09-01', 5, 3001, 1, 'ｺﾝｸﾘｰﾄ\"A\"打設', 1000, 100, 0),"
            " ('2019-09-01', 5, 3002, 2, '事務所経費', 2000, 0, 0),"
            " ('2019-09-01', 8, 3001, 2, '手直し', -3000, -300, 0),"
            " ('2019-09-01', 8, 3001, 0, '科目なし', 1, 1, 0)"));
    }
    // The three layouts write to the same SIWAKE.TXT, so a test has to check the file before it
    // runs the next layout.
    void runPackage(int package)
    {
        EXPECT_EQ(runLayout(package, QStringLiteral("2019/09")), RunEnd::Written);
        EXPECT_TRUE(boxes.empty()) << texts().join(u'\n').toStdString();
    }
};

TEST_F(PackageJournalFile, EachLayoutByteForByte)
{
    // Layout 1 gives vendor and project ten characters together, the vendor at most five of them.
    // 山田建材工業所 is cut to 山田建材工 and leaves five for 本町ビル新, while 青木屋 takes three and leaves seven.
    // The text is cut to ten as well. Record numbers begin at 5000.
    runPackage(1);
    expectFile(
        QStringLiteral("SIWAKE.TXT"),
        {
            QStringLiteral(
                "\"5000\",\"2019\",\"9\",\"30\",\"1\",\"1\",\"10\",\"501\",\"0\",\"0\",\"601\",\"111\",\"0\","
                "\"0\",\"0\",\"1000\",\"100\",\"1100\",\"0\",\"0\",\"山田建材工本町ビル新\",\"ｺﾝｸﾘｰﾄ\"A\"打\",\"\""),
            QStringLiteral(
                "\"5001\",\"2019\",\"9\",\"30\",\"1\",\"3\",\"10\",\"502\",\"0\",\"0\",\"602\",\"222\",\"0\","
                "\"0\",\"0\",\"2000\",\"0\",\"2000\",\"0\",\"0\",\"山田建材工本社経費\",\"事務所経費\",\"\""),
            QStringLiteral(
                "\"5002\",\"2019\",\"9\",\"30\",\"1\",\"3\",\"10\",\"501\",\"0\",\"0\",\"601\",\"111\",\"0\","
                "\"0\",\"0\",\"500\",\"50\",\"550\",\"0\",\"0\",\"青木屋駅前改修\",\"足場\",\"\""),
            QStringLiteral(
                "\"5003\",\"2019\",\"9\",\"30\",\"1\",\"1\",\"10\",\"502\",\"0\",\"0\",\"602\",\"111\",\"0\","
                "\"0\",\"0\",\"-3000\",\"-300\",\"-3300\",\"0\",\"0\",\"青木屋本町ビル新築工\",\"手直し\",\"\""),
        });

    // Layout 2 writes the text and the project name in full, joined by a blank. Its rate field
    // holds 10 for the lines taxed at the new rate, and 0 both for the untaxed line and for the
    // one without tax.
    runPackage(2);
    expectFile(
        QStringLiteral("SIWAKE.TXT"),
        {
            QStringLiteral("5000,1,\"20190930\",501,0,0,601,0,0,10,1000,100,111,0,0,,0,3,0,1100,0,"
                           "\"ｺﾝｸﾘｰﾄ\"A\"打設 本町ビル新築工事\""),
            QStringLiteral(
                "5001,1,\"20190930\",502,0,0,602,0,3,0,2000,0,222,0,0,,0,3,0,2000,0,\"事務所経費 本社経費\""),
            QStringLiteral("5002,1,\"20190930\",501,0,0,601,0,3,0,500,50,111,0,0,,0,3,0,550,0,\"足場 駅前改修\""),
            QStringLiteral("5003,1,\"20190930\",502,0,0,602,0,0,10,-3000,-300,111,0,0,,0,3,0,-3300,0,"
                           "\"手直し 本町ビル新築工事\""),
        });

    // Layout 3 splits amount and tax into entries of their own, each with its own number. Four
    // lines give 2 + 1 + 2 + 2 = 7 entries, since the tax of 0 makes none.
    runPackage(3);
    // The amount stands on both sides, so %2 is used twice. The two sides come in as ready-made
    // groups of fields, which lets the last entries swap them simply by changing the arguments.
    auto entry = [](const char* n, const char* amount, const char* first, const char* second, const char* text) {
        return QStringLiteral("2019,09,30,%1,%2,%3,0,0,,0,,%4,0,0,,0,,%2,\"%5\",0,0,0,0")
            .arg(QString::fromUtf8(n), QString::fromUtf8(amount), QString::fromUtf8(first), QString::fromUtf8(second),
                 QString::fromUtf8(text));
    };
    const char* concrete = "ｺﾝｸﾘｰﾄ\"A\"打設 本町ビル新築工事";
    expectFile(QStringLiteral("SIWAKE.TXT"),
               {
                   entry("5000", "1000", "501,,0,0", "111,,0,0", concrete),
                   entry("5001", "100", "333,,601,10", "111,,0,0", concrete),
                   entry("5002", "2000", "502,,0,0", "222,,0,0", "事務所経費 本社経費"),
                   // Untaxed with a tax: its entry all the same, at rate 0.
                   entry("5003", "500", "501,,0,0", "111,,0,0", "足場 駅前改修"),
                   entry("5004", "50", "333,,601,0", "111,,0,0", "足場 駅前改修"),
                   // Negative: the sides swap.
                   entry("5005", "3000", "111,,0,0", "502,,602,0", "手直し 本町ビル新築工事"),
                   entry("5006", "300", "111,,0,0", "333,,602,10", "手直し 本町ビル新築工事"),
               });
}

// The statements of one export read one moment of the file: another
// computer's save the moment any read of the moment begins after the
// account names were read (its first) shows in none of the file (it waits,
// or lands wholly after), and the next run's file shows all of it.
class OneMomentOfTheFile : public JournalTest {
protected:
    // One row in each table is enough: whichever table is read too late, its new value appears in
    // the file's only record.
    void SetUp() override
    {
        JournalTest::SetUp();
        exec(QStringLiteral("INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM) VALUES (1, '材料費');"
                            "INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (5, '山田');"
                            "INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, BUCD) VALUES (2024001, 2024, '本町', 1);"
                            "INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, NAIYO, KINGAKU, Tax, KAZEI) VALUES"
                            " ('2024-05-01', 5, 2024001, 1, '足場', 1000, 0, 0)"));
    }
};

TEST_F(OneMomentOfTheFile, ASaveAsAnyReadAfterTheNamesBeginsShowsInNoneOfTheFile)
{
    // Each case gives the number of reads that follow the account names, so the loop below can
    // place the save before each of them in turn. The expected text holds changes from the tables
    // that file shows, side by side in one record.
    const struct {
        const char* file;
        std::function<RunEnd()> run;
        int after;  // the moment's reads after the names: the projects, the vendors, the lines
        const char* shown;
    } cases[] = {
        {"ZAIM_S.TXT", [this] { return run<KJD0001>(2024, QStringLiteral("2024/05")); }, 2,
         "\"改名\",\"\",\"\",\"対象外\",\"4,300\""},
        {"ZAIM_M.TXT", [this] { return run<KJD0002>(2024, QStringLiteral("2024/05")); }, 1,
         "\"改名商会\",\"2024001.00\",\"01\",\"改名\",\"工事未払金\",\"本町:足場\",4300,"},
        {"ZAIM_F.TXT", [this] { return run<KJD0003>(0, QStringLiteral("2024/05")); }, 1,
         "\"改名商会\",\"2024001.00\",\"01\",\"改名\",\"工事未払金\",\"本町:足場\",4300,"},
        {"ZAIM_Z.CSV", [this] { return run<KJD0004>(2024, QString()); }, 3,
         "\"改名\",\"0005\",\"改名商会\",\"\",\"20240501\",4300,"},
    };
    const QString database = folder.databasePath();
    const QString save = QStringLiteral("UPDATE ZAIM_MST SET ZAIMNM = '改名'; UPDATE GYOS_MST SET GYOSNM = '改名商会';"
                                        "UPDATE SEIK_HYO SET KINGAKU = 4300");
    // This must be the program's own statement, letter for letter, since the trace is compared
    // with it. If the two differ, the count never starts and the check for one event fails instead
    // of passing unnoticed.
    const QByteArrayView namesSql = "SELECT ZAIMCD, ZAIMNM FROM ZAIM_MST";
    for (const auto& c : cases)
        for (int at = 1; at <= c.after; ++at) {
            SCOPED_TRACE(QStringLiteral("%1, as read %2 after the names begins").arg(c.file).arg(at).toStdString());
            // Puts back the values the previous round's save changed, so that every round starts
            // from the same file and the new values cannot be left over from before.
            exec(QStringLiteral("UPDATE ZAIM_MST SET ZAIMNM = '材料費'; UPDATE GYOS_MST SET GYOSNM = '山田';"
                                "UPDATE SEIK_HYO SET KINGAKU = 1000"));
            ASSERT_EQ(c.run(), RunEnd::Written);
            const QString name = QString::fromLatin1(c.file);
            const QByteArray before = bytes(name);
            QStringList events;
            {
                // A connection opened after this is traced.
                ASSERT_TRUE(db::Workspace::Default().ReleaseFile(database));
                // -1 means that the names have not been read yet, so reads before them are not
                // counted.
                int begun = -1;  // reads begun after the names
                // The names' statement sets the count to 0 and each later SELECT adds one; other
                // statements are passed over. With at = 2, the first read after the names raises
                // it to 1 and the second to 2, and that is when the save is tried. Later reads go
                // past the number, so there is one attempt.
                const StatementStarts starts([&](QByteArrayView sql) {
                    if (sql == namesSql)
                        begun = 0;
                    else if (begun >= 0 && sql.startsWith("SELECT") && ++begun == at)
                        events << (testing_support::saveGoesIn(database, save) ? QStringLiteral("saved")
                                                                               : QStringLiteral("waits"));
                });
                EXPECT_EQ(c.run(), RunEnd::Written);
                // Releasing the file again while the trace object still exists keeps the traced
                // connection from being used by the runs after the block.
                ASSERT_TRUE(db::Workspace::Default().ReleaseFile(database));
            }
            // An empty list would mean that the run has fewer reads than the case says, so nothing
            // was tested in this round.
            ASSERT_EQ(events.size(), 1) << "no such read";
            // Both outcomes must leave the file as it was: a save that went in was too late for
            // this run's view, and one that had to wait has not happened yet.
            EXPECT_EQ(bytes(name), before) << cp932::decode(bytes(name)).toStdString();
            // A save that waited goes in now.
            if (events[0] == u"waits")
                ASSERT_TRUE(testing_support::saveGoesIn(database, save));
            ASSERT_EQ(c.run(), RunEnd::Written);
            const QString after = cp932::decode(bytes(name));
            EXPECT_TRUE(after.contains(QString::fromUtf8(c.shown))) << after.toStdString();
            // ZAIM_Z.CSV brings a completion box with every run, so the recorder is cleared before
            // the next round.
            boxes.clear();
        }
}

// Dates another tool stored with blanks around them: each line falls in
// its month's files, and in no other month's, and ZAIM_Z.CSV writes its day.
// A project completed in the month with its completion month so stored
// sends its earlier lines to the month's transfer.
class BlankLedDates : public PackageTest {
protected:
    void SetUp() override
    {
        JournalTest::SetUp();
        packageConstants();
        exec(QStringLiteral("INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM, KCode, HCode) VALUES (1, '材料費', 501, 601);"
                            "INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (5, '山田');"
                            "INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, KANSEIYM, BUCD) VALUES"
                            " (2019001, 2019, '本町', ' 2020-02-01 ', 1), (2019002, 2019, '駅前', NULL, 1);"
                            "INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, NAIYO, KINGAKU, Tax, KAZEI) VALUES"
                            " (' 2020-02-11', 5, 2019002, 1, '空白付き', 7777, 0, 0),"
                            " ('2020-02-29', 5, 2019002, 1, '月末', 100, 0, 0),"
                            " (' 2020-03-01', 5, 2019002, 1, '翌月', 90000, 0, 0),"
                            " ('  2020-01-31 ', 5, 2019002, 1, '前月', 50000, 0, 0),"
                            " (' 2020-01-15', 5, 2019001, 1, '完成前', 300, 0, 0),"
                            " ('2020-02-05', 5, 2019001, 1, '完成月', 20, 0, 0)"));
    }
};

// In the summary the 300 of January moves to the transfer and the 20 stays with completed work.
// The open project gives 7777 + 100 = 7,877, while its 90000 of March and 50000 of January stay
// out.
TEST_F(BlankLedDates, EachLineFallsInItsMonthsFiles)
{
    const auto summary = [](int n, const char* total, const char* text) {
        return QStringLiteral("\"0000\",\"%1\",\"20200229\",\"材料費\",\"\",\"\",\"対象外\",\"%2\",\"工事未払金\","
                              "\"\",\"\",\"対象外\",\"%2\",\"2020/02%3\"")
            .arg(QString::number(n).rightJustified(6, u'0'), QString::fromUtf8(total), QString::fromUtf8(text));
    };
    EXPECT_EQ(run<KJD0001>(2019, QStringLiteral("2020/02")), RunEnd::Written);
    expectFile(QStringLiteral("ZAIM_S.TXT"), {summary(1, "300", "月完成工事前月迄払振替"),
                                              summary(2, "20", "月完成工事払"), summary(3, "7,877", "月未完成工事払")});

    // The month's lines in every other file: each named by its text and amount.
    const std::function<RunEnd()> runs[] = {
        [this] { return run<KJD0002>(2019, QStringLiteral("2020/02")); },
        [this] { return run<KJD0003>(0, QStringLiteral("2020/02")); },
        [this] { return runLayout(2, QStringLiteral("2020/02")); },
    };
    // The two arrays go together by index: each run writes the file at the same place here. The
    // fragments include the commas around an amount so that 20 or 100 cannot match inside a longer
    // number.
    const struct {
        const char* file;
        QStringList lines;
    } files[] = {
        {"ZAIM_M.TXT", {"完成月\",20,", "空白付き\",7777,", "月末\",100,"}},
        {"ZAIM_F.TXT", {"完成月\",20,", "空白付き\",7777,", "月末\",100,"}},
        {"SIWAKE.TXT", {",20,0,", ",7777,0,", ",100,0,"}},
    };
    for (size_t i = 0; i < std::size(files); ++i) {
        SCOPED_TRACE(files[i].file);
        EXPECT_EQ(runs[i](), RunEnd::Written);
        QStringList lines = cp932::decode(bytes(QString::fromLatin1(files[i].file))).split(u"\r\n"_qs);
        lines.removeLast();
        // The exact count excludes lines of a neighbouring month, and the search after it asks for
        // each fragment in exactly one record, so a repeated line cannot stand in for a missing
        // one.
        ASSERT_EQ(lines.size(), files[i].lines.size()) << lines.join(u'\n').toStdString();
        for (const QString& shown : files[i].lines)
            EXPECT_EQ(lines.filter(shown).size(), 1) << shown.toStdString() << " in\n"
                                                     << lines.join(u'\n').toStdString();
    }

    // The year's file: every line, dated its day, in the order of the days.
    EXPECT_EQ(run<KJD0004>(2019, QString()), RunEnd::Written);
    const QString year = cp932::decode(bytes(QStringLiteral("ZAIM_Z.CSV")));
    // Each record must begin further on than the one before, which checks presence and order
    // together. As raw text, '  2020-01-31 ' would stand before ' 2020-01-15' because of its
    // second blank; the file has them by day, so leading blanks do not decide the order.
    qsizetype before = -1;
    for (const char* dated : {"\"20200115\",300,", "\"20200131\",50000,", "\"20200205\",20,", "\"20200211\",7777,",
                              "\"20200229\",100,", "\"20200301\",90000,"}) {
        const qsizetype at = year.indexOf(QString::fromUtf8(dated));
        EXPECT_TRUE(at >= 0) << dated << " in\n" << year.toStdString();
        EXPECT_GT(at, before) << dated << " in\n" << year.toStdString();
        before = at;
    }
    EXPECT_EQ(year.count(u"\r\n"_qs), 1 + 6);
    // The one box is the completion box of the yearly file. The runs before it must have shown
    // none.
    EXPECT_TRUE(boxes.boxes().size() == 1) << texts().join(u'\n').toStdString();
}

// Texts another tool stored, read back from every file for the accounting
// packages.
class StoredTextsTest : public PackageTest {
protected:
    void SetUp() override
    {
        JournalTest::SetUp();
        packageConstants();
    }
    // The file's records: each ends in CR LF and holds no other break or tab.
    QStringList records(const QString& name) const
    {
        const QString text = cp932::decode(bytes(name));
        EXPECT_TRUE(text.endsWith(u"\r\n"_qs)) << name.toStdString();
        QStringList lines = text.split(u"\r\n"_qs);
        lines.removeLast();
        for (const QString& l : lines)
            EXPECT_FALSE(l.contains(u'\r') || l.contains(u'\n') || l.contains(u'\t'))
                << name.toStdString() << ": " << l.toStdString();
        return lines;
    }
    // SIWAKE.TXT's records in the package's layout.
    QStringList packageRecords(int package)
    {
        EXPECT_EQ(runLayout(package, QStringLiteral("2019/09")), RunEnd::Written);
        return records(QStringLiteral("SIWAKE.TXT"));
    }
};

// Another tool's line break or tab inside a stored name or text: every
// file for the accounting packages keeps one record a line, the break one
// blank in its place, and a field cut to a number of characters still
// holds that number of them.
class BreaksInStoredTexts : public StoredTextsTest {
protected:
    void SetUp() override
    {
        StoredTextsTest::SetUp();
        exec(QStringLiteral(
            "INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM, KCode, HCode) VALUES (1, '材料' || char(13, 10) || '費', 501, 601);"
            "INSERT INTO GYOS_MST (GYOSCD, GYOSNM, ADDRESS) VALUES"
            " (5, '山田' || char(13, 10) || '建材工業所', '東京都' || char(13) || '港区');"
            "INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, BUCD) VALUES"
            " (3001, 2019, '本町' || char(10) || 'ビル新築工事第二期分', 89);"
            "INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, NAIYO, KINGAKU, Tax, KAZEI) VALUES"
            " ('2019-09-01', 5, 3001, 1, 'ｺﾝｸﾘｰﾄ' || char(13, 10) || '打設' || char(9) || '2回', 1000, 100, 0)"));
    }
};

TEST_F(BreaksInStoredTexts, EveryJournalLayoutKeepsOneRecordALine)
{
    const QString vendor = u"山田 建材工業所"_qs;
    const QString project = u"本町 ビル新築工事第二期分"_qs;
    const QString text = u"ｺﾝｸﾘｰﾄ 打設 2回"_qs;

    EXPECT_EQ(run<KJD0001>(2019, QStringLiteral("2019/09")), RunEnd::Written);
    QStringList lines = records(QStringLiteral("ZAIM_S.TXT"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(u"\"0000\",\"000001\",\"20190930\",\"材料 費\","_qs)) << lines[0].toStdString();

    // One vendor and one line give the number 000001 in both files, as line number in ZAIM_M.TXT
    // and as voucher number in ZAIM_F.TXT, so the same expected record serves for both.
    const QString detail = u"\"0005\",\"%1\",\"0003001.00\",\"01\",\"材料 費\",\"工事未払金\",\"%2:%3\",1000,"
                           "\"100\",0"_qs.arg(vendor, project, text);
    EXPECT_EQ(run<KJD0002>(2019, QStringLiteral("2019/09")), RunEnd::Written);
    EXPECT_EQ(records(QStringLiteral("ZAIM_M.TXT")), QStringList{u"\"000001\",\"20190930\","_qs + detail});
    EXPECT_EQ(run<KJD0003>(0, QStringLiteral("2019/09")), RunEnd::Written);
    EXPECT_EQ(records(QStringLiteral("ZAIM_F.TXT")), QStringList{u"\"000001\",\"20190930\","_qs + detail});

    EXPECT_EQ(run<KJD0004>(2019, QString()), RunEnd::Written);
    lines = records(QStringLiteral("ZAIM_Z.CSV"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], u"\"000001\",\"01\",\"材料 費\",\"0005\",\"%1\",\"東京都 港区\",\"20190901\",1000,100,"
                        "1100,0,0,\"0003001.00\",\"%2\",\"%3\""_qs.arg(vendor, project, text));
    boxes.clear();

    // Layout 1 cuts the vendor to 5 characters, the project to the rest
    // of 10 and the text to 10: each cut field holds them all, a CR LF
    // before the cut counted as its one blank.
    lines = packageRecords(1);
    ASSERT_EQ(lines.size(), 1);
    // 山田, a blank and 建材 make five characters, as do 本町, a blank and ビル. The text keeps ten, of
    // which the last is the blank that replaced the tab. Were the cut made before the replacement,
    // the CR LF would take two places and 材 would be lost.
    EXPECT_TRUE(lines[0].endsWith(u",\"山田 建材本町 ビル\",\"ｺﾝｸﾘｰﾄ 打設 \",\"\""_qs)) << lines[0].toStdString();
    lines = packageRecords(2);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(u",\"%1 %2\""_qs.arg(text, project))) << lines[0].toStdString();
    // Layout 3: the remark cut to 24 characters, on the amount's entry and the tax's.
    lines = packageRecords(3);
    ASSERT_EQ(lines.size(), 2);
    // The text has 12 characters and the joining blank makes 13, which leaves 11 for the project:
    // it ends at 第二 and 期分 falls away.
    const QString remark24 = u"ｺﾝｸﾘｰﾄ 打設 2回 本町 ビル新築工事第二"_qs;
    ASSERT_EQ(remark24.size(), 24);
    for (const QString& l : lines)
        EXPECT_TRUE(l.contains(u",\"%1\",0,0,0,0"_qs.arg(remark24)) && l.endsWith(u",0,0,0,0"_qs)) << l.toStdString();
}

// Names and a text another tool stored in code page 932's own bytes (材料,
// 建築, 本町, 足場, no UTF-8): every file for the accounting packages holds
// the texts they spell, never "?".
TEST_F(StoredTextsTest, TextsInCodePage932sOwnBytesGoIntoEveryJournalLayoutAsTheirText)
{
    ASSERT_EQ(
        testing_support::rawExecute(
            folder.databasePath(),
            "INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM, KCode, HCode) VALUES (1, CAST(X'8DDE97BF' AS TEXT), 501, 601);"
            "INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (5, CAST(X'8C9A927A' AS TEXT));"
            "INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, BUCD) VALUES (3001, 2019, CAST(X'967B92AC' AS TEXT), 89);"
            "INSERT INTO SEIK_HYO (YMD, GYOSCD, KOJICD, ZAIMCD, NAIYO, KINGAKU, Tax, KAZEI) VALUES"
            " ('2019-09-01', 5, 3001, 1, CAST(X'91AB8FEA' AS TEXT), 1000, 100, 0)"),
        QString());
    EXPECT_EQ(run<KJD0001>(2019, QStringLiteral("2019/09")), RunEnd::Written);
    QStringList lines = records(QStringLiteral("ZAIM_S.TXT"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(u"\"0000\",\"000001\",\"20190930\",\"材料\","_qs)) << lines[0].toStdString();

    const QString detail = u"\"000001\",\"20190930\",\"0005\",\"建築\",\"0003001.00\",\"01\",\"材料\",\"工事未払金\","
                           "\"本町:足場\",1000,\"100\",0"_qs;
    EXPECT_EQ(run<KJD0002>(2019, QStringLiteral("2019/09")), RunEnd::Written);
    EXPECT_EQ(records(QStringLiteral("ZAIM_M.TXT")), QStringList{detail});
    EXPECT_EQ(run<KJD0003>(0, QStringLiteral("2019/09")), RunEnd::Written);
    EXPECT_EQ(records(QStringLiteral("ZAIM_F.TXT")), QStringList{detail});
    EXPECT_EQ(run<KJD0004>(2019, QString()), RunEnd::Written);
    // value(1) gives an empty string when the record is missing, so a short file fails the
    // comparison and does not end the test program.
    EXPECT_EQ(records(QStringLiteral("ZAIM_Z.CSV")).value(1),
              u"\"000001\",\"01\",\"材料\",\"0005\",\"建築\",\"\",\"20190901\",1000,100,1100,0,0,\"0003001.00\","
              "\"本町\",\"足場\""_qs);
    // Removes the completion box of the yearly file, so that the last check speaks for the three
    // package runs alone.
    boxes.clear();

    lines = packageRecords(1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(u",\"建築本町\",\"足場\",\"\""_qs)) << lines[0].toStdString();
    lines = packageRecords(2);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(u",\"足場 本町\""_qs)) << lines[0].toStdString();
    lines = packageRecords(3);
    // The tax of 100 makes a second entry in layout 3, and both entries must carry the remark in
    // readable form.
    ASSERT_EQ(lines.size(), 2);
    for (const QString& l : lines)
        EXPECT_TRUE(l.contains(u",\"足場 本町\",0,0,0,0"_qs)) << l.toStdString();
    EXPECT_TRUE(boxes.empty()) << texts().join(u'\n').toStdString();
}

}  // namespace
