// 工事別支払財務科目明細 (KJP0190) and 工事別支払見積科目明細 (KJP0090): the
// invoice lines of the picked projects, project after project, each on
// pages of its own (A4 landscape, page numbers running on), with the lines'
// vendors and accounts or cost items; a 【計】 row per vendor on the first,
// a 【総計】 row per project on both. Their lines go to MEISAI.CSV as well:
// always on KJP0190 (in the export folder), with 出力する on KJP0090 (the
// path on the screen).
#pragma once

#include "reports/analysis/analysis_report.h"
#include "reports/frame/report_screen.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace print {
class PageDocument;
}
namespace shell {
class Lookups;
}
namespace text {
class CsvWriter;
}

namespace reports::analysis {

enum class Listing {
    Accounts,   // KJP0190: by vendor, with the financial account
    CostItems,  // KJP0090: with the estimate cost item and the budget class
};
enum class LineOrder {
    ByVendor,    // 業者順: vendor, month, cost item
    ByCostItem,  // 見積CD順: cost item, vendor, month
};

// One invoice line with the names it is listed under. Null codes and
// amounts read as 0, a Null text as "".
struct ListedLine {
    int vendor = 0;     // GYOSCD
    QString month;      // "yyyy/mm"
    QString text;       // NAIYO, trimmed
    int account = 0;    // ZAIMCD
    int costItem = 0;   // MITUCD
    int budget = 0;     // YOSANCD
    double amount = 0;  // KINGAKU
    double tax = 0;
    QString vendorName;  // GYOSNAME on KJP0190, GYOSNM on KJP0090
    QString itemName;    // ZAIMNM or MITUNM
};

// The lines of one project (bound: its code), in the listing's order.
QString listedLinesSql(Listing listing, LineOrder order);
// Those lines read, their names looked up through `names`.
std::vector<ListedLine> readListedLines(Listing listing, LineOrder order, double project, shell::Lookups& names);

// A line's table row, and its line of MEISAI.CSV (without the line end).
QStringList lineRow(Listing listing, const ListedLine& line);
void writeCsvCaptions(text::CsvWriter& csv, Listing listing);
void writeCsvLine(text::CsvWriter& csv, Listing listing, double project, const QString& projectName,
                  const ListedLine& line);

struct ListingRequest {
    Listing listing = Listing::Accounts;
    QList<double> projects;  // the grid's codes in order; 0 is passed over
    LineOrder order = LineOrder::ByVendor;
};

// Begins the document (A4 landscape), draws the listing and writes its
// lines to `file` (none: no file); the caller ends the document. True when
// a project had lines. Database errors raise db::Error.
bool writeListing(print::PageDocument& vp, const ListingRequest& request, DataFile* file, const QDateTime& start);

// The same with each project's lines and its name read by `source`, each
// once its turn comes.
struct ListingSource {
    std::function<std::vector<ListedLine>(double project)> lines;
    std::function<QString(double project)> projectName;  // KOJINAME
};
bool drawListing(print::PageDocument& vp, const ListingRequest& request, DataFile* file, const QDateTime& start,
                 const ListingSource& source);

// The two screens' report procedures.
bool printAccountDetails(ReportRun& run);
bool printCostItemDetails(ReportRun& run);

const ReportScreenSpec& kjp0190();
const ReportScreenSpec& kjp0090();

}  // namespace reports::analysis
