// The data generator writes slips as the slip screens keep them: one slip
// and one payment header per month, vendor and pay day, lines numbered on.
#include "gendata.h"
#include "platform/db/db.h"
#include "support/fixture.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <thread>

namespace {

int count(db::Database& database, const char* sql)
{
    db::Recordset rs(database, QString::fromLatin1(sql), db::ReadOnly);
    return rs.value(0).toInt();
}

// A database generated into a folder of its own with the options given.
struct Generated {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("GEN.MDB"));
    QString error;
    bool ok;
    explicit Generated(const gendata::Options& o)
        : ok(dir.isValid() && gendata::generate(QStringLiteral(TAKUCHO_TEMPLATE_DB), path, o, &error))
    {}
};

gendata::Options small(int projects, int vendors, int lines, int firstYear, int years)
{
    gendata::Options o;
    o.projects = projects;
    o.vendors = vendors;
    o.customers = 5;
    o.lines = lines;
    o.firstYear = firstYear;
    o.years = years;
    return o;
}

TEST(GenData, OneSlipAndOneHeaderPerMonthVendorAndPayDay)
{
    // Few vendors and many lines a month: every vendor is drawn many times.
    const Generated g(small(40, 6, 6000, 2014, 1));
    ASSERT_TRUE(g.ok) << g.error.toStdString();
    db::Database database = db::Database::Open(g.path);
    EXPECT_EQ(count(database, "SELECT count(*) FROM SEIK_HYO"), 6000);
    EXPECT_EQ(count(database, "SELECT count(*) FROM (SELECT 1 FROM SEIK_HYO GROUP BY YMD, GYOSCD, HARAIBI, GYONO"
                              " HAVING count(*) > 1)"),
              0);
    // Line numbers run 1..n within each slip.
    EXPECT_EQ(count(database, "SELECT count(*) FROM (SELECT 1 FROM SEIK_HYO GROUP BY YMD, GYOSCD, HARAIBI"
                              " HAVING min(GYONO) <> 1 OR max(GYONO) <> count(*))"),
              0);
    EXPECT_EQ(count(database, "SELECT count(*) FROM SIHA_HYO"),
              count(database, "SELECT count(*) FROM (SELECT DISTINCT YMD, GYOSCD, HARAIBI FROM SEIK_HYO)"));
    EXPECT_EQ(count(database, "SELECT count(*) FROM (SELECT DISTINCT YMD, GYOSCD, HARAIBI FROM SEIK_HYO) s"
                              " WHERE NOT EXISTS (SELECT 1 FROM SIHA_HYO h WHERE h.YMD = s.YMD"
                              " AND h.GYOSCD = s.GYOSCD AND h.HARAIBI = s.HARAIBI)"),
              0);
}

TEST(GenData, EstimatesAreTheProjectsBudgetsAndOrdersAreTaxedForTheirDate)
{
    const Generated g(small(60, 10, 500, 2018, 3));
    ASSERT_TRUE(g.ok) << g.error.toStdString();
    db::Database database = db::Database::Open(g.path);
    EXPECT_GT(count(database, "SELECT count(DISTINCT KOJICD) FROM MITU_HYO"), 30);
    EXPECT_GT(count(database, "SELECT count(*) FROM CYUM_HYO"), 60);
    // One row a project and cost item, as the estimate screen keeps them.
    EXPECT_EQ(count(database,
                    "SELECT count(*) FROM (SELECT 1 FROM MITU_HYO GROUP BY KOJICD, MITUCD HAVING count(*) > 1)"),
              0);
    EXPECT_EQ(count(database,
                    "SELECT count(*) FROM KOJI_MST k WHERE EXISTS (SELECT 1 FROM MITU_HYO h WHERE h.KOJICD = k.KOJICD)"
                    " AND k.ZIKKOKIN <> (SELECT sum(ZIKKOKIN) FROM MITU_HYO h WHERE h.KOJICD = k.KOJICD)"),
              0);
    EXPECT_EQ(
        count(database, "SELECT count(*) FROM (SELECT 1 FROM CYUM_HYO GROUP BY KOJICD, GYONO HAVING count(*) > 1)"), 0);
    EXPECT_EQ(count(database,
                    "SELECT count(*) FROM CYUM_HYO c WHERE c.Tax <> CAST(c.KINGAKU *"
                    " (CASE WHEN c.YMD < '2019-10-01' THEN 8 ELSE 10 END) / 100 AS INTEGER)"
                    " OR NOT EXISTS (SELECT 1 FROM GYOS_MST g WHERE g.GYOSCD = c.GYOSCD)"
                    " OR NOT EXISTS (SELECT 1 FROM MITU_HYO h WHERE h.KOJICD = c.KOJICD AND h.MITUCD = c.MITUCD)"),
              0);
    EXPECT_GT(count(database, "SELECT count(*) FROM CYUM_HYO WHERE YMD < '2019-10-01'"), 0);
    EXPECT_GT(count(database, "SELECT count(*) FROM CYUM_HYO WHERE YMD >= '2019-10-01'"), 0);
}

TEST(GenData, ProjectsFormCompletionGroupsWithItemsOutsideTheBuildingWorks)
{
    const Generated g(small(60, 10, 500, 2018, 3));
    ASSERT_TRUE(g.ok) << g.error.toStdString();
    db::Database database = db::Database::Open(g.path);
    // One to four members, each carrying the code of the first, which carries its own.
    EXPECT_EQ(count(database, "SELECT count(*) FROM (SELECT 1 FROM KOJI_MST GROUP BY KANKOJICD"
                              " HAVING count(*) > 4 OR min(KOJICD) <> KANKOJICD)"),
              0);
    EXPECT_GT(count(database, "SELECT count(*) FROM (SELECT 1 FROM KOJI_MST GROUP BY KANKOJICD HAVING count(*) > 1)"),
              5);
    EXPECT_GT(count(database, "SELECT count(*) FROM (SELECT 1 FROM KOJI_MST GROUP BY KANKOJICD HAVING count(*) = 1)"),
              0);
    // Items of 5000 and above under groups both sheets list and groups only the first does, estimated and ordered.
    EXPECT_GT(count(database, "SELECT count(*) FROM MITU_MST WHERE MITUCD >= 5000 AND DAICD IN (6, 7, 8)"), 0);
    EXPECT_GT(count(database, "SELECT count(*) FROM MITU_MST WHERE MITUCD >= 5000 AND DAICD BETWEEN 60 AND 89"), 0);
    EXPECT_GT(count(database, "SELECT count(*) FROM MITU_MST WHERE MITUCD >= 5000 AND (DAICD = 59 OR DAICD = 90)"), 0);
    EXPECT_GT(count(database, "SELECT count(DISTINCT KOJICD) FROM MITU_HYO WHERE MITUCD >= 5000"), 3);
    EXPECT_GT(count(database, "SELECT count(*) FROM CYUM_HYO WHERE MITUCD >= 5000"), 0);
}

TEST(GenData, TheOfficeGivesEveryReportSomethingToDraw)
{
    const Generated g(small(60, 10, 3000, 2018, 3));
    ASSERT_TRUE(g.ok) << g.error.toStdString();
    db::Database database = db::Database::Open(g.path);
    // The counts of what was there before stay.
    EXPECT_EQ(count(database, "SELECT count(*) FROM SEIK_HYO"), 3000);
    EXPECT_EQ(count(database, "SELECT count(*) FROM KOJI_MST"), 60);
    EXPECT_EQ(count(database, "SELECT count(*) FROM GYOS_MST"), 10);
    // Expense accounts under their major account, in breakdown groups, with lines booked to them.
    EXPECT_GT(count(database, "SELECT count(*) FROM ZAIM_MST WHERE DAICD = 7 AND GCODE BETWEEN 1 AND 9"), 3);
    EXPECT_EQ(count(database, "SELECT count(*) FROM ZAIM_MST z WHERE NOT EXISTS"
                              " (SELECT 1 FROM ZDAI_MST d WHERE d.DAICD = z.DAICD)"),
              0);
    EXPECT_GT(count(database, "SELECT count(DISTINCT s.ZAIMCD) FROM SEIK_HYO s JOIN ZAIM_MST z ON z.ZAIMCD = s.ZAIMCD"
                              " WHERE z.DAICD = 7"),
              3);
    EXPECT_EQ(count(database, "SELECT count(*) FROM SEIK_HYO s WHERE NOT EXISTS"
                              " (SELECT 1 FROM ZAIM_MST z WHERE z.ZAIMCD = s.ZAIMCD)"),
              0);
    // Every major account 1 to 7 named and booked to; expense groups 1 to 9,
    // some of more than nine accounts.
    EXPECT_EQ(count(database, "SELECT count(DISTINCT DAICD) FROM ZDAI_MST WHERE DAICD BETWEEN 1 AND 7 AND DAINM <> ''"),
              7);
    EXPECT_EQ(count(database, "SELECT count(DISTINCT z.DAICD) FROM SEIK_HYO s JOIN ZAIM_MST z ON z.ZAIMCD = s.ZAIMCD"),
              7);
    EXPECT_EQ(count(database, "SELECT count(DISTINCT GCODE) FROM ZAIM_MST WHERE DAICD = 7 AND GCODE BETWEEN 1 AND 9"),
              9);
    EXPECT_GE(count(database, "SELECT count(*) FROM (SELECT GCODE FROM ZAIM_MST WHERE DAICD = 7 GROUP BY GCODE"
                              " HAVING count(*) > 9)"),
              2);
    // Every bill has its settlement date, months after the slip.
    EXPECT_GT(count(database, "SELECT count(*) FROM SIHA_HYO WHERE TEGATA > 0"), 0);
    EXPECT_EQ(
        count(database, "SELECT count(*) FROM SIHA_HYO WHERE TEGATA > 0 AND (KESSAIBI IS NULL OR KESSAIBI <= YMD)"), 0);
    // Sites and classes the projects and customers name are on file.
    EXPECT_EQ(count(database, "SELECT count(*) FROM KOJI_MST k WHERE NOT EXISTS"
                              " (SELECT 1 FROM BASY_MST b WHERE b.BASYOCD = k.BASYOCD)"
                              " OR NOT EXISTS (SELECT 1 FROM UKKB_MST u WHERE u.UKEKB = k.UKEKB)"
                              " OR NOT EXISTS (SELECT 1 FROM KKUB_MST c WHERE c.KEIKB = k.KEISKB)"),
              0);
    EXPECT_EQ(count(database, "SELECT count(*) FROM KKYA_MST c WHERE NOT EXISTS"
                              " (SELECT 1 FROM KBUN_MST b WHERE b.BUNCD = c.BUNCD)"),
              0);
    // Deposits taxed at the rate of their month.
    EXPECT_GT(count(database, "SELECT count(*) FROM NYUK_HYO WHERE YMD < '2019-10-01'"), 0);
    EXPECT_EQ(count(database, "SELECT count(*) FROM NYUK_HYO WHERE Tax <> CAST(KINGAKU *"
                              " (CASE WHEN YMD < '2019-10-01' THEN 8 ELSE 10 END) / 100 AS INTEGER)"),
              0);
}

TEST(GenData, AYearOfMoreThan999ProjectsGoesOnInBranchNumbersWithinTheCodesTheScreensTake)
{
    const Generated g(small(2 * 999 + 5, 4, 2000, 2014, 1));
    ASSERT_TRUE(g.ok) << g.error.toStdString();
    db::Database database = db::Database::Open(g.path);
    EXPECT_EQ(count(database, "SELECT count(DISTINCT KOJICD) FROM KOJI_MST"), 2003);
    EXPECT_EQ(count(database, "SELECT count(*) FROM KOJI_MST WHERE KOJICD > 9999999.99 OR KOJICD < 2014001"
                              " OR KOJICD >= 2015000"),
              0);
    // The first 999 keep the codes of a smaller office; the rest are the
    // same numbers with .01 and .02, each the double its typed text reads as.
    EXPECT_EQ(count(database, "SELECT count(*) FROM KOJI_MST WHERE KOJICD = CAST(KOJICD AS INTEGER)"), 999);
    for (const char* code : {"2014001", "2014999", "2014001.01", "2014999.01", "2014001.02", "2014005.02"}) {
        db::Recordset rs(database, QStringLiteral("SELECT count(*) FROM KOJI_MST WHERE KOJICD = ?"), db::ReadOnly,
                         {QString::fromLatin1(code).toDouble()});
        EXPECT_EQ(rs.value(0).toInt(), 1) << code;
    }
    EXPECT_EQ(count(database, "SELECT count(*) FROM SEIK_HYO s WHERE NOT EXISTS"
                              " (SELECT 1 FROM KOJI_MST k WHERE k.KOJICD = s.KOJICD)"),
              0);
    const Generated tooMany(small(999 * 100 + 1, 4, 10, 2014, 1));
    EXPECT_FALSE(tooMany.ok);
    EXPECT_FALSE(QFileInfo::exists(tooMany.path));
}

TEST(GenData, TwoProgramsBuildingTheCachedDatabaseTogetherBothGetTheWholeOne)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const gendata::Options o = small(12, 4, 300, 2023, 2);
    QString paths[2], errors[2];
    {
        std::thread other([&] {
            paths[1] = gendata::cachedDatabase(QStringLiteral(TAKUCHO_TEMPLATE_DB), o, &errors[1]);
        });
        paths[0] = gendata::cachedDatabase(QStringLiteral(TAKUCHO_TEMPLATE_DB), o, &errors[0]);
        other.join();
    }
    qputenv("TMPDIR", oldTemp);
    for (int i = 0; i < 2; ++i) {
        ASSERT_FALSE(paths[i].isEmpty()) << errors[i].toStdString();
        EXPECT_EQ(paths[i], paths[0]);
    }
    // Only the finished database is left, and it is whole.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files), QStringList{QFileInfo(paths[0]).fileName()});
    db::Database database = db::Database::Open(paths[0]);
    EXPECT_EQ(count(database, "SELECT count(*) FROM KOJI_MST"), 12);
    EXPECT_EQ(count(database, "SELECT count(*) FROM SEIK_HYO"), 300);
}

}  // namespace
