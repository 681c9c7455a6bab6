// What the project screen tests share: the record-master fixture's data
// folder, recorded boxes and typing, plus the masters a project names and
// the company's rates (new tax 8 %, budget 80 %).
#pragma once

#include "masters/recordmaster_fixture.h"
#include "shell/shared.h"

namespace projects_test {

// The base SetUp runs first, as the statements here need its database; the base TearDown runs
// last.
class ProjectScreenTest : public recordmaster_test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Kept in the program's shared state and not in the database, so TearDown sets it back to
        // 0. With both rates an amount of 1,500,000 gives tax 120,000 and budget 1,200,000.
        shell::shared().BudgetRate = 80;
        exec(QStringLiteral("UPDATE CONS_MST SET OLDTAX = 5, NEWTAX = 8"));
        exec(QStringLiteral("INSERT INTO BUME_MST (BUCD, BUNM) VALUES (1, '新築'), (12, '改修'), (90, '一般管理費')"));
        exec(QStringLiteral("INSERT INTO BASY_MST (BASYOCD, BASYONM) VALUES (3, '東区')"));
        exec(QStringLiteral("INSERT INTO KKYA_MST (KKYACD, KKYANM) VALUES ('C01', 'さくら市'), ('C02', 'みどり工業')"));
        exec(QStringLiteral("INSERT INTO SYAI_MST (SYAICD, SYAINM) VALUES ('T1', '山田'), ('E2', '鈴木')"));
    }
    void TearDown() override
    {
        shell::shared().BudgetRate = 0;
        ScreenTest::TearDown();
    }
    QVariantMap project(double code) const { return row(QStringLiteral("KOJI_MST"), QStringLiteral("KOJICD"), code); }
    // The name fills both name fields and the project is its own group, with work type 1. extra
    // and values must match in count: MENSEKI with 10 adds one column. values goes into the SQL as
    // written, so a text needs its own quotes.
    void addProject(double code, int year, const QString& name, const QString& extra = QString(),
                    const QString& values = QString()) const
    {
        exec(QStringLiteral("INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, KOJINAME, KANKOJICD, BUCD%1) "
                            "VALUES (?, ?, ?, ?, ?, 1%2)")
                 .arg(extra.isEmpty() ? QString() : QStringLiteral(", ") + extra,
                      values.isEmpty() ? QString() : QStringLiteral(", ") + values),
             {code, year, name, name, code});
    }
};

}  // namespace projects_test
