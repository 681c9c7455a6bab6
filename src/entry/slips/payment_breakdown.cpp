// The payment breakdown on the entry grid frame.
#include "entry/slips/payment_breakdown.h"

#include "entry/entry_values.h"
#include "entry/frame/code_columns.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/units.h"
#include "shell/codes.h"
#include "shell/forms.h"
#include "shell/lookups.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/picker.h"
#include "shell/today.h"

#include <cmath>

namespace entry::slips {

namespace {

using widgets::Grid;

// The columns stand in the order of PayCol, because next, nameCol and faultColumns refer to them
// by index. The next links run from the vendor through the amounts and the settlement date to the
// method, then to the vendor of the following row. The pay day lies outside that chain and leads
// back to Tegata.
EntryLayout breakdownLayout()
{
    using namespace Trait;
    const QString yen = QStringLiteral("0;[赤]-0");
    // The deductions hold nine digits: each shown whole.
    const QString deduction = WidestValue({9}, yen);
    return EntryLayout{
        .caption = QStringLiteral("支払内訳入力"),
        .columns = {
            {.caption = QStringLiteral("業者№"), .width = 50, .bytes = 4, .format = QStringLiteral("###0"),
             .searchKind = 1, .rule = Rule::OnEnter, .next = PayCol::Tegata, .nameCol = PayCol::VendorName,
             .picker = codes::VendorList()},
            {.caption = QStringLiteral("業者名"), .width = 135, .traits = Label},
            {.caption = QStringLiteral("総支払額"), .width = 95, .format = yen, .traits = Zero | Total | Number | Label},
            {.caption = QStringLiteral("支払手形"), .width = 95, .bytes = 11, .format = yen,
             .traits = Zero | Total | Number, .rule = Rule::OnEnter, .next = PayCol::Settlement},
            // A date shown as yyyy/mm/dd once taken; any other text stays for the check at the save.
            {.caption = QStringLiteral("手形決済日"), .width = 100, .bytes = 10, .rule = Rule::OnLeave,
             .next = PayCol::Anzen},
            {.caption = QStringLiteral("安全会費"), .width = 65, .bytes = 9, .format = yen,
             .traits = Zero | Total | Number, .rule = Rule::OnEnter, .next = PayCol::Kaihi2, .widest = deduction},
            {.caption = QStringLiteral("会費Ⅱ"), .width = 65, .bytes = 9, .format = yen, .traits = Zero | Total | Number,
             .rule = Rule::OnEnter, .next = PayCol::Tatekae, .widest = deduction},
            {.caption = QStringLiteral("立替金"), .width = 65, .bytes = 9, .format = yen, .traits = Zero | Total | Number,
             .rule = Rule::OnEnter, .next = PayCol::Method, .widest = deduction},
            {.caption = QStringLiteral("支払"), .width = 40, .bytes = 1, .searchKind = 2, .rule = Rule::OnEnter,
             .next = PayCol::Vendor, .nextRow = true, .nameCol = PayCol::MethodName,
             .lookup = {.master = &shell::master::Skub, .param = QStringLiteral("支払方法")},
             .picker = codes::PayMethodList()},
            {.caption = QStringLiteral("区分"), .width = 60, .traits = Label},
            // A header's key: typed on new rows only.
            {.caption = QStringLiteral("支払日"), .width = 40, .bytes = 2, .format = QStringLiteral("#0"),
             .rule = Rule::OnLeave, .next = PayCol::Tegata},
        },
        .totalsLabelCol = PayCol::VendorName,
        .totalsLabel = QStringLiteral("      【 計 】 "),
        .faultFields = kPaymentFaults.all(),
        .faultColumns = {{QStringLiteral("GYOSCD"), PayCol::Vendor}, {QStringLiteral("HARAIBI"), PayCol::PayDay},
                         {QStringLiteral("KESSAIBI"), PayCol::Settlement}, {QStringLiteral("HOUHOU"), PayCol::Method},
                         {QStringLiteral("TEGATA"), PayCol::Tegata}, {QStringLiteral("ANZEN"), PayCol::Anzen},
                         {QStringLiteral("KAIHI2"), PayCol::Kaihi2}, {QStringLiteral("TATEKAE"), PayCol::Tatekae}},
        .faultShown = FaultShown::InCell,
        // Wider than the breakdown's ten columns by the pay day's.
        .widthTwips = 12600,
        .gridTwips = {60, 840, 12450, 5760},
        .barTopTwips = 6800,
    };
}

// Everything but PayCollected reads as 振込. That is enough for loaded rows, whose method
// LoadPayments() has already reduced to the two codes.
QString methodName(int method)
{
    return method == shell::codes::PayCollected ? QStringLiteral("集金") : QStringLiteral("振込");
}

}  // namespace

// The constructor fills in today's month but loads nothing itself; the rows come when the check of
// the month box runs loadMonth().
KJI0020::KJI0020() : EntryFrame(breakdownLayout())
{
    setObjectName(QStringLiteral("KJI0020"));
    widgets::AddControls(this, {
                                   {.member = &monthBox_,
                                    .objectName = "cdtYMD",
                                    .format = QStringLiteral("yyyy/mm"),
                                    .caption = QStringLiteral("処理月"),
                                    .twips = {120, 240, 2205, 330}},
                               });
    setHeader({monthBox_});
    setInputOrder({monthBox_});
    setEnterCheck(monthBox_, [this] { return loadMonth(); });
    setPreviousInput(monthBox_, nullptr);
    // This screen's 終了 caption; every key from F1 to F12 stays the window's.
    setFunctionKey(1, QStringLiteral("  終了        ( &X )"), [this] { storeAndClose(); });

    monthBox_->setValue(shell::Today());
    monthBox_->setFocus();
}

bool KJI0020::loadMonth()
{
    // An empty month returns before anything is touched, so the rows and month_ of the last load
    // stay as they were.
    if (monthBox_->number() == 0)
        return false;
    loaded_ = LoadPayments(monthBox_->value());
    // Totals, saves and the comparison with other computers use month_, not the box, so a month
    // typed but not loaded can't redirect a save.
    month_ = monthBox_->value();
    showRows(loaded_.rows);
    beginEditing(int(loaded_.rows.size()));
    return true;
}

void KJI0020::showRows(const std::vector<PaymentRow>& rows)
{
    Grid::Batch batch(grid());
    growTo(int(rows.size()));
    for (const PaymentRow& p : rows) {
        // fillRow() locks the pay day cell, so the line that unlocks it for added rows has to come
        // after this call.
        fillRow(p.row, p);
        // A key typed here and not yet stored may still take another pay day.
        grid()->setCellEnabled(p.row, PayCol::PayDay, p.added);
    }
}

shell::OthersChanges KJI0020::othersChanges()
{
    // Compares the rows of the last check with the month as stored now. The result stays in met_,
    // which overwriteOthersChanges() and takeOthersChanges() both read, so this has to run before
    // either of them.
    met_ = MeetOthersPayments(month_, loaded_, checked_);
    return met_.changes;
}

void KJI0020::overwriteOthersChanges() { OverwriteOthersPayments(met_, loaded_); }

void KJI0020::takeOthersChanges()
{
    int named = -1;
    // This call also replaces loaded_ with the new reading, so the next save compares against what
    // is now stored. The row to go to comes back in named, or -1 when there is none.
    const std::vector<PaymentRow> rows = TakeOthersPayments(month_, met_, loaded_, checked_, &named);
    refillLines(
        [&] {
            showRows(rows);
            return int(rows.size());
        },
        named);
}

void KJI0020::fillRow(int r, const PaymentRow& p)
{
    Grid* g = grid();
    g->setCellText(r, PayCol::Vendor, QString::number(p.vendor));
    g->setCellText(r, PayCol::VendorName, p.vendorName);
    g->setCellText(r, PayCol::Invoiced, NumberText(p.invoiced));
    g->setCellText(r, PayCol::Tegata, NumberText(p.tegata));
    g->setCellText(r, PayCol::Settlement, p.settlementText);
    g->setCellText(r, PayCol::Anzen, NumberText(p.anzen));
    g->setCellText(r, PayCol::Kaihi2, NumberText(p.kaihi2));
    g->setCellText(r, PayCol::Tatekae, NumberText(p.tatekae));
    g->setCellText(r, PayCol::Method, QString::number(p.method));
    g->setCellText(r, PayCol::MethodName, methodName(p.method));
    // Cell and row data are set together, so vendorRule() does not mistake a freshly filled row
    // for one given another vendor.
    showPayDayOf(r, p.vendor, p.payDay);
    // A stored header's pay day is its key: another day is another header.
    g->setCellEnabled(r, PayCol::PayDay, false);
}

void KJI0020::showPayDayOf(int row, int vendor, int payDay)
{
    // The row data remembers the vendor the pay day belongs to. If it says 12 while the vendor
    // cell says 15, vendorRule() and gridRows() both treat the day as not belonging to the row.
    grid()->setCellText(row, PayCol::PayDay, QString::number(payDay));
    grid()->setRowData(row, vendor);
}

int KJI0020::payDayVendor(int row) const
{
    // A new row has no row data yet; the 0 returned for it differs from a real vendor code, so the
    // first vendor typed brings its own pay day.
    const int* vendor = grid()->rowDataAs<int>(row);
    return vendor ? *vendor : 0;
}

void KJI0020::resetHeader() { shell::FocusControl(monthBox_); }

// --- the cells ---

bool KJI0020::vendorRule(int row, bool told)
{
    Grid* g = grid();
    const QString text = g->cellText(row, PayCol::Vendor);
    if (text.isEmpty())
        return refuse(told, QStringLiteral("MSG0010"), QStringLiteral("業者№"));
    const double value = AmountValue(text);
    // The range is tested before the cast, because converting a double too large for an int is
    // undefined. A code beyond 99999 is treated as not on file without a read.
    const std::optional<Vendor> vendor = std::fabs(value) <= 99999 ? ReadVendor(int(value)) : std::optional<Vendor>();
    if (!vendor) {
        g->setCellText(row, PayCol::VendorName, QString());
        return refuse(told, QStringLiteral("MSG0060"), QStringLiteral("業者№"));
    }
    const int code = int(value);
    g->setCellText(row, PayCol::VendorName, vendor->shortName);
    // A new row, or one given another vendor, pays on that vendor's day.
    int payDay = g->cellText(row, PayCol::PayDay).toInt();
    // Example: a row with vendor 12 and day 20 is retyped as vendor 15, whose own day is 99. The
    // row data still says 12, so the day becomes 99 and the total is summed for 15 and 99.
    // Confirming 12 again would have kept the 20.
    if (payDayVendor(row) != code) {
        payDay = vendor->payDay;
        showPayDayOf(row, code, payDay);
    }
    g->setCellText(row, PayCol::Invoiced, NumberText(VendorPayTotal(month_, code, payDay)));
    recalcTotals();  // the new 総支払額 counts at once
    return true;
}

bool KJI0020::payDayRule(int row, bool told)
{
    Grid* g = grid();
    // 0 is the month end; a day of the month or 99.
    const double value = AmountValue(g->cellText(row, PayCol::PayDay));
    if (!IsPayDay(value))
        return refuse(told, QStringLiteral("MSG0110"), QStringLiteral("支払日"));  // kept for the check
    // A typed 0 turns into 99 here, so the cell shows the same key as a loaded month-end row.
    const int day = shell::codes::PayDayKey(int(value));
    const int vendor = int(AmountValue(g->cellText(row, PayCol::Vendor)));
    // Storing the vendor along with the day marks the typed day as this vendor's; otherwise
    // vendorRule() would replace it with the vendor's usual day.
    showPayDayOf(row, vendor, day);
    if (vendor > 0)
        g->setCellText(row, PayCol::Invoiced, NumberText(VendorPayTotal(month_, vendor, day)));
    recalcTotals();
    return true;
}

bool KJI0020::methodRule(int row, bool told)
{
    if (grid()->cellText(row, PayCol::Method).isEmpty())
        return refuse(told, QStringLiteral("MSG0010"), QStringLiteral("支払方法"));
    if (!lookUp(row, PayCol::Method, told))
        return false;
    // Only 集金 and 振込 are stored; another code would be saved as 振込.
    const double value = AmountValue(grid()->cellText(row, PayCol::Method));
    // The comparison is made on the double, so a fraction typed here matches neither code and is
    // not cut down to one of them.
    return value == shell::codes::PayCollected || value == shell::codes::PayTransfer
           || refuse(told, QStringLiteral("MSG0110"), QStringLiteral("支払方法"));
}

bool KJI0020::cellRule(int row, int col, bool told)
{
    Grid* g = grid();
    // Trimmed first, so the rules below see a cell of blanks as empty. Vendor, pay day and method
    // can return false here; amounts and the settlement date always pass and are judged by
    // CheckPayments() at the save.
    g->setCellText(row, col, g->cellText(row, col).trimmed());
    switch (col) {
    case PayCol::Vendor: return vendorRule(row, told);
    case PayCol::Tegata:
    case PayCol::Anzen:
    case PayCol::Kaihi2:
    case PayCol::Tatekae: {
        // A number no amount column holds stays as typed; the check refuses it.
        const double value = std::floor(AmountValue(g->cellText(row, col)));
        // Floored, not rounded: 1234.9 counts as 1234 and -1234.1 as -1235. gridRows() floors in
        // the same way, so the amount shown is the amount saved.
        if (FitsYen(value))
            g->setCellText(row, col, NumberText(value));
        recalcTotals();
        return true;
    }
    case PayCol::Settlement:
        if (const QDate date = ParseDateText(g->cellText(row, col)); date.isValid())
            g->setCellText(row, col, DateText(date));
        return true;
    case PayCol::PayDay: return payDayRule(row, told);
    case PayCol::Method: return methodRule(row, told);
    default: return true;
    }
}

// --- the save ---

std::vector<PaymentRow> KJI0020::gridRows() const
{
    const Grid* g = grid();
    std::vector<PaymentRow> rows;
    // Rows without a positive vendor number are left out, so a position in the result can differ
    // from the grid row. With grid rows 0 and 2 filled, the second entry has index 1 but p.row 2,
    // which is what a fault needs to point at the right cell.
    for (int r = 0; r < g->items(); ++r) {
        const auto cell = [&](int c) { return g->cellText(r, c).trimmed(); };
        const double vendor = AmountValue(cell(PayCol::Vendor));
        if (cell(PayCol::Vendor).isEmpty() || !(vendor > 0))
            continue;
        PaymentRow p;
        p.row = r;
        p.vendor = vendor < 100000 ? int(vendor) : 100000;  // beyond any code: refused as not on file
        // The stored pay day while the row keeps its vendor; else the vendor's.
        const QString payDay = cell(PayCol::PayDay);
        // When the row data matches the vendor, 20 stays 20 and 45 becomes 1000, which IsPayDay()
        // rejects. An empty day, or one taken for another vendor, becomes -1, and ResolvePayDays()
        // fills in the vendor's own day.
        const double day = AmountValue(payDay);
        // A day that is no pay day stays one the check refuses.
        p.payDay = payDay.isEmpty() || payDayVendor(r) != p.vendor ? -1 : IsPayDay(day) ? int(day) : 1000;
        p.tegata = std::floor(AmountValue(cell(PayCol::Tegata)));
        p.settlementText = cell(PayCol::Settlement);
        p.anzen = std::floor(AmountValue(cell(PayCol::Anzen)));
        p.kaihi2 = std::floor(AmountValue(cell(PayCol::Kaihi2)));
        p.tatekae = std::floor(AmountValue(cell(PayCol::Tatekae)));
        const double method = AmountValue(cell(PayCol::Method));
        // The range test again protects the cast; a number outside it becomes 0 and goes through
        // the check like a typed 0.
        p.method = std::fabs(method) < 1000 ? int(method) : 0;
        rows.push_back(std::move(p));
    }
    return rows;
}

std::optional<CellFault> KJI0020::checkLines()
{
    // checked_ is refilled at each check, and CheckPayments() writes the resolved pay days into
    // it. storeLines() and the handling of others' changes work from these rows instead of reading
    // the grid again, so they rely on this having run.
    checked_ = gridRows();
    return CheckPayments(checked_);
}

// SavePayments() throws ChangedElsewhere before its first write when another computer has changed
// one of the same headers; loaded_ is left as it was, ready for othersChanges().
void KJI0020::storeLines() { SavePayments(month_, loaded_, checked_); }
}  // namespace entry::slips

using entry::slips::KJI0020;
TAKUCHO_REGISTER_SCREEN(KJI0020);
