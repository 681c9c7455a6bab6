// The per-project invoice line listings: one query per picked project,
// names through one set of lookups for the run, the page layout with its
// row counter, and MEISAI.CSV written line by line beside the document.
#include "reports/analysis/invoice_line_listings.h"

#include "platform/db/db.h"
#include "platform/print/list_head.h"
#include "platform/print/page_document.h"
#include "reports/analysis/analysis_screens.h"
#include "reports/document/report_values.h"
#include "shell/database.h"
#include "shell/lookups.h"
#include "shell/menu.h"
#include "shell/shared.h"

#include <optional>

namespace reports::analysis {

namespace {

// The row counter before the first page, and after a project's totals: the
// next line begins a page of its own.
constexpr int kNoPage = 99;
// Both values exceed kRowsPerPage, so the next line opens a page either way. They differ because
// kProjectDone calls for NewPage() first, while at kNoPage the document is still on its first
// page.
constexpr int kProjectDone = 90;
// A page holds this many counted rows before the next line opens another.
constexpr int kRowsPerPage = 35;

// The format, the header, the cells of lineRow() and the length of totalsRow() must agree: eight
// columns for the account listing, ten for the cost item listing.
struct Layout {
    QString title;
    QString format;
    QString header;
};

const Layout& layoutOf(Listing listing)
{
    static const Layout accounts{
        QStringLiteral("工事別支払財務科目明細"),
        QStringLiteral(">+800|<+4050|<+2000|<+3000|^+1000|>+1400|>+1400|>+1400;"),
        QStringLiteral("\r業者C\r|業者名|科目名|摘要|年月日|支払金額|消費税|総支払額;"),
    };
    static const Layout costItems{
        QStringLiteral("工事別支払見積科目明細"),
        QStringLiteral("^+1150|>+800|<+1800|<+3600|>+800|<+2000|^+600|>+1200|>+1200|>+1200;"),
        QStringLiteral("\r処理月\r|業者C|業者名|支払内訳名|見積C|見積科目|予C|支払金額|消費税|総支払額;"),
    };
    return listing == Listing::Accounts ? accounts : costItems;
}

struct Sums {
    double amount = 0, tax = 0, total = 0;
    // The three are tested one by one: an amount of 100 with a tax of -100 has a total of 0, yet
    // the sums are not zero.
    bool isZero() const { return amount == 0 && tax == 0 && total == 0; }
    void add(double a, double t)
    {
        amount += a;
        tax += t;
        total += a + t;
    }
    void add(const Sums& s)
    {
        amount += s.amount;
        tax += s.tax;
        total += s.total;
    }
};

// A totals row: the label after `blanks` empty cells, an empty cell, the
// sums under the three amounts.
QStringList totalsRow(int blanks, const QString& label, const Sums& s)
{
    // Three blanks give 3 + 1 + 1 + 3 = 8 cells for accounts and five give 10 for cost items, so
    // the sums land in the last three columns.
    QStringList cells(blanks);
    cells << label << QString() << amountText(s.amount) << amountText(s.tax) << amountText(s.total);
    return cells;
}

int codeOf(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }

double amountOf(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

}  // namespace

// The account listing has one order and ignores `order`. Its sort by GYOSCD matters to
// drawListing(), which closes a vendor's sums as soon as the code changes.
QString listedLinesSql(Listing listing, LineOrder order)
{
    // Lines of one vendor and month keep their slip order.
    if (listing == Listing::Accounts)
        return QStringLiteral("SELECT GYOSCD, YMD, NAIYO, ZAIMCD, KINGAKU, Tax FROM SEIK_HYO WHERE KOJICD = ?"
                              " ORDER BY KOJICD, GYOSCD, YMD, HARAIBI, GYONO");
    return QStringLiteral("SELECT GYOSCD, YMD, NAIYO, MITUCD, YOSANCD, KINGAKU, Tax FROM SEIK_HYO WHERE KOJICD = ?")
           + (order == LineOrder::ByVendor ? QStringLiteral(" ORDER BY KOJICD, GYOSCD, YMD, MITUCD, HARAIBI, GYONO")
                                           : QStringLiteral(" ORDER BY KOJICD, MITUCD, GYOSCD, YMD, HARAIBI, GYONO"));
}

std::vector<ListedLine> readListedLines(Listing listing, LineOrder order, double project, shell::Lookups& names)
{
    const bool accounts = listing == Listing::Accounts;
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, listedLinesSql(listing, order), db::ReadOnly, {project});
    std::vector<ListedLine> lines;
    // A vendor's lines mostly follow one another: its name is read once for them.
    int namedVendor = 0;
    QString vendorName;
    // Vendor code 0 equals the starting value of namedVendor, and Null reads as 0 too. Without
    // this flag such a first line would get an empty name without a lookup.
    bool named = false;
    for (; !rs.Eof(); rs.MoveNext()) {
        ListedLine l;
        l.vendor = codeOf(rs.value(u"GYOSCD"));
        l.month = monthText(rs.value(u"YMD"));
        l.text = db::NzText(rs.value(u"NAIYO"));
        l.amount = amountOf(rs.value(u"KINGAKU"));
        l.tax = amountOf(rs.value(u"Tax"));
        if (accounts) {
            l.account = codeOf(rs.value(u"ZAIMCD"));
            l.itemName = names.GetZaimName(l.account);
        } else {
            l.costItem = codeOf(rs.value(u"MITUCD"));
            l.budget = codeOf(rs.value(u"YOSANCD"));
            l.itemName = names.GetMituName(l.costItem);
        }
        if (!named || l.vendor != namedVendor) {
            // The account listing has a wide vendor column and takes the full name; the narrower
            // one of the cost item listing takes the short name.
            vendorName = names.GetGyosText(l.vendor, accounts ? shell::NameKind::Full : shell::NameKind::Short);
            namedVendor = l.vendor;
            named = true;
        }
        l.vendorName = vendorName;
        lines.push_back(std::move(l));
    }
    return lines;
}

// The cells follow the header of layoutOf(), and the last one is amount plus tax, which the query
// does not deliver.
QStringList lineRow(Listing listing, const ListedLine& l)
{
    if (listing == Listing::Accounts)
        return {QString::number(l.vendor),
                l.vendorName,
                l.itemName,
                l.text,
                l.month,
                amountText(l.amount),
                amountText(l.tax),
                amountText(l.amount + l.tax)};
    // A budget class of 0 shows nothing.
    return {l.month,
            QString::number(l.vendor),
            l.vendorName,
            l.text,
            QString::number(l.costItem),
            l.itemName,
            l.budget == 0 ? QString() : QString::number(l.budget),
            amountText(l.amount),
            amountText(l.tax),
            amountText(l.amount + l.tax)};
}

// The captions and the fields of writeCsvLine() have to stay in the same order and number: eleven
// for accounts, ten for cost items.
void writeCsvCaptions(text::CsvWriter& csv, Listing listing)
{
    static const QStringList accounts{QStringLiteral("工事C"),  QStringLiteral("工事名"),  QStringLiteral("業者C"),
                                      QStringLiteral("業者名"), QStringLiteral("科目C"),   QStringLiteral("科目名"),
                                      QStringLiteral("摘要"),   QStringLiteral("年月"),    QStringLiteral("支払金額"),
                                      QStringLiteral("消費税"), QStringLiteral("総支払額")};
    static const QStringList costItems{QStringLiteral("日付"),   QStringLiteral("業者C"),
                                       QStringLiteral("業者名"), QStringLiteral("支払内訳名"),
                                       QStringLiteral("見積C"),  QStringLiteral("見積科目"),
                                       QStringLiteral("予C"),    QStringLiteral("支払金額"),
                                       QStringLiteral("消費税"), QStringLiteral("総支払額")};
    for (const QString& c : listing == Listing::Accounts ? accounts : costItems)
        csv.text(c);
}

void writeCsvLine(text::CsvWriter& csv, Listing listing, double project, const QString& projectName,
                  const ListedLine& l)
{
    if (listing == Listing::Accounts) {
        csv.number(project, kCsvDigits).text(projectName).number(l.vendor).text(l.vendorName).number(l.account);
        csv.text(l.itemName).text(l.text).text(l.month);
    } else {
        csv.text(l.month).number(l.vendor).text(l.vendorName).text(l.text).number(l.costItem).text(l.itemName);
        // A budget of 0 is passed on as a number here, while lineRow() leaves that cell empty.
        csv.number(l.budget);
    }
    csv.number(l.amount, kCsvDigits).number(l.tax, kCsvDigits).number(l.amount + l.tax, kCsvDigits);
}

bool writeListing(print::PageDocument& vp, const ListingRequest& request, DataFile* file, const QDateTime& start)
{
    // One set of lookups serves the lines and the project names; both callbacks refer to it, so it
    // has to live until drawListing() returns. The drawing gets its data through the callbacks and
    // opens no database itself.
    shell::Lookups names;
    return drawListing(vp, request, file, start,
                       {[&](double project) { return readListedLines(request.listing, request.order, project, names); },
                        [&](double project) { return names.GetKojiName(project, shell::NameKind::Full); }});
}

// The counter steers the pages. It becomes 1 after a page head and rises with each detail row and
// each vendor 【計】 drawn inside the loop; above kRowsPerPage the next detail row opens a page.
// After 35 rows it is 36, so the 36th detail row goes on a new page. The project's closing sums
// set it to kProjectDone, so no two projects share a page.
bool drawListing(print::PageDocument& vp, const ListingRequest& request, DataFile* file, const QDateTime& start,
                 const ListingSource& source)
{
    const Listing listing = request.listing;
    const bool accounts = listing == Listing::Accounts;
    const Layout& layout = layoutOf(listing);
    vp.setPaper(print::Paper(print::PaperKind::A4, print::Landscape));
    vp.setTableBorder(print::BorderAll);
    vp.StartDoc();
    // The caption line goes out before a project is read, so a file without lines still has its
    // captions.
    if (file)
        file->line([&](text::CsvWriter& csv) { writeCsvCaptions(csv, listing); });

    const PageHead head{layout.title, print::stampText(start), layout.format, layout.header, print::BorderAll};
    const QString totalLabel = QStringLiteral("【総計】");
    const QString vendorLabel = QStringLiteral("【計】");
    int page = 1;
    int counter = kNoPage;
    bool found = false;
    for (const double code : request.projects) {
        if (code == 0)
            continue;
        const std::vector<ListedLine> lines = source.lines(code);
        if (lines.empty())
            continue;
        found = true;
        const QString projectName = source.projectName(code);
        const QString heading = QString(20, u' ') + QStringLiteral("工事名:(") + projectCodeText(code)
                                + QStringLiteral(")  ") + projectName;
        Sums projectSums, vendorSums;
        int vendor = 0;
        auto addTotals = [&](int blanks, const QString& label, const Sums& sums) {
            vp.AddTable(layout.format, layout.header, totalsRow(blanks, label, sums), 0, 0, true);
        };
        for (const ListedLine& line : lines) {
            // When a project's first line enters here it just takes over the vendor, since nothing
            // has been summed yet.
            if (accounts && line.vendor != vendor) {
                // A vendor's 【計】 closes it where it ends, even as the page's 36th row.
                if (counter != kNoPage && counter != kProjectDone && !vendorSums.isZero()) {
                    vp.setTableBorder(print::BorderBox);
                    addTotals(3, vendorLabel, vendorSums);
                    // In the account listing the project's sums are fed from closed vendors, not
                    // from the lines; adding both would count the amounts twice.
                    projectSums.add(vendorSums);
                    // The sum row has the box border and the detail rows the full one, so the
                    // border is set back before the next line is drawn.
                    vp.setTableBorder(print::BorderAll);
                    ++counter;
                }
                vendor = line.vendor;
                vendorSums = {};
            }
            // The file gets the detail lines alone, independent of the pages; the sums stay in the
            // document.
            if (file)
                file->line([&](text::CsvWriter& csv) { writeCsvLine(csv, listing, code, projectName, line); });
            (accounts ? vendorSums : projectSums).add(line.amount, line.tax);
            if (counter > kRowsPerPage) {
                if (counter != kNoPage) {
                    vp.NewPage();
                    ++page;
                }
                drawPageHead(vp, head, page, heading);
                counter = 1;
            }
            vp.AddTable(layout.format, layout.header, lineRow(listing, line), 0, 0, true);
            ++counter;
        }
        if (accounts) {
            vp.setTableBorder(print::BorderBox);
            // The last vendor has no following line to close it. Sums of zero draw no row, and
            // leaving them out of the project's sums changes nothing.
            if (!vendorSums.isZero()) {
                addTotals(3, vendorLabel, vendorSums);
                projectSums.add(vendorSums);
            }
            // 【総計】 is drawn at zero too, and without a look at the counter, so it opens no page of
            // its own.
            addTotals(3, totalLabel, projectSums);
        } else {
            addTotals(5, totalLabel, projectSums);
        }
        vp.setTableBorder(print::BorderAll);
        // The next project with lines starts a new page under its own heading; the page number
        // runs on, as it is not reset here.
        counter = kProjectDone;
    }
    return found;
}

namespace {

bool printListing(ReportRun& run, Listing listing)
{
    const ReportConditions& c = run.conditions();
    const bool accounts = listing == Listing::Accounts;
    const ListingRequest request{listing, c.codes,
                                 c.choice("order") == 0 ? LineOrder::ByVendor : LineOrder::ByCostItem};
    // KJP0190 writes its file on every run, previews too; KJP0090 when asked, where asked.
    const bool writesFile = accounts || c.csv;
    const QString path = accounts ? shell::shared().ExportFolder + QStringLiteral("MEISAI.CSV") : c.csvPath;
    return run.write(run.describe(layoutOf(listing).title), [&](print::PageDocument& vp) {
        shell::ReportWritten written;
        std::optional<DataFile> file;
        if (writesFile) {
            // The file is opened before the drawing because its lines are written while the
            // document is drawn, and committed after it. An exception from the drawing therefore
            // leaves before commit().
            file.emplace(path);
            file->open();
        }
        written.drew = writeListing(vp, request, file ? &*file : nullptr, QDateTime::currentDateTime());
        if (file) {
            file->commit();
            file->tell(written);
        }
        // The drawing result and what the file has to tell are in `written` by now, because
        // endDocument() receives it.
        endDocument(vp, written);
        return written;
    });
}

}  // namespace

bool printAccountDetails(ReportRun& run) { return printListing(run, Listing::Accounts); }

bool printCostItemDetails(ReportRun& run) { return printListing(run, Listing::CostItems); }

const ReportScreenSpec& kjp0190()
{
    static const ReportScreenSpec spec = analysisScreen("KJP0190", {&printAccountDetails});
    return spec;
}

const ReportScreenSpec& kjp0090()
{
    // This screen and KJP0190 have a single procedure each, so the listing is fixed by the screen
    // and not by a choice among its conditions.
    static const ReportScreenSpec spec = analysisScreen("KJP0090", {&printCostItemDetails});
    return spec;
}

}  // namespace reports::analysis

TAKUCHO_REPORT_SCREEN(KJP0190, reports::analysis::kjp0190);
TAKUCHO_REPORT_SCREEN(KJP0090, reports::analysis::kjp0090);
