// Another computer saves while a long report is previewed, printed or
// written to a PDF: once the report has read what it draws, the read it
// held for its lookups is given up, so the save goes in without waiting for
// any lock, at the end of the body, during the print job and around the PDF.
#include "reports/analysis/project_payment_ledger.h"
#include "reports/analysis/purchase_book.h"

#include "reports/analysis/range_fixture.h"
#include "support/child.h"

#include <functional>

using namespace reports::analysis;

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

}  // namespace
