// The data generator writes slips as the slip screens keep them: one slip
// and one payment header per month, vendor and pay day, lines numbered on.
#include "gendata.h"
#include "platform/db/db.h"
#include "support/fixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

int count(db::Database& database, const char* sql)
{
    db::Recordset rs(database, QString::fromLatin1(sql), db::ReadOnly);
    return rs.value(0).toInt();
}

TEST(GenData, OneSlipAndOneHeaderPerMonthVendorAndPayDay)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("GEN.MDB"));
    // Few vendors and many lines a month: every vendor is drawn many times.
    gendata::Options o;
    o.projects = 40;
    o.vendors = 6;
    o.customers = 5;
    o.lines = 6000;
    o.years = 1;
    QString error;
    ASSERT_TRUE(gendata::generate(QStringLiteral(TAKUCHO_TEMPLATE_DB), path, o, &error)) << error.toStdString();

    db::Database database = db::Database::Open(path);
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

}  // namespace
