// 注文額実行明細: project by project, the purchase orders up to a month set
// against what has been paid on lines within orders (注文内, without tax).
// A project prints only with an invoice line in the month itself and an
// order up to it. A4 landscape, 35 order rows a page, each printed project
// on new pages, page numbers running through the document.
#pragma once

#include "reports/document/report_values.h"
#include "shell/report_run.h"

#include <QDateTime>
#include <QList>

namespace print {
class PageDocument;
}

namespace reports::payments {

struct ProjectHead {
    double code = 0;
    QString name;      // KOJINAME
    QString inCharge;  // TANTOCD
};

// 一括出力: the projects of the year in code order.
QList<ProjectHead> yearProjects(int year);
// 個別出力: the codes in the order given, those of another year or not on
// file left out.
QList<ProjectHead> chosenProjects(int year, const QList<double>& codes);

// A4 landscape, table lines.
const shell::ReportDescription& ordersExecutionReport();

// The statements of a project (?1 KOJICD), for reading their plans: a line
// of the month (?2 its first day, ?3 its bound), the orders up to it and
// what was paid within orders up to it (?2 its bound).
const QString& monthLineTestSql();
const QString& ordersToMonthSql();
const QString& paidWithinOrdersSql();

// Draws the candidates into a started document; false when none printed.
bool writeOrdersExecution(print::PageDocument& vp, const QList<ProjectHead>& projects, const Month& month,
                          const QDateTime& runTime);

}  // namespace reports::payments
