// The vendor ledger and the vendor expense-breakdown ledger.
#include "reports/ledgers/vendor_ledger.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "reports/document/ledger_document.h"
#include "reports/document/report_values.h"
#include "reports/ledgers/ledger_screens.h"
#include "shell/codes.h"
#include "shell/database.h"
#include "shell/report_run.h"

namespace reports {

namespace {

// Positions of a vendor ledger row after the six amount columns.
constexpr size_t kSum = 6, kTax = 7, kTotal = 8, kVendorWidth = 9;
// Positions of a breakdown row: 0 the expenses outside the columns, 1 to 9
// the columns, 10 経費小計.
constexpr size_t kSubtotal = 10, kExpenseWidth = 11;

// Both ends of `from` and `to` are included: 0 to kTotal gives nine amounts, 1 to kSubtotal ten.
// With the two leading texts that makes 11 and 12 cells, the counts the head and format functions
// below must keep to.
QStringList row(const QString& first, const QString& second, const Sums& sums, size_t from, size_t to)
{
    QStringList cells{first, second};
    for (size_t i = from; i <= to; ++i)
        cells << amountText(sums[i]);
    return cells;
}

// Monthly runs share one caption for both ledgers; `breakdown` only matters for the cumulative
// ones.
QString caption(MonthMode mode, bool breakdown)
{
    if (mode == MonthMode::Monthly)
        return QStringLiteral("月別「業者台帳」");
    return breakdown ? QStringLiteral("累計業者別経費台帳") : QStringLiteral("累計業者別台帳");
}

// The run's sums: read by its first vendor ledger, every group's its part.
const std::vector<VendorSums>& runSums(ReportRun& run, MonthMode mode)
{
    // The key carries the mode because the two modes sum different months. The sums are still by
    // account here, so both ledgers and every breakdown group can draw on one reading.
    return run.reads().once<std::vector<VendorSums>>(QStringLiteral("vendor sums %1").arg(int(mode)),
                                                     [&] { return readVendorSums(periodOf(run), mode); });
}

}  // namespace

// A breakdown row needs this note because its 経費小計 also counts expenses that stand in none of the
// page's columns, so the visible amounts may add up to less.
QString expenseNote() { return QStringLiteral("※経費小計は全ての経費の小計です。（本ページ小計ではありません）"); }

LedgerQuery vendorSumsQuery(const LedgerPeriod& period, MonthMode mode)
{
    LedgerQuery q;
    // The year goes in first because its placeholder stands before the month condition in the
    // WHERE; values added by monthCondition have to follow it.
    q.params = {period.year};
    const QString month = monthCondition("s", mode, period.month, q.params);
    // Null vendors fall into one group with vendor 0, and the name is looked up per grouped row,
    // not per invoice line. The first arg fills %1; the second fills %2 with the month condition
    // and %3 with monthParts, though %3 comes first in the text. readVendorSums depends on the
    // ORDER BY.
    q.sql = QStringLiteral(
                "SELECT g.V, g.Z, g.A, g.T, (SELECT GYOSNM FROM GYOS_MST WHERE GYOSCD = g.V) AS GYOSNM FROM ("
                "SELECT ifnull(s.GYOSCD, 0) AS V, s.ZAIMCD AS Z, SUM(s.KINGAKU) AS A, SUM(s.Tax) AS T "
                "FROM KOJI_MST k %3JOIN SEIK_HYO s ON s.KOJICD = k.KOJICD "
                "WHERE k.NENDO = ? AND k.BUCD <> %1 AND %2 GROUP BY V, Z) g ORDER BY g.V, g.Z")
                .arg(shell::codes::OverheadWorkType)
                .arg(month, monthParts(mode));
    return q;
}

std::vector<VendorSums> readVendorSums(const LedgerPeriod& period, MonthMode mode)
{
    const LedgerQuery q = vendorSumsQuery(period, mode);
    std::vector<VendorSums> vendors;
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, q.sql, db::ReadOnly, q.params);
    for (; !rs.Eof(); rs.MoveNext()) {
        const int vendor = rs.value(u"V").toInt();
        // Only the last vendor is compared, which is enough because the rows arrive sorted by
        // vendor. Rows for 5, 5 and 7 give two entries, the first with two accounts; unsorted rows
        // would split a vendor.
        if (vendors.empty() || vendors.back().vendor != vendor)
            vendors.push_back({vendor, db::NzText(rs.value(u"GYOSNM")), {}});
        vendors.back().accounts.push_back({rs.value(u"Z"), rs.value(u"A").toDouble(), rs.value(u"T").toDouble()});
    }
    return vendors;
}

std::vector<LedgerLine> vendorLedgerLines(const AccountGroups& groups, const std::vector<VendorSums>& vendors,
                                          MonthMode mode)
{
    // The vendors are added without group keys, so 【総計】 is the one closing row.
    ControlBreak walk(kVendorWidth, {},
                      [](const Sums& s) { return row(QStringLiteral("【総計】"), {}, s, 0, kTotal); });
    Sums sums(kVendorWidth);
    for (const VendorSums& v : vendors) {
        // `sums` is reused for each vendor and must be cleared first, or the previous vendor's
        // amounts would carry over. The row lambda below reads it by reference, so a row has to be
        // built before the next clearing.
        std::fill(sums.begin(), sums.end(), 0.0);
        for (const AccountAmount& a : v.accounts) {
            // Lines of the other groups count nowhere, not even their tax.
            const int column = groups.amountColumn(a.account);
            if (column < 0)
                continue;
            sums[size_t(column)] += a.amount;
            sums[kTax] += a.tax;
        }
        // The derived positions are filled once the accounts are spread. Amounts of 100 and 50
        // with a tax of 15 give 合計 150 and 総合計 165.
        for (int c = 0; c < kAmountColumns; ++c)
            sums[kSum] += sums[size_t(c)];
        sums[kTotal] = sums[kSum] + sums[kTax];
        // The modes differ when tax cancels the amounts: 合計 100 with 消費税 -100 is drawn monthly,
        // but not cumulatively, where 総合計 is 0.
        const bool draw = mode == MonthMode::Monthly ? sums[kSum] != 0 || sums[kTax] != 0 : sums[kTotal] != 0;
        walk.add({}, sums, draw, [&] { return row(codeText(v.vendor), v.name, sums, 0, kTotal); });
    }
    walk.finish();
    // When no vendor was drawn the result is empty, without even a 【総計】, and printVendorLedger
    // takes that as nothing to print.
    return walk.drew() ? std::move(walk.lines()) : std::vector<LedgerLine>{};
}

std::vector<LedgerLine> vendorExpenseLines(const AccountGroups& groups, int breakdown,
                                           const std::vector<VendorSums>& vendors)
{
    const std::vector<ExpenseSlot>& columns = groups.expenseColumns(breakdown);
    if (columns.empty())
        return {};
    // The cells start at position 1: position 0 has no column of its own and shows only through
    // 経費小計.
    ControlBreak walk(kExpenseWidth, {},
                      [](const Sums& s) { return row(QStringLiteral("【総計】"), {}, s, 1, kSubtotal); });
    Sums sums(kExpenseWidth);
    for (const VendorSums& v : vendors) {
        std::fill(sums.begin(), sums.end(), 0.0);
        for (const AccountAmount& a : v.accounts) {
            // A negative position means the account does not count here. Position 0 is an expense
            // outside this group's columns; it still goes into 経費小計 below.
            const int at = groups.expensePosition(breakdown, a.account);
            if (at < 0)
                continue;
            sums[size_t(at)] += a.amount;
            sums[kSubtotal] += a.amount;
        }
        double onColumns = 0;
        // Position 0 is left out of the row test. A vendor with only 500 there is not drawn,
        // although its 経費小計 is 500; with another 200 in a column it is drawn, showing 200 and 700.
        for (size_t i = 1; i <= kExpenseSlots; ++i)
            onColumns += sums[i];
        walk.add({}, sums, onColumns != 0, [&] { return row(codeText(v.vendor), v.name, sums, 1, kSubtotal); });
    }
    walk.finish();
    return walk.drew() ? std::move(walk.lines()) : std::vector<LedgerLine>{};
}

QStringList vendorLedgerHead(const AccountGroups& groups)
{
    QStringList heads{QStringLiteral("業者C"), QStringLiteral("業者名")};
    // The loop stops one short because the last amount column takes the fixed head 経費小計. The three
    // heads after it stand over kSum, kTax and kTotal.
    for (int c = 0; c < kAmountColumns - 1; ++c)
        heads << groups.head(c);
    heads << QStringLiteral("経費小計") << QStringLiteral("合計") << QStringLiteral("消費税")
          << QStringLiteral("総合計");
    return ledgerHead(heads);
}

QString vendorLedgerFormat(MonthMode mode)
{
    const QString amount = mode == MonthMode::Monthly ? QStringLiteral(">+1400") : QStringLiteral(">+1450");
    QStringList pieces{QStringLiteral(">+1000"), QStringLiteral("<+2400")};
    // One piece for each amount position, so that the format has as many columns as the cells from
    // row() and the heads.
    for (size_t i = 0; i < kVendorWidth; ++i)
        pieces << amount;
    return tableRow(pieces);
}

QStringList vendorExpenseHead(const AccountGroups& groups, int breakdown)
{
    const std::vector<ExpenseSlot>& columns = groups.expenseColumns(breakdown);
    QStringList heads{QStringLiteral("業者C"), QStringLiteral("業者名")};
    // A group with fewer accounts than slots gets empty heads for the rest. Four accounts leave
    // five blank heads, which keeps 経費小計 over its own column.
    for (size_t i = 0; i < kExpenseSlots; ++i)
        heads << (i < columns.size() ? columns[i].name : QString());
    heads << QStringLiteral("経費小計");
    return ledgerHead(heads);
}

QString vendorExpenseFormat()
{
    QStringList pieces{QStringLiteral(">+1000"), QStringLiteral("<+2400")};
    // The extra piece is for 経費小計, after the account columns.
    for (size_t i = 0; i < kExpenseSlots + 1; ++i)
        pieces << QStringLiteral(">+1400");
    return tableRow(pieces);
}

int writeVendorLedger(print::PageDocument& vp, const LedgerPeriod& period, MonthMode mode, const AccountGroups& groups,
                      const std::vector<LedgerLine>& lines, const QDateTime& printedAt)
{
    const QString end = mode == MonthMode::Monthly ? QStringLiteral("月 業者別台帳")
                                                   : QStringLiteral("月 累計業者別台帳");
    LedgerDocument doc(vp, yearMonthTitle(period.year, period.month, end), vendorLedgerFormat(mode),
                       vendorLedgerHead(groups), printedAt);
    // The lines go between begin and end, and the pages are counted only after end.
    doc.begin();
    drawLedgerLines(doc, lines);
    doc.end();
    return vp.PageCount();
}

int writeVendorExpenseLedger(print::PageDocument& vp, const LedgerPeriod& period, MonthMode mode, int breakdown,
                             const AccountGroups& groups, const std::vector<LedgerLine>& lines,
                             const QDateTime& printedAt)
{
    const QString end = mode == MonthMode::Monthly ? QStringLiteral("月 業者別経費内訳台帳")
                                                   : QStringLiteral("月 累計業者別経費内訳台帳");
    LedgerDocument doc(vp, yearMonthTitle(period.year, period.month, end), vendorExpenseFormat(),
                       vendorExpenseHead(groups, breakdown), printedAt);
    // The group and its note are handed over before begin, ahead of any drawing.
    doc.setBreakdown(breakdown, expenseNote());
    doc.begin();
    drawLedgerLines(doc, lines);
    doc.end();
    return vp.PageCount();
}

bool printVendorLedger(MonthMode mode, ReportRun& run)
{
    const QDateTime printedAt = QDateTime::currentDateTime();
    shell::BusyCursor busy;  // reading the sums takes a moment of its own
    const AccountGroups& groups = accountGroupsOf(run);
    const std::vector<LedgerLine> lines = vendorLedgerLines(groups, runSums(run, mode), mode);
    // Leaving here means run.draw is not called, so an empty ledger opens no document.
    if (lines.empty())
        return false;
    // The busy cursor covers only the reading and is put back before drawing starts.
    busy.restore();
    run.draw(caption(mode, false), [&](print::PageDocument& vp) {
        writeVendorLedger(vp, periodOf(run), mode, groups, lines, printedAt);
        return true;
    });
    return true;
}

bool printVendorExpenseLedger(MonthMode mode, ReportRun& run)
{
    const QDateTime printedAt = QDateTime::currentDateTime();
    shell::BusyCursor busy;  // reading the sums takes a moment of its own
    const AccountGroups& groups = accountGroupsOf(run);
    // A group without accounts is turned away before runSums, so it causes no database reading by
    // itself.
    if (groups.expenseColumns(run.group()).empty())
        return false;
    // run.group() picks the columns, while the sums are the same for every group of the run.
    const std::vector<LedgerLine> lines = vendorExpenseLines(groups, run.group(), runSums(run, mode));
    if (lines.empty())
        return false;
    busy.restore();
    run.draw(caption(mode, true), [&](print::PageDocument& vp) {
        writeVendorExpenseLedger(vp, periodOf(run), mode, run.group(), groups, lines, printedAt);
        return true;
    });
    return true;
}

}  // namespace reports
