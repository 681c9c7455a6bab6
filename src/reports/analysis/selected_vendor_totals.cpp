// The selected-vendor totals: the sums made by one grouped query over the
// grid's vendors, names from one set of lookups, rows and pages through the
// ledger document.
#include "reports/analysis/selected_vendor_totals.h"

#include "masters/lists/master_lists.h"
#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/text/format.h"
#include "reports/analysis/analysis_screens.h"
#include "reports/ledgers/ledger_document.h"
#include "shell/database.h"
#include "shell/lookups.h"
#include "shell/menu.h"

#include <cmath>

namespace reports::analysis {

namespace {

const QString kTitle = QStringLiteral("指定業者支払集計");
const QString kFormat = QStringLiteral(">+600|<+1800|>+1150|<+2200|>+500|<+1200|>+1400|>+1400|>+1400;");
const QString kHeader = QStringLiteral("\r業C\r|業者名|工事C|工事名|科C|科目名|支払金額|消費税|総支払額;");

struct Sums {
    double amount = 0, tax = 0, total = 0;
    bool isZero() const { return amount == 0 && tax == 0 && total == 0; }
    void add(const Sums& s)
    {
        amount += s.amount;
        tax += s.tax;
        total += s.total;
    }
};

QString sumsRow(const QString& label, const Sums& s)
{
    return QStringLiteral("|||||") + label + u'|' + amountText(s.amount) + u'|' + amountText(s.tax) + u'|'
           + amountText(s.total) + u';';
}

}  // namespace

QString vendorTotalsSql(int vendors)
{
    // Lines without a project, or whose project has no work type, fail the
    // project's conditions.
    QString in = QStringLiteral("?");
    for (int i = 1; i < vendors; ++i)
        in += QStringLiteral(", ?");
    return QStringLiteral("SELECT ifnull(S.GYOSCD, 0), ifnull(S.KOJICD, 0), ifnull(S.ZAIMCD, 0),"
                          " total(S.KINGAKU), total(S.Tax)"
                          " FROM SEIK_HYO S JOIN KOJI_MST K ON K.KOJICD = S.KOJICD"
                          " WHERE K.NENDO = ? AND K.BUCD <> 90 AND S.YMD < ? AND ifnull(S.GYOSCD, 0) IN (")
           + in
           + QStringLiteral(") GROUP BY ifnull(S.GYOSCD, 0), ifnull(S.KOJICD, 0), ifnull(S.ZAIMCD, 0)"
                            " ORDER BY 1, 2, 3");
}

QString vendorTotalsTitle(const VendorTotalsRequest& request)
{
    return text::Format(request.year, QStringLiteral("0000")) + QStringLiteral("年度 ")
           + text::Format(request.month, QStringLiteral("yyyy/mm")) + QStringLiteral("月まで ") + kTitle;
}

QString vendorTotalsRow(int vendor, const QString& vendorName, double project, const QString& projectName,
                        int account, const QString& accountName, double amount, double tax)
{
    using masters::tableCell;
    const QChar bar = u'|';
    return text::Format(vendor, QStringLiteral("###0")) + bar + tableCell(vendorName) + bar
           + text::Format(project, QStringLiteral("######0.00")) + bar + tableCell(projectName) + bar
           + text::Format(account, QStringLiteral("#0")) + bar + tableCell(accountName) + bar + amountText(amount)
           + bar + amountText(tax) + bar + amountText(amount + tax) + u';';
}

bool writeVendorTotals(print::PageDocument& vp, const VendorTotalsRequest& request, const QDateTime& start)
{
    LedgerDocument doc(vp, vendorTotalsTitle(request), kFormat, kHeader, start);
    doc.begin();
    QList<double> vendors;
    for (const double v : request.vendors)
        if (!vendors.contains(v))
            vendors << v;
    if (vendors.isEmpty())
        return false;

    QVariantList params{request.year, request.month.addMonths(1)};
    for (const double v : vendors)
        params << v;
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, vendorTotalsSql(int(vendors.size())), db::ReadOnly, params);

    shell::Lookups names;
    Sums vendorSums, grand;
    int vendor = 0;
    bool first = true;
    QString vendorName;
    for (; !rs.Eof(); rs.MoveNext()) {
        const int v = rs.value(0).toInt();
        if (first || v != vendor) {
            if (!vendorSums.isZero()) {
                doc.groupRow(sumsRow(QStringLiteral("  【計】"), vendorSums));
                grand.add(vendorSums);
            }
            vendor = v;
            vendorName = names.GetGyosText(vendor, shell::NameKind::Short);
            vendorSums = {};
            first = false;
        }
        const Sums group{rs.value(3).toDouble(), rs.value(4).toDouble(), rs.value(3).toDouble() + rs.value(4).toDouble()};
        if (group.isZero())
            continue;
        vendorSums.add(group);
        const double project = rs.value(1).toDouble();
        const int account = rs.value(2).toInt();
        doc.detailRow(vendorTotalsRow(vendor, vendorName, project, names.GetKojiName(project, shell::NameKind::Short),
                                      account, names.GetZaimName(account), group.amount, group.tax));
    }
    if (!doc.hasRows())
        return false;
    if (!vendorSums.isZero()) {
        doc.closingRow(sumsRow(QStringLiteral("  【計】"), vendorSums));
        grand.add(vendorSums);
    }
    doc.closingRow(sumsRow(QStringLiteral("  【総計】"), grand));
    doc.end();
    return true;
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
    static const ReportScreenSpec spec = analysisScreen("KJP0280", {&printSelectedVendorTotals});
    return spec;
}

}  // namespace reports::analysis

TAKUCHO_REPORT_SCREEN(KJP0280, reports::analysis::kjp0280);
