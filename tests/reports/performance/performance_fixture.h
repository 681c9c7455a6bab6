// What the performance tests share: the payment reports' fixture, the work
// tables read back as text ("NULL" told from 0), and a sheet drawn as a run
// draws it, with a fixed run date; its pages kept as pictures in the test's
// folder.
#pragma once

#include "reports/payments/payments_fixture.h"
#include "reports/performance/performance_sheet.h"
#include "reports/performance/sheets.h"

#include <cmath>

namespace performance_test {

using namespace reports::performance;

// Printed in the page head as 2024/06/03, which the sheet tests compare word for word; a change
// here changes their expected lines.
inline const QDate kRunDate(2024, 6, 3);

class PerformanceTest : public payments_test::ReportTest {
protected:
    // Opens its own database and recordset for the call and turns each field into text, so a test
    // can compare whole rows with string literals.
    static QList<QStringList> query(const QString& select)
    {
        db::Database database;
        db::Recordset rs;
        shell::OpenDataQuery(database, rs, select, db::ReadOnly);
        QList<QStringList> rows;
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.FieldCount(); ++i) {
                const QVariant v = rs.value(i);
                if (v.isNull())
                    cells << QStringLiteral("NULL");
                else if (v.typeId() == QMetaType::Double && v.toDouble() == std::trunc(v.toDouble()))
                    cells << QString::number(qint64(v.toDouble()));
                else
                    cells << v.toString();
            }
            rows << cells;
        }
        return rows;
    }
    static QStringList joined(const QList<QStringList>& rows)
    {
        QStringList out;
        for (const QStringList& r : rows)
            out << r.join(u' ');
        return out;
    }

    // The short name KOJINM is the first 10 characters of the name, KOJINAME the whole of it. A
    // contract or area left out is an empty QVariant and is stored as Null, not as 0.
    static void project(double code, const QString& name, int year = 2024, const QVariant& contract = {},
                        const QVariant& area = {}, const QString& inCharge = QStringLiteral("T1"))
    {
        sql(QStringLiteral("INSERT INTO KOJI_MST (KOJICD, NENDO, KOJINM, KOJINAME, KINGAKU, MENSEKI, TANTOCD)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {code, year, name.left(10), name, contract, area, inCharge});
    }
    // The arguments do not follow the column order: execution goes to ZIKKOKIN, discount to
    // SYUUSEI and estimate, the last one, to KINGAKU. So budget(2024001, 1, 1000, 50) stores 1000
    // and 50 and leaves KINGAKU Null.
    static void budget(double project, const QVariant& item, const QVariant& execution, const QVariant& discount = {},
                       const QVariant& estimate = {})
    {
        sql(QStringLiteral("INSERT INTO MITU_HYO (KOJICD, MITUCD, KINGAKU, ZIKKOKIN, SYUUSEI) VALUES (?, ?, ?, ?, ?)"),
            {project, item, estimate, execution, discount});
    }
    // The date must be in ISO form, as "2024-05-01". In the payment sheet's tests class 1 counts
    // as paid within the order and 9 as outside the budget, while the default 0 enters only the
    // total.
    static void invoice(double project, const char* ymd, const QVariant& item, const QVariant& amount,
                        const QVariant& budgetClass = 0, const QVariant& vendor = 1)
    {
        sql(QStringLiteral(
                "INSERT INTO SEIK_HYO (KOJICD, YMD, MITUCD, KINGAKU, YOSANCD, GYOSCD) VALUES (?, ?, ?, ?, ?, ?)"),
            {project, QDate::fromString(QString::fromLatin1(ymd), Qt::ISODate), item, amount, budgetClass, vendor});
    }
    static void order(double project, const char* ymd, const QVariant& item, const QVariant& amount,
                      const QVariant& vendor = 1)
    {
        sql(QStringLiteral("INSERT INTO CYUM_HYO (KOJICD, YMD, MITUCD, KINGAKU, GYOSCD) VALUES (?, ?, ?, ?, ?)"),
            {project, QDate::fromString(QString::fromLatin1(ymd), Qt::ISODate), item, amount, vendor});
    }

    // Takes the run by value and hands the changed copy back, so it can wrap batch() or
    // individual() directly.
    static SelectionRun revised(SelectionRun run)
    {
        run.method = Revised;
        return run;
    }

    // The sheet's run into the test's document, the run date fixed.
    bool draw(const SheetKind& kind, const SelectionRun& run)
    {
        // One test may draw several times into the same document, so each draw starts by resetting
        // it.
        shell::ResetPrinter(vp);
        vp.setPreview(true);
        const reports::payments::SelectionReport report = sheetReport(kind);
        // The callback first gets the projects from runSheetData and then draws them. The result
        // is false when nothing was drawn, as for a month without invoices.
        return shell::WriteReport(report.description, vp,
                                  [&](shell::ReportPages& pages) {
                                      const auto projects = runSheetData(kind.table, kind.budget, kind.rows, run);
                                      return drawSheets(kind, pages.document(), run, projects, kRunDate);
                                  })
            .drew;
    }
    // The lines of a page under its column header.
    QStringList table(int page) const
    {
        // Everything after the first line that begins with 工事種目名 is returned, the totals and the
        // footer included; a page without that heading gives an empty list.
        const QStringList all = rows(page);
        for (qsizetype i = 0; i < all.size(); ++i)
            if (all[i].startsWith(u"工事種目名|"_qs))
                return all.mid(i + 1);
        return {};
    }
    // Every line of every page, each page's lines after "#<page>".
    QStringList allRows() const
    {
        // The "#1", "#2" marks keep the page breaks visible once the lines are joined.
        QStringList out;
        for (int p = 0; p < vp.PageCount(); ++p) {
            out << QStringLiteral("#%1").arg(p + 1);
            out << rows(p);
        }
        return out;
    }
};

}  // namespace performance_test
