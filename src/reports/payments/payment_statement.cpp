// The payment statements: the month's sums read in three grouped queries,
// then drawn vendor by vendor.
#include "reports/payments/payment_statement.h"

#include "platform/db/db.h"
#include "platform/print/list_head.h"
#include "platform/print/page_document.h"
#include "platform/text/format.h"
#include "reports/document/report_values.h"
#include "shell/database.h"
#include "shell/menu.h"
#include "shell/period.h"
#include "shell/pickerlists.h"

#include <QHash>

#include <cmath>
#include <vector>

namespace reports::payments {

namespace {

// Prints a statement per vendor with the month's payment split and the amounts by project.
// readMonth first collects the month's figures of the vendors in a hash by vendor code,
// readAddressees then fixes who gets a statement and in which order, and writePaymentStatements
// draws the vendors found in both that have something to show. StatementWriter goes through their
// project rows, breaking pages by its row count and keeping page sums apart from the vendor's
// totals. Its row count also says whether the last vendor is finished.
const QString kFormat = QStringLiteral(">+1150|<+3400|>+1400|>+1400|>+1400;");
const QString kHeader = QStringLiteral("\r工事C\r|工事名|支払金額|消費税|総支払額;");
// The head sets the count to 1 and each row adds 1, so it stands at 41 after forty rows and the
// next row starts a new page.
constexpr int kRowsPerPage = 40;
// Together with kVendorDone a state rather than a count: nothing drawn yet, or a vendor finished.
// Both must exceed kRowsPerPage, or the next vendor would go on without a head of its own.
constexpr int kNoPage = 99;
constexpr int kVendorDone = 90;

struct ProjectRow {
    // Kept as a variant so that a missing project code can be told from 0 and printed as an empty
    // cell.
    QVariant code;
    QString name;
    double kin = 0;
    double tax = 0;
};

// What a vendor has in the month, gathered from three queries. Members a query does not reach stay
// zero, so a vendor found in just one table is still complete.
struct VendorMonth {
    double kin = 0, tax = 0;                                // SEIK_HYO
    double tegata = 0, anzen = 0, kaihi2 = 0, tatekae = 0;  // SIHA_HYO
    std::vector<ProjectRow> projects;
    bool allZero() const { return kin == 0 && tax == 0 && tegata == 0 && anzen == 0 && kaihi2 == 0 && tatekae == 0; }
};

double num(const QVariant& v) { return db::NzValue(v).toDouble(); }

}  // namespace

// The three statements take the same two parameters, the month's first day and its bound, which
// lets readMonth bind one list to them all.
QString monthStatementSql(MonthPart part)
{
    switch (part) {
    case MonthPart::LineSums:
        return QStringLiteral("SELECT GYOSCD, SUM(KINGAKU) AS KINGAKU, SUM(Tax) AS TAX FROM %1 JOIN SEIK_HYO"
                              " WHERE %2 GROUP BY GYOSCD")
            .arg(shell::DatePartsSql(u"m"), shell::InDatePartSql(u"YMD", u"m", u"?1", u"?2"));
    case MonthPart::HeaderSums:
        return QStringLiteral("SELECT GYOSCD, SUM(TEGATA) AS TEGATA, SUM(ANZEN) AS ANZEN, SUM(KAIHI2) AS KAIHI2,"
                              " SUM(TATEKAE) AS TATEKAE"
                              " FROM %1 JOIN SIHA_HYO WHERE %2 GROUP BY GYOSCD")
            .arg(shell::DatePartsSql(u"m"), shell::InDatePartSql(u"YMD", u"m", u"?1", u"?2"));
    // Leaves the switch for the statement below it, which is the project query.
    case MonthPart::ProjectRows: break;
    }
    // The project rows in code order, said here rather than left to the engine.
    return QStringLiteral("SELECT s.GYOSCD, s.KOJICD, SUM(s.KINGAKU) AS KINGAKU, SUM(s.Tax) AS TAX,"
                          " (SELECT k.KOJINM FROM KOJI_MST k WHERE k.KOJICD = s.KOJICD) AS KOJINM"
                          " FROM %1 JOIN SEIK_HYO s WHERE %2"
                          " GROUP BY s.GYOSCD, s.KOJICD ORDER BY s.GYOSCD, s.KOJICD")
        .arg(shell::DatePartsSql(u"m"), shell::InDatePartSql(u"s.YMD", u"m", u"?1", u"?2"));
}

QString statementAddresseesSql()
{
    // The NULL test is needed because NULL <> 1 is not true in SQL; without it vendors with no
    // SIHAKB would get no statement.
    return QStringLiteral("SELECT GYOSCD, GYOSNAME, GYOSNM FROM GYOS_MST"
                          " WHERE SIHAKB <> 1 OR SIHAKB IS NULL ORDER BY GYOSCD");
}

// Returns SIHAKB instead of filtering on it; readAddressees makes the decision for chosen vendors.
QString chosenAddresseeSql() { return QStringLiteral("SELECT SIHAKB, GYOSNAME FROM GYOS_MST WHERE GYOSCD = ?"); }

namespace {

// Every vendor's sums and project rows of the month, in three queries.
QHash<int, VendorMonth> readMonth(const Month& month)
{
    // The subscript creates an entry at the first mention of a vendor, whichever query finds it
    // first, and later queries fill in the rest of the same entry.
    QHash<int, VendorMonth> vendors;
    const db::Params range{month.from, month.end};
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, monthStatementSql(MonthPart::LineSums), db::ReadOnly, range);
    for (; !rs.Eof(); rs.MoveNext()) {
        VendorMonth& v = vendors[rs.value(u"GYOSCD").toInt()];
        v.kin = num(rs.value(u"KINGAKU"));
        v.tax = num(rs.value(u"TAX"));
    }
    rs.Close();
    shell::OpenDataQuery(database, rs, monthStatementSql(MonthPart::HeaderSums), db::ReadOnly, range);
    for (; !rs.Eof(); rs.MoveNext()) {
        VendorMonth& v = vendors[rs.value(u"GYOSCD").toInt()];
        v.tegata = num(rs.value(u"TEGATA"));
        v.anzen = num(rs.value(u"ANZEN"));
        v.kaihi2 = num(rs.value(u"KAIHI2"));
        v.tatekae = num(rs.value(u"TATEKAE"));
    }
    rs.Close();
    shell::OpenDataQuery(database, rs, monthStatementSql(MonthPart::ProjectRows), db::ReadOnly, range);
    for (; !rs.Eof(); rs.MoveNext()) {
        // Rows come sorted by vendor and project, so appending keeps each vendor's projects in
        // code order for printing.
        vendors[rs.value(u"GYOSCD").toInt()].projects.push_back(ProjectRow{
            rs.value(u"KOJICD"), db::NzText(rs.value(u"KOJINM")), num(rs.value(u"KINGAKU")), num(rs.value(u"TAX"))});
    }
    return vendors;
}

struct Addressee {
    int code;
    QString name;
};

// The vendors a run addresses, in the order they are drawn: every vendor of
// the master (batch), or the grid's vendors in grid order; none whose
// master says SIHAKB = 1.
std::vector<Addressee> readAddressees(const SelectionRun& run)
{
    std::vector<Addressee> addressees;
    db::Database database;
    db::Recordset rs;
    if (run.batch) {
        shell::OpenDataQuery(database, rs, statementAddresseesSql(), db::ReadOnly);
        for (; !rs.Eof(); rs.MoveNext()) {
            QString name = db::NzText(rs.value(u"GYOSNAME"));
            // The short column GYOSNM steps in when GYOSNAME is empty, so the address line still
            // has a name.
            if (name.isEmpty())
                name = db::NzText(rs.value(u"GYOSNM"));
            addressees.push_back({rs.value(u"GYOSCD").toInt(), name});
        }
    } else {
        for (double value : run.codes) {
            // The codes are held as doubles; rounding to the nearest makes 122.9999 into 123,
            // where a plain cast would cut it to 122.
            const int code = int(std::nearbyint(value));
            shell::OpenDataQuery(database, rs, chosenAddresseeSql(), db::ReadOnly, {code});
            // Eof() is tested first because there is no row to read for an unknown code. A NULL
            // SIHAKB counts as not 1, the same rule as in the batch statement.
            if (rs.Eof() || (!rs.value(u"SIHAKB").isNull() && rs.value(u"SIHAKB").toInt() == 1))
                continue;
            addressees.push_back({code, db::NzText(rs.value(u"GYOSNAME"))});
        }
    }
    rs.Close();
    return addressees;
}

QString amount(double yen) { return amountText(yen); }

class StatementWriter {
public:
    StatementWriter(print::PageDocument& vp, const QString& title) : vp_(vp), title_(title) {}

    // Needs at least one project row, since the page head is drawn from within the loop; without
    // rows the totals would land on the page before. The caller sees to that.
    void vendor(const Addressee& to, const VendorMonth& m)
    {
        page_ = 1;
        pageKin_ = pageTax_ = 0;
        double kin = 0, tax = 0;
        // Cash is what is left of the gross amount after the other ways of settling it. With
        // 1,000,000 plus 100,000 tax, and 500,000, 1,000, 2,000 and 7,000 to take off, 590,000
        // remains.
        const double cash = (m.kin + m.tax) - (m.tegata + m.anzen + m.kaihi2 + m.tatekae);
        for (const ProjectRow& p : m.projects) {
            // Tested before a row, so a page is broken only when another row follows, and a vendor
            // with exactly forty rows has no empty second page.
            if (rows_ > kRowsPerPage) {
                if (rows_ != kNoPage)
                    pageBreak();
                pageHead(to, m, cash);
            }
            vp_.setTableBorder(print::BorderColumns);
            vp_.AddTable(kFormat, kHeader,
                         {projectCode(p.code), p.name, amount(p.kin), amount(p.tax), amount(p.kin + p.tax)}, 0, 0,
                         true);
            // Two sets of sums run side by side: the members start again at each page break, the
            // locals run on to the vendor's grand total.
            pageKin_ += p.kin;
            pageTax_ += p.tax;
            kin += p.kin;
            tax += p.tax;
            ++rows_;
        }
        vp_.setTableBorder(print::BorderAll);
        // The last page gets its own total before the grand total. Pages broken earlier got theirs
        // in pageBreak.
        pageTotal();
        vp_.AddTable(kFormat, kHeader,
                     {QString(), QStringLiteral("【 総  計 】"), amount(kin), amount(tax), amount(kin + tax)}, 0, 0,
                     true);
        // Tells the next vendor's first row to break the page without printing another page total.
        rows_ = kVendorDone;
    }

private:
    static QString projectCode(const QVariant& code)
    {
        return code.isNull() ? QString() : shell::ProjectCodeText(code.toDouble());
    }

    void pageTotal()
    {
        // No line for a page whose amount and tax both come to zero.
        if (pageKin_ == 0 && pageTax_ == 0)
            return;
        vp_.setTableBorder(print::BorderAll);
        // Pads the page number to two places: page 3 becomes " 3" and page 12 stays "12".
        const QString number = (QStringLiteral("  ") + text::Format(page_, QStringLiteral("#0"))).right(2);
        vp_.AddTable(kFormat, kHeader,
                     {QString(), QStringLiteral("【 ") + number + QStringLiteral("頁計 】"), amount(pageKin_),
                      amount(pageTax_), amount(pageKin_ + pageTax_)},
                     0, 0, true);
    }

    void pageBreak()
    {
        // The order matters: the total is printed while page_ still has the number of the page
        // being closed and before NewPage leaves it. After a finished vendor both steps are
        // skipped, as vendor() has already set the page to 1.
        if (rows_ != kVendorDone) {
            pageTotal();
            ++page_;
        }
        vp_.NewPage();
        // Cleared after the total has been printed, and also between vendors, so that nothing is
        // carried onto the new page.
        pageKin_ = pageTax_ = 0;
    }

    void pageHead(const Addressee& to, const VendorMonth& m, double cash)
    {
        print::drawListHead(vp_, {.title = title_}, page_);
        vp_.setTableBorder(print::BorderNone);
        vp_.setTextAlign(print::AlignCenter);
        vp_.AddTable(QStringLiteral(">+800|<+4600|<+3300;"),
                     print::TableRows({text::Format(to.code, QStringLiteral("(0000)")), print::oneLine(to.name),
                                       QStringLiteral("殿")}),
                     print::TableRows(), 0, 0);
        vp_.Text(QStringLiteral("\r"));
        vp_.setTableBorder(print::BorderAll);
        vp_.setTextAlign(print::AlignCenter);
        // The amounts on the vendor's first page only; the labels on every page.
        auto cell = [&](const char16_t* label, double value) {
            return QString::fromUtf16(label) + u'\r' + (page_ == 1 ? amount(value) : QString());
        };
        vp_.AddTable(QStringLiteral(">+1450|>+1450|>+1450|>+1450|>+1450|>+1450;"),
                     print::TableRows({cell(u"総支払額", m.kin + m.tax), cell(u"現    金", cash),
                                       cell(u"支払手形", m.tegata), cell(u"安全会費", m.anzen),
                                       cell(u"立 替 金", m.tatekae), cell(u"会 費 Ⅱ", m.kaihi2)}),
                     print::TableRows(), 0, 0);
        vp_.Text(QStringLiteral("\r"));
        vp_.setTextAlign(print::AlignCenter);
        vp_.Text(QStringLiteral("明           細\r"));
        vp_.AddTable(kFormat, kHeader, QString(), 0, 0);
        vp_.setTableBorder(print::BorderAll);
        // Restarts the row count, which also ends the special states.
        rows_ = 1;
    }

    print::PageDocument& vp_;
    QString title_;
    int rows_ = kNoPage;
    int page_ = 1;
    double pageKin_ = 0, pageTax_ = 0;
};

// Used both for the printed heading and in the report's definition, so the two have the same
// wording.
QString statementTitle(const SelectionRun& run) { return run.month.key + QStringLiteral("月 支払明細書"); }

}  // namespace

bool writePaymentStatements(const SelectionRun& run, print::PageDocument& vp)
{
    // Read before the loop, so a vendor costs a hash lookup instead of queries of its own.
    const QHash<int, VendorMonth> month = readMonth(run.month);
    const std::vector<Addressee> addressees = readAddressees(run);

    StatementWriter writer(vp, statementTitle(run));
    bool printed = false;
    for (const Addressee& to : addressees) {
        const auto it = month.constFind(to.code);
        // The first test guards the two behind it, which read the entry. A vendor with header sums
        // but no project rows is passed over too, because vendor() could not draw a head for it.
        if (it == month.constEnd() || it->allZero() || it->projects.empty())
            continue;
        printed = true;
        writer.vendor(to, *it);
    }
    return printed;
}

const SelectionReport& paymentStatementReport()
{
    // The only difference in kind from a fixed-title report is the last argument: the title
    // function is passed along, since the title depends on the month chosen.
    static const SelectionReport report = a4Report(QStringLiteral("支払明細書"), print::Portrait,
                                                   &writePaymentStatements, &statementTitle);
    return report;
}

const ReportScreenSpec& paymentStatementScreen()
{
    static const ReportScreenSpec spec = selectionScreen("KJP0040", u"支払明細書  【 A4用紙 】", SelectionKind::Vendor,
                                                         paymentStatementReport());
    return spec;
}

}  // namespace reports::payments

TAKUCHO_REPORT_SCREEN(KJP0040, reports::payments::paymentStatementScreen);
