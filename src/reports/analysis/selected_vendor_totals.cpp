// The selected-vendor totals: the sums made by one grouped query over the
// grid's vendors, names from one set of lookups, rows and pages through the
// ledger document.
#include "reports/analysis/selected_vendor_totals.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/text/format.h"
#include "reports/analysis/analysis_screens.h"
#include "reports/document/ledger_document.h"
#include "reports/document/report_values.h"
#include "shell/database.h"
#include "shell/lookups.h"
#include "shell/menu.h"
#include "shell/period.h"

#include <cmath>

namespace reports::analysis {

namespace {

// Prints what was paid to chosen vendors, with a subtotal for each vendor and a grand total.
// printSelectedVendorTotals parses the codes, and writeVendorTotals runs one grouped query and
// feeds its rows to VendorTotalsDocument, which places a subtotal where the vendor changes. That
// works only because the query returns each vendor's rows together. finish must follow the last
// add, since it closes the last vendor and completes the grand total.
const QString kTitle = QStringLiteral("指定業者支払集計");
// The nine columns match kHeader, vendorTotalsRow and sumsRow by position, so a column changed in
// one must change in all.
const QString kFormat = QStringLiteral(">+600|<+1800|>+1150|<+2200|>+500|<+1200|>+1400|>+1400|>+1400;");
const QStringList kHeader = ledgerHead({QStringLiteral("業C"), QStringLiteral("業者名"), QStringLiteral("工事C"),
                                        QStringLiteral("工事名"), QStringLiteral("科C"), QStringLiteral("科目名"),
                                        QStringLiteral("支払金額"), QStringLiteral("消費税"),
                                        QStringLiteral("総支払額")});

struct Sums {
    double amount = 0, tax = 0, total = 0;
    // All three must be 0: an amount of 100 with a tax of -100 totals 0 but still counts as
    // something.
    bool isZero() const { return amount == 0 && tax == 0 && total == 0; }
    void add(const Sums& s)
    {
        amount += s.amount;
        tax += s.tax;
        total += s.total;
    }
};

QStringList sumsRow(const QString& label, const Sums& s)
{
    // Five empty cells put the label in the sixth column, under the account name, and the three
    // sums in the last three of the nine.
    QStringList cells(5);
    return cells << label << amountText(s.amount) << amountText(s.tax) << amountText(s.total);
}

}  // namespace

QString vendorTotalsSql(int vendors)
{
    // Lines without a project, or whose project has no work type, fail the
    // project's conditions.
    QString in = QStringLiteral("?");
    // The list starts with one placeholder, so 3 vendors give "?, ?, ?". The count must equal the
    // number of vendor values bound after the year and the month's bound.
    for (int i = 1; i < vendors; ++i)
        in += QStringLiteral(", ?");
    // total() gives 0 for a group whose values are all Null, where sum() would give Null. Lines
    // with no vendor count as vendor 0, so they appear only when 0 is among the codes.
    return QStringLiteral("SELECT ifnull(S.GYOSCD, 0) AS VENDOR, ifnull(S.KOJICD, 0) AS PROJECT,"
                          " ifnull(S.ZAIMCD, 0) AS ACCOUNT, total(S.KINGAKU) AS AMOUNT, total(S.Tax) AS TAX"
                          " FROM SEIK_HYO S JOIN KOJI_MST K ON K.KOJICD = S.KOJICD"
                          " WHERE K.NENDO = ?1 AND K.BUCD <> 90 AND %1 AND ifnull(S.GYOSCD, 0) IN (")
               .arg(shell::StoredDateInSql(u"S.YMD", {}, u"?2"))
           + in
           + QStringLiteral(") GROUP BY ifnull(S.GYOSCD, 0), ifnull(S.KOJICD, 0), ifnull(S.ZAIMCD, 0)"
                            " ORDER BY 1, 2, 3");
}

QString vendorTotalsTitle(const VendorTotalsRequest& request)
{
    return text::Format(request.year, QStringLiteral("0000")) + QStringLiteral("年度 ")
           + text::Format(request.month, QStringLiteral("yyyy/mm")) + QStringLiteral("月まで ") + kTitle;
}

QStringList vendorTotalsRow(int vendor, const QString& vendorName, double project, const QString& projectName,
                            int account, const QString& accountName, double amount, double tax)
{
    return {codeText(vendor),   vendorName,      projectCodeText(project), projectName, codeText(account), accountName,
            amountText(amount), amountText(tax), amountText(amount + tax)};
}

// What has to last from one add to the next: the open vendor with its running sums, and the grand
// total, which grows only when a vendor is closed.
struct VendorTotalsDocument::State {
    State(print::PageDocument& vp, const VendorTotalsRequest& request, const QDateTime& start)
        : doc(vp, vendorTotalsTitle(request), kFormat, kHeader, start)
    {}
    LedgerDocument doc;
    Sums vendorSums, grand;
    int vendor = 0;
    bool first = true;
};

VendorTotalsDocument::VendorTotalsDocument(print::PageDocument& vp, const VendorTotalsRequest& request,
                                           const QDateTime& start)
    : d_(std::make_unique<State>(vp, request, start))
{
    // The document is begun before any group is known, so a run that draws nothing still leaves
    // its caller a begun document.
    d_->doc.begin();
}

// Defined here, where State is complete, because unique_ptr needs the full type to delete it.
VendorTotalsDocument::~VendorTotalsDocument() = default;

void VendorTotalsDocument::add(const VendorGroup& g)
{
    State& d = *d_;
    if (d.first || g.vendor != d.vendor) {
        // On the first group the sums are still 0, so no subtotal is drawn. Afterwards, a vendor
        // with rows of 1000 + 100 and 500 + 50 closes with 1500, 150 and 1650 when the next vendor
        // arrives.
        if (!d.vendorSums.isZero()) {
            d.doc.groupRow(sumsRow(QStringLiteral("  【計】"), d.vendorSums));
            d.grand.add(d.vendorSums);
        }
        d.vendor = g.vendor;
        d.vendorSums = {};
        d.first = false;
    }
    // This test must agree with drawn(), which decides whether the names are looked up; otherwise
    // a row could be drawn without names.
    const Sums sums{g.amount, g.tax, g.amount + g.tax};
    if (sums.isZero())
        return;
    d.vendorSums.add(sums);
    d.doc.detailRow(vendorTotalsRow(g.vendor, g.vendorName, g.project, g.projectName, g.account, g.accountName,
                                    g.amount, g.tax));
}

bool VendorTotalsDocument::finish()
{
    State& d = *d_;
    if (!d.doc.hasRows())
        return false;
    // No later group arrives to close the last vendor, so it is closed here, and its sums must
    // reach the grand total before that row is drawn.
    if (!d.vendorSums.isZero()) {
        d.doc.closingRow(sumsRow(QStringLiteral("  【計】"), d.vendorSums));
        d.grand.add(d.vendorSums);
    }
    d.doc.closingRow(sumsRow(QStringLiteral("  【総計】"), d.grand));
    d.doc.end();
    return true;
}

bool writeVendorTotals(print::PageDocument& vp, const VendorTotalsRequest& request, const QDateTime& start)
{
    VendorTotalsDocument doc(vp, request, start);
    QList<double> vendors;
    // Codes 5, 3, 5 become 5, 3, so the statement gets two placeholders and two values.
    for (const double v : request.vendors)
        if (!vendors.contains(v))
            vendors << v;
    if (vendors.isEmpty())
        return false;

    // Same order as the statement's placeholders: ?1 the year, ?2 the month's bound, then the
    // vendors.
    QVariantList params{request.year, shell::MonthBound(request.month)};
    for (const double v : vendors)
        params << v;
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, vendorTotalsSql(int(vendors.size())), db::ReadOnly, params);
    shell::Lookups names;
    int named = 0;
    QString vendorName;
    for (; !rs.Eof(); rs.MoveNext()) {
        VendorGroup g;
        g.vendor = rs.value(u"VENDOR").toInt();
        g.project = rs.value(u"PROJECT").toDouble();
        g.account = rs.value(u"ACCOUNT").toInt();
        g.amount = rs.value(u"AMOUNT").toDouble();
        g.tax = rs.value(u"TAX").toDouble();
        if (doc.drawn(g.amount, g.tax)) {
            // One lookup serves all of a vendor's rows, as they come together. `named` starts at
            // 0, which can be a real code, so the null name is what forces the first lookup.
            if (vendorName.isNull() || g.vendor != named) {
                vendorName = names.GetGyosText(g.vendor, shell::NameKind::Short);
                named = g.vendor;
            }
            g.vendorName = vendorName;
            g.projectName = names.GetKojiName(g.project, shell::NameKind::Short);
            g.accountName = names.GetZaimName(g.account);
        }
        // Groups that get no row are passed on too, with empty names; add still needs them to
        // notice a change of vendor.
        doc.add(g);
    }
    return doc.finish();
}

bool printSelectedVendorTotals(ReportRun& run)
{
    const ReportConditions& c = run.conditions();
    VendorTotalsRequest request{c.year, c.month, {}};
    // The grid is read once for the run; a text that is no number selects nothing.
    for (const QString& t : c.codeTexts) {
        bool ok = false;
        const double v = t.trimmed().toDouble(&ok);
        if (ok && std::isfinite(v))
            request.vendors << v;
    }
    const QDateTime start = QDateTime::currentDateTime();
    return run.draw(kTitle, [&](print::PageDocument& vp) { return writeVendorTotals(vp, request, start); });
}

const ReportScreenSpec& kjp0280()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const ReportScreenSpec spec = analysisScreen("KJP0280", {&printSelectedVendorTotals});
    return spec;
}

}  // namespace reports::analysis

TAKUCHO_REPORT_SCREEN(KJP0280, reports::analysis::kjp0280);
