// 指定業者支払集計 (KJP0280): for the vendors of the grid, the invoice lines
// of one fiscal year's projects (work type 90 aside) up to a month, summed
// by vendor, project and account into one row each (B4 landscape, 45 rows a
// page), a 【計】 row per vendor and a 【総計】 row at the end.
#pragma once

#include "reports/frame/report_screen.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace print {
class PageDocument;
}

namespace reports::analysis {

struct VendorTotalsRequest {
    int year = 0;           // the projects' fiscal year (NENDO)
    QDate month;            // the last slip month, its first day
    QList<double> vendors;  // the grid's codes; a repeated one counts once
};

// The sums of amount and tax by vendor, project and account, in that order
// (bound: the year, the month's bound (shell::MonthBound), then each vendor).
QString vendorTotalsSql(int vendors);

// The title: "2005年度 2005/06月まで 指定業者支払集計".
QString vendorTotalsTitle(const VendorTotalsRequest& request);

// A group's row: the codes with their names, the amount, tax and total.
QStringList vendorTotalsRow(int vendor, const QString& vendorName, double project, const QString& projectName,
                            int account, const QString& accountName, double amount, double tax);

// One group of the query: a vendor, project and account with their names
// and sums.
struct VendorGroup {
    int vendor = 0;
    QString vendorName;
    double project = 0;
    QString projectName;
    int account = 0;
    QString accountName;
    double amount = 0;
    double tax = 0;
};

// The page rules of the totals over the ledger document: a row per group
// but those of nothing, a 【計】 closing each vendor whose rows add up to
// something, the 【総計】 at the end.
class VendorTotalsDocument {
public:
    VendorTotalsDocument(print::PageDocument& vp, const VendorTotalsRequest& request, const QDateTime& start);
    ~VendorTotalsDocument();
    // Groups arrive by vendor; a group's names are asked for only when it is drawn.
    bool drawn(double amount, double tax) const { return amount != 0 || tax != 0 || amount + tax != 0; }
    void add(const VendorGroup& group);
    // The closing rows; false (nothing to end) when no row was drawn.
    bool finish();

private:
    struct State;
    std::unique_ptr<State> d_;
};

// Draws the totals (begins the document; the caller ends it). True when a
// row was drawn. Database errors raise db::Error.
bool writeVendorTotals(print::PageDocument& vp, const VendorTotalsRequest& request, const QDateTime& start);

bool printSelectedVendorTotals(ReportRun& run);

const ReportScreenSpec& kjp0280();

}  // namespace reports::analysis
