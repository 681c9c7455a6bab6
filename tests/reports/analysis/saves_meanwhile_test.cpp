// Another computer saves while a long report is previewed, printed or
// written to a PDF: once the report has read what it draws, the read it
// held for its lookups is given up, so the save goes in without waiting for
// any lock, at the end of the body, during the print job and around the PDF.
#include "platform/db/batches.h"
#include "reports/analysis/project_payment_ledger.h"
#include "reports/analysis/purchase_book.h"
#include "reports/ledgers/project_ledger.h"

#include "reports/analysis/range_fixture.h"
#include "support/child.h"

#include <functional>
#include <map>

using namespace reports::analysis;
using testing_support::pageRows;

namespace {

const QDateTime kDrawn(QDate(2005, 6, 3), QTime(9, 5, 7));

class SavesWhileReporting : public analysis_test::RangeReportTest {
protected:
    void SetUp() override
    {
        RangeReportTest::SetUp();
        sql(u"INSERT INTO GYOS_MST (GYOSCD, GYOSNM) VALUES (1, '相沢'), (2, '二工')"_qs);
        sql(u"INSERT INTO BUME_MST (BUCD, BUNM) VALUES (1, '建築')"_qs);
        sql(u"INSERT INTO ZDAI_MST (DAICD, DAINM) VALUES (1, '材料費')"_qs);
        sql(u"INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM, DAICD) VALUES (10, '材料', 1)"_qs);
        sql(u"INSERT INTO KOJI_MST (KOJICD, NENDO, BUCD, KOJINM) VALUES (101, 2005, 1, '一号'), (102, 2005, 1, '二号')"_qs);
        // Pages enough that the body begins several, each with its lookups.
        sql(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120)"
            " INSERT INTO SEIK_HYO (KOJICD, YMD, GYOSCD, HARAIBI, GYONO, NAIYO, ZAIMCD, KINGAKU, Tax)"
            " SELECT 101 + i % 2, '2005-04-01', 1 + i % 2, 10, i, '明細' || i, 10, 1000 * i, 100 * i FROM n"_qs);
    }
    void TearDown() override
    {
        print::setPrintHandler({});
        RangeReportTest::TearDown();
    }
    // Another computer renames vendor 1, its save waiting for no lock.
    bool anotherSaves(const QString& name)
    {
        return testing_support::saveGoesIn(data.databasePath(),
                                           u"UPDATE GYOS_MST SET GYOSNM = '%1' WHERE GYOSCD = 1"_qs.arg(name));
    }
    QString storedName() { return query(u"SELECT GYOSNM FROM GYOS_MST WHERE GYOSCD = 1"_qs).value(0).value(0); }

    using Writer = std::function<bool(print::PageDocument&)>;
    static std::vector<std::pair<const char*, Writer>> reports()
    {
        const RangeRequest april{QDate(2005, 4, 1), QDate(2005, 4, 1), std::nullopt};
        return {{"工事別支払明細台帳",
                 [=](print::PageDocument& vp) { return writeProjectLedger(vp, april, nullptr, kDrawn); }},
                {"仕入帳", [=](print::PageDocument& vp) { return writePurchaseBook(vp, april, nullptr, kDrawn); }}};
    }
};

// invariant L5
TEST_F(SavesWhileReporting, OnceTheBodyHasEndedTheSaveGoesInBeforeThePreviewShows)
{
    for (const auto& [caption, write] : reports()) {
        SCOPED_TRACE(caption);
        ASSERT_TRUE(write(vp));
        ASSERT_GT(vp.PageCount(), 2);
        vp.EndDoc();
        // No turn of the event loop in between: the preview's window is not up yet.
        EXPECT_TRUE(anotherSaves(QString::fromUtf8(caption)));
        EXPECT_EQ(storedName(), QString::fromUtf8(caption));
    }
}

TEST_F(SavesWhileReporting, DuringThePrintJobAndWhileItsPdfIsWrittenTheSaveGoesIn)
{
    const QString pdf = folder() + u"job.pdf"_qs;
    for (const auto& [caption, write] : reports()) {
        SCOPED_TRACE(caption);
        QStringList went;
        print::setPrintHandler([&](const print::PageDocument& doc) {
            went << (anotherSaves(u"印刷中"_qs) ? u"job"_qs : u"refused"_qs);
            const bool written = doc.writePdf(pdf);
            went << (anotherSaves(QString::fromUtf8(caption)) ? u"pdf"_qs : u"refused"_qs);
            return written;
        });
        vp.setPreview(false);
        ASSERT_TRUE(write(vp));
        EXPECT_TRUE(vp.EndDoc());
        EXPECT_EQ(went, (QStringList{u"job"_qs, u"pdf"_qs}));
        EXPECT_EQ(storedName(), QString::fromUtf8(caption));
        EXPECT_TRUE(QFile::exists(pdf));
        QFile::remove(pdf);
    }
}

TEST_F(SavesWhileReporting, AReportStillReadingAtAPageKeepsItsReadOnlyForAMoment)
{
    // The read a run of lookups holds stays across pages drawn at once
    // (the lookups pay the file's locking once), and a new page past the
    // read's age lets it go: the other computer's save then goes in although
    // the body has not ended.
    vp.StartDoc();
    EXPECT_EQ(query(u"SELECT count(*) FROM SEIK_HYO"_qs).value(0).value(0), u"120"_qs);
    {
        db::Database database = db::Database::Open(data.databasePath());
        db::Recordset rs(database, u"SELECT GYOSNM FROM GYOS_MST WHERE GYOSCD = 2"_qs, db::ReadOnly);
        ASSERT_FALSE(rs.Eof());
    }
    EXPECT_FALSE(anotherSaves(u"読み取り中"_qs));
    db::Workspace::Default().AgeSnapshots();
    vp.NewPage();
    EXPECT_TRUE(anotherSaves(u"改ページ"_qs));
    EXPECT_EQ(storedName(), u"改ページ"_qs);
    vp.KillDoc();
}

// A long read in batches: another computer's save goes in between two of
// them, while the report is still reading. Held there by the hook, not by
// the machine's speed.
class SavesBetweenBatches : public analysis_test::RangeReportTest {
protected:
    static constexpr int kLines = 2400, kCodes = 30;

    void SetUp() override
    {
        RangeReportTest::SetUp();
        sql(u"INSERT INTO ZDAI_MST (DAICD, DAINM) VALUES (1, '材料費')"_qs);
        sql(u"INSERT INTO ZAIM_MST (ZAIMCD, ZAIMNM, DAICD) VALUES (10, '材料', 1)"_qs);
        sql(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
            " INSERT INTO GYOS_MST (GYOSCD, GYOSNM, GYOSNAME) SELECT i, '業者' || i, '業者' || i FROM n"_qs.arg(
                kCodes));
        sql(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
            " INSERT INTO KOJI_MST (KOJICD, NENDO, BUCD, KOJINM) SELECT 200 + i, 2005, 1, '工事' || i FROM n"_qs.arg(
                kCodes));
        // Projects and vendors apart: each line's vendor is not its project's.
        sql(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
            " INSERT INTO SEIK_HYO (KOJICD, YMD, GYOSCD, HARAIBI, GYONO, NAIYO, ZAIMCD, Suryo, TANI, TANKA, KINGAKU,"
            " Tax, KAZEI) SELECT 201 + i % %2, '2005-04-01', 1 + (i * 7) % %2, 10, i, '明細' || i, 10, 1, '個',"
            " 100 + i, 100 + i, 10, 0 FROM n"_qs.arg(kLines)
                .arg(kCodes));
    }
    void TearDown() override
    {
        db::setBatchHook({});
        RangeReportTest::TearDown();
    }
    // At the first end of a batch, another computer's save, waiting for no
    // lock: `sql`. What happened, in order, in `events`.
    void saveAtTheFirstBatch(const QString& sql)
    {
        db::setBatchHook([this, sql] {
            ++batches;
            if (batches == 1)
                events << (testing_support::saveGoesIn(data.databasePath(), sql) ? u"saved"_qs : u"refused"_qs);
        });
    }
    static double number(const QString& cell) { return QString(cell).remove(u',').toDouble(); }
    // Each group's total row (its label first, its amount `fromEnd` cells
    // from the row's end) against the amounts of the lines drawn above it
    // (at `lineFromEnd`); the lines counted into `lines`.
    void totalsEqualTheLines(const QString& lastHead, const QString& label, int lineFromEnd, int totalFromEnd,
                             int& lines, int& groups)
    {
        double sum = 0;
        for (int page = 0; page < vp.PageCount(); ++page)
            for (const QString& row : body(page, lastHead)) {
                const QStringList cells = row.split(u'|');
                if (row.startsWith(label)) {
                    EXPECT_EQ(number(cells[cells.size() - totalFromEnd]), sum) << row.toStdString();
                    sum = 0;
                    ++groups;
                } else if (!row.startsWith(u'*')) {
                    sum += number(cells[cells.size() - lineFromEnd]);
                    ++lines;
                }
            }
        EXPECT_EQ(sum, 0);
    }
    // A report of April's lines, `sql` saved at its first batch's end: the
    // save goes in before the report ends, every group (kCodes of them)
    // totals the lines drawn under it, the moved line is drawn in neither
    // group and the changed amount as saved.
    void expectASaveBetweenBatches(
        const QString& sql, bool (*write)(print::PageDocument&, const RangeRequest&, DataFile*, const QDateTime&),
        const QString& lastHead, const QString& label, int lineFromEnd, int totalFromEnd)
    {
        saveAtTheFirstBatch(sql);
        const RangeRequest april{QDate(2005, 4, 1), QDate(2005, 4, 1), std::nullopt};
        ASSERT_TRUE(write(vp, april, nullptr, kDrawn));
        events << u"ended"_qs;
        vp.EndDoc();
        EXPECT_EQ(events, (QStringList{u"saved"_qs, u"ended"_qs}));
        EXPECT_GT(batches, 2);
        int lines = 0, groups = 0;
        totalsEqualTheLines(lastHead, label, lineFromEnd, totalFromEnd, lines, groups);
        EXPECT_EQ(groups, kCodes);
        EXPECT_EQ(lines, kLines - 1);
        bool changed = false;
        for (int page = 0; page < vp.PageCount(); ++page)
            changed = changed || pageRows(vp, page).join(u'\n').contains(u"7,000,000"_qs);
        EXPECT_TRUE(changed);
    }

    int batches = 0;
    QStringList events;
};

// invariant L6
TEST_F(SavesBetweenBatches, APaymentLedgerStillReadingLetsASaveInItsTotalsThoseOfItsLines)
{
    // Another computer moves a line of the last project, not read yet, to
    // the first, read already, and changes an amount of the one before the
    // last: the moved line is in neither, the amount drawn as saved.
    expectASaveBetweenBatches(u"UPDATE SEIK_HYO SET KOJICD = 201 WHERE rowid = (SELECT min(rowid) FROM SEIK_HYO"
                              " WHERE KOJICD = 230); UPDATE SEIK_HYO SET KINGAKU = 7000000 WHERE rowid ="
                              " (SELECT min(rowid) FROM SEIK_HYO WHERE KOJICD = 229)"_qs,
                              writeProjectLedger, u"総合計"_qs, u"*** 合  計 ***"_qs, 1, 1);
}

TEST_F(SavesBetweenBatches, APurchaseBookStillReadingLetsASaveInItsTotalsThoseOfItsLines)
{
    // The same with vendors.
    expectASaveBetweenBatches(u"UPDATE SEIK_HYO SET GYOSCD = 1 WHERE rowid = (SELECT min(rowid) FROM SEIK_HYO"
                              " WHERE GYOSCD = 30); UPDATE SEIK_HYO SET KINGAKU = 7000000 WHERE rowid ="
                              " (SELECT min(rowid) FROM SEIK_HYO WHERE GYOSCD = 29)"_qs,
                              writePurchaseBook, u"課税区分"_qs, u"【計】"_qs, 3, 2);
}

TEST_F(SavesBetweenBatches, TheProjectRowsStillReadingLetASaveInEachRowItsOwnSums)
{
    // More projects than a batch holds, one invoice line each; the save adds
    // a line to the first project, read already, and to the last, not yet.
    sql(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500)"
        " INSERT INTO KOJI_MST (KOJICD, NENDO, BUCD, KOJINM) SELECT 10000 + i, 2024, 1, '工事' || i FROM n"_qs);
    sql(u"INSERT INTO SEIK_HYO (YMD, KOJICD, KINGAKU) SELECT '2024-05-01', KOJICD, KOJICD FROM KOJI_MST"
        " WHERE NENDO = 2024"_qs);
    saveAtTheFirstBatch(u"INSERT INTO SEIK_HYO (YMD, KOJICD, KINGAKU) VALUES ('2024-05-01', 10001, 7),"
                        " ('2024-05-01', 12500, 7)"_qs);
    const std::vector<reports::ProjectRow> rows = reports::readProjectRows({2024, QDate(2024, 5, 1)},
                                                                           reports::ProjectSelection::All,
                                                                           reports::ProjectOrder::WorkType);
    events << u"ended"_qs;
    EXPECT_EQ(events, (QStringList{u"saved"_qs, u"ended"_qs}));
    EXPECT_GT(batches, 2);
    ASSERT_EQ(rows.size(), 2500u);
    for (const reports::ProjectRow& r : rows)
        ASSERT_EQ(r.paid, r.code == 12500 ? r.code + 7 : r.code) << r.code;
}

}  // namespace
