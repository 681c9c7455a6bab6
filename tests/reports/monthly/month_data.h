// A data folder for the monthly payment reports: invoice lines, payment
// headers and a page document a run draws into.
#pragma once

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "reports/document/list_printer.h"
#include "shell/preview/preview.h"
#include "shell/shared.h"
#include "support/fixture.h"
#include "support/page_rows.h"
#include "support/pdf_read.h"
#include "support/qt_print.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

namespace testing_support {

inline const QDateTime kMonthRunTime(QDate(2024, 5, 31), QTime(10, 20, 30));

class MonthData : public ::testing::Test {
protected:
    DataFolder folder;
    print::PageDocument vp;
    bool documentAsked = false;

    void SetUp() override
    {
        shell::SharedValues& v = shell::shared();
        v.DataFolderPath = folder.path();
        v.DatabaseFileName = QStringLiteral("DATA.MDB");
    }

    void exec(const QString& sql, const db::Params& params = {}) const
    {
        db::Database::Open(folder.databasePath()).Execute(sql, params);
    }
    QVariant scalar(const QString& sql, const db::Params& params = {}) const
    {
        db::Database d = db::Database::Open(folder.databasePath());
        db::Recordset rs(d, sql, db::ReadOnly, params);
        return rs.Eof() ? QVariant() : rs.value(0);
    }

    void line(const QString& ymd, const QVariant& vendor, const QVariant& payDay, double amount, double tax,
              const QVariant& project = 2024001.0) const
    {
        exec(QStringLiteral(
                 "INSERT INTO SEIK_HYO (YMD, GYOSCD, HARAIBI, KOJICD, KINGAKU, Tax) VALUES (?, ?, ?, ?, ?, ?)"),
             {ymd, vendor, payDay, project, amount, tax});
    }
    struct Header {
        QVariant vendor, payDay;
        double bill = 0, safety = 0, fee2 = 0, advances = 0;
        QVariant settled;
        QVariant method = 1;
    };
    void header(const QString& ymd, const Header& h) const
    {
        exec(QStringLiteral(
                 "INSERT INTO SIHA_HYO (YMD, GYOSCD, HARAIBI, TEGATA, ANZEN, KAIHI2, TATEKAE, KESSAIBI, HOUHOU)"
                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {ymd, h.vendor, h.payDay, h.bill, h.safety, h.fee2, h.advances, h.settled, h.method});
    }

    // May 2024 of a small office: vendor 1 with lines and headers on two pay
    // days, 2 with a header but no lines, 3 with lines but no header, 4 with
    // lines on pay day 0 and a header without a pay day, 6 a header of a
    // vendor no longer on file; bills with and without a settlement date;
    // April rows that no May report may read.
    void fillMay() const
    {
        exec(QStringLiteral(
            "INSERT INTO GYOS_MST (GYOSCD, GYOSNM, GYOSNAME, HARAIBI) VALUES"
            " (1, '相沢', '相沢建設株式会社', 10), (2, '井上', '井上工業', 99), (3, '上田', '上田塗装', 25),"
            " (4, '江藤', '江藤電気', 0), (5, '小野', '小野設備', 15)"));
        const QString may = QStringLiteral("2024-05-01");
        line(may, 1, 10, 1000, 100);
        line(may, 1, 10, 2000, 200);
        line(may, 1, 25, 500, 50);
        line(may, 3, 99, 700, 70);
        line(may, 4, 0, 400, 40);
        line(QStringLiteral("2024-04-01"), 1, 10, 99999, 0);
        header(may, {1, 10, 300, 10, 0, 0, QStringLiteral("2024-07-31"), 2});
        header(may, {1, 25, 0, 5, 0, 0, QVariant(), 1});
        header(may, {2, 99, 20000, 5000, 100, 50, QVariant(), 2});
        header(may, {4, QVariant(), 100, 20, 0, 0, QStringLiteral("2024-06-10"), 1});
        header(may, {6, 99, 900, 0, 0, 0, QStringLiteral("2024-06-10"), 2});
        header(QStringLiteral("2024-04-01"), {2, 99, 777, 1, 0, 0, QStringLiteral("2024-05-10"), 2});
    }

    reports::DocumentSource source()
    {
        return [this]() -> print::PageDocument& {
            documentAsked = true;
            shell::ResetPrinter(vp);
            vp.setPreview(true);
            return vp;
        };
    }
    static reports::Clock clock()
    {
        return [] { return kMonthRunTime; };
    }
    QStringList rows(int page) const { return pageRows(vp, page); }
    QString dump() const
    {
        QStringList all;
        for (int p = 0; p < vp.PageCount(); ++p)
            all << QStringLiteral("-- page %1").arg(p + 1) << rows(p);
        return all.join(u'\n');
    }

    // The document through real PDF output and pdftotext.
    QString pdfText(const QString& name) const
    {
        const QString pdf = folder.file(name);
        EXPECT_TRUE(vp.writePdf(pdf));
        keepShot(pdf);
        return testing_support::pdfText(pdf);
    }
    QString pdfInfo(const QString& name) const { return testing_support::pdfInfo(folder.file(name)); }
};

}  // namespace testing_support
