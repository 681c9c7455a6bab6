// The payment breakdown on the entry grid frame.
#include "entry/slips/payment_breakdown.h"

#include "entry/entry_values.h"
#include "masters/recordmaster/record_store.h"
#include "shell/codes.h"
#include "shell/forms.h"
#include "shell/lookups.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/picker.h"
#include "shell/today.h"
#include "platform/widgets/units.h"

#include <cmath>

namespace entry::slips {

namespace {

using widgets::Grid;

// Out of sight beside the pay day: the vendor it was taken for. A row
// whose vendor code was changed gets the new vendor's pay day.
constexpr int PayDayVendorCol = PayCol::Count;

EntryLayout breakdownLayout()
{
    using namespace Trait;
    const QString yen = QStringLiteral("0;[赤]-0");
    return EntryLayout{
        .caption = QStringLiteral("支払内訳入力"),
        .columns = {
            {.caption = QStringLiteral("業者№"), .width = 50, .bytes = 4, .format = QStringLiteral("###0"),
             .searchKind = 1, .rule = Rule::OnEnter, .next = PayCol::Tegata},
            {.caption = QStringLiteral("業者名"), .width = 135, .traits = Label},
            {.caption = QStringLiteral("総支払額"), .width = 95, .format = yen, .traits = Zero | Total | Number | Label},
            {.caption = QStringLiteral("支払手形"), .width = 95, .bytes = 11, .format = yen,
             .traits = Zero | Total | Number, .rule = Rule::OnEnter, .next = PayCol::Settlement},
            {.caption = QStringLiteral("手形決済日"), .width = 100, .bytes = 10, .next = PayCol::Anzen},
            {.caption = QStringLiteral("安全会費"), .width = 65, .bytes = 9, .format = yen,
             .traits = Zero | Total | Number, .rule = Rule::OnEnter, .next = PayCol::Kaihi2},
            {.caption = QStringLiteral("会費Ⅱ"), .width = 65, .bytes = 9, .format = yen, .traits = Zero | Total | Number,
             .rule = Rule::OnEnter, .next = PayCol::Tatekae},
            {.caption = QStringLiteral("立替金"), .width = 65, .bytes = 9, .format = yen, .traits = Zero | Total | Number,
             .rule = Rule::OnEnter, .next = PayCol::Method},
            {.caption = QStringLiteral("支払"), .width = 40, .bytes = 1, .searchKind = 2, .rule = Rule::OnEnter,
             .next = PayCol::Vendor, .nextRow = true},
            {.caption = QStringLiteral("区分"), .width = 60, .traits = Label},
            // A header's key: typed on new rows only.
            {.caption = QStringLiteral("支払日"), .width = 40, .bytes = 2, .format = QStringLiteral("#0"),
             .rule = Rule::OnLeave, .next = PayCol::Tegata},
            {.width = 0, .traits = Label | NoCopy},
        },
        .totalsLabelCol = PayCol::VendorName,
        .totalsLabel = QStringLiteral("      【 計 】 "),
        // Wider than the breakdown's ten columns by the pay day's.
        .widthTwips = 12600,
        .gridTwips = QRect(60, 840, 12450, 5760),
        .barTopTwips = 6800,
    };
}

QString methodName(int method) { return method == shell::codes::PayCollected ? QStringLiteral("集金") : QStringLiteral("振込"); }

}  // namespace

KJI0020::KJI0020() : EntryFrame(breakdownLayout())
{
    setObjectName(QStringLiteral("KJI0020"));
    pfgSeik = grid();

    cdtYMD = new widgets::ImDate(this);
    cdtYMD->setObjectName(QStringLiteral("cdtYMD"));
    cdtYMD->setFormat(QStringLiteral("yyyy/mm"));
    cdtYMD->setCaption(QStringLiteral("処理月"));
    widgets::placeTwips(cdtYMD, 120, 240, 2205, 330);

    setHeader({cdtYMD});
    setInputOrder({cdtYMD});
    setEnterCheck(cdtYMD, [this] { return loadMonth(); });
    setPreviousInput(cdtYMD, nullptr);
    // This screen's 終了 caption; every key from F1 to F12 stays the window's.
    setFunctionKey(1, QStringLiteral("  終了        ( &X )"), [this] { storeAndClose(); });

    cdtYMD->setValue(shell::Today());
    cdtYMD->setFocus();
}

bool KJI0020::loadMonth()
{
    if (cdtYMD->number() == 0)
        return false;
    const LoadedPayments payments = LoadPayments(cdtYMD->value());
    month_ = cdtYMD->value();
    loaded_ = payments.keys;
    {
        Grid::Batch batch(pfgSeik);
        growTo(int(payments.rows.size()));
        for (const PaymentRow& p : payments.rows) {
            const int r = p.row;
            pfgSeik->setCellText(r, PayCol::Vendor, QString::number(p.vendor));
            pfgSeik->setCellText(r, PayCol::VendorName, p.vendorName);
            pfgSeik->setCellText(r, PayCol::Invoiced, NumberText(p.invoiced));
            pfgSeik->setCellText(r, PayCol::Tegata, NumberText(p.tegata));
            pfgSeik->setCellText(r, PayCol::Settlement, p.settlementText);
            pfgSeik->setCellText(r, PayCol::Anzen, NumberText(p.anzen));
            pfgSeik->setCellText(r, PayCol::Kaihi2, NumberText(p.kaihi2));
            pfgSeik->setCellText(r, PayCol::Tatekae, NumberText(p.tatekae));
            pfgSeik->setCellText(r, PayCol::Method, QString::number(p.method));
            pfgSeik->setCellText(r, PayCol::MethodName, methodName(p.method));
            showPayDayOf(r, p.vendor, p.payDay);
            // A stored header's pay day is its key: another day is another header.
            pfgSeik->setCellEnabled(r, PayCol::PayDay, false);
        }
    }
    beginEditing(int(payments.rows.size()));
    return true;
}

void KJI0020::showPayDayOf(int row, int vendor, int payDay)
{
    pfgSeik->setCellText(row, PayCol::PayDay, QString::number(payDay));
    pfgSeik->setCellText(row, PayDayVendorCol, QString::number(vendor));
}

void KJI0020::resetHeader() { shell::FocusControl(cdtYMD); }

// --- the cells ---

bool KJI0020::cellRule(int row, int col, bool told)
{
    const QString text = pfgSeik->cellText(row, col).trimmed();
    pfgSeik->setCellText(row, col, text);
    switch (col) {
    case PayCol::Vendor: {
        if (text.isEmpty()) {
            shell::RefuseCell(pfgSeik, QStringLiteral("MSG0010"), QStringLiteral("業者№"));
            return false;
        }
        const double value = AmountValue(text);
        const std::optional<Vendor> vendor =
            std::fabs(value) <= 99999 ? ReadVendor(int(value)) : std::optional<Vendor>();
        if (!vendor) {
            pfgSeik->setCellText(row, PayCol::VendorName, QString());
            shell::RefuseCell(pfgSeik, QStringLiteral("MSG0060"), QStringLiteral("業者№"));
            return false;
        }
        const int code = int(value);
        pfgSeik->setCellText(row, PayCol::VendorName, vendor->shortName);
        // A new row, or one given another vendor, pays on that vendor's day.
        int payDay = pfgSeik->cellText(row, PayCol::PayDay).toInt();
        if (pfgSeik->cellText(row, PayDayVendorCol).toInt() != code) {
            payDay = vendor->payDay;
            showPayDayOf(row, code, payDay);
        }
        pfgSeik->setCellText(row, PayCol::Invoiced, NumberText(VendorPayTotal(month_, code, payDay)));
        RecalcTotals();   // the new 総支払額 counts at once
        return true;
    }
    case PayCol::Tegata:
    case PayCol::Anzen:
    case PayCol::Kaihi2:
    case PayCol::Tatekae: {
        // A number no amount column holds stays as typed; the check refuses it.
        const double value = std::floor(AmountValue(text));
        if (FitsYen(value))
            pfgSeik->setCellText(row, col, NumberText(value));
        RecalcTotals();
        return true;
    }
    case PayCol::PayDay: {
        // 0 is the month end; a day of the month or 99.
        const double value = AmountValue(text);
        const int day = shell::codes::PayDayKey(int(value));
        if (!IsPayDay(value)) {
            // Left otherwise, it stays as typed for the check at the save.
            if (told)
                shell::RefuseCell(pfgSeik, QStringLiteral("MSG0110"), QStringLiteral("支払日"));
            return false;
        }
        const int vendor = int(AmountValue(pfgSeik->cellText(row, PayCol::Vendor)));
        showPayDayOf(row, vendor, day);
        if (vendor > 0)
            pfgSeik->setCellText(row, PayCol::Invoiced, NumberText(VendorPayTotal(month_, vendor, day)));
        RecalcTotals();
        return true;
    }
    case PayCol::Method: {
        if (text.isEmpty()) {
            shell::RefuseCell(pfgSeik, QStringLiteral("MSG0010"), QStringLiteral("支払方法"));
            return false;
        }
        const double value = AmountValue(text);
        const std::optional<QString> name = masters::ReadName(QStringLiteral("SKUB_MST"), QStringLiteral("SITAKB"),
                                                              QStringLiteral("SITANM"), value);
        pfgSeik->setCellText(row, PayCol::MethodName, name.value_or(QString()));
        if (!name) {
            shell::RefuseCell(pfgSeik, QStringLiteral("MSG0060"), QStringLiteral("支払方法"));
            return false;
        }
        // Only 集金 and 振込 are stored; another code would be saved as 振込.
        if (value != shell::codes::PayCollected && value != shell::codes::PayTransfer) {
            shell::RefuseCell(pfgSeik, QStringLiteral("MSG0110"), QStringLiteral("支払方法"));
            return false;
        }
        return true;
    }
    default:
        return true;
    }
}

void KJI0020::search()
{
    const int row = std::max(0, pfgSeik->row());
    setSuppressKeyUp(true);
    if (searchKind() == 1)
        shell::ShowPicker(shell::GridPickerTarget(pfgSeik, row, PayCol::Vendor, PayCol::VendorName),
                          shell::FillGyosList(), QStringLiteral("業者検索"));
    else if (searchKind() == 2)
        shell::ShowPicker(shell::GridPickerTarget(pfgSeik, row, PayCol::Method, PayCol::MethodName),
                          shell::FillSkubList(), QStringLiteral("支払方法検索"));
}

// --- the save ---

std::vector<PaymentRow> KJI0020::gridRows() const
{
    std::vector<PaymentRow> rows;
    for (int r = 0; r < pfgSeik->items(); ++r) {
        const auto cell = [&](int c) { return pfgSeik->cellText(r, c).trimmed(); };
        const double vendor = AmountValue(cell(PayCol::Vendor));
        if (cell(PayCol::Vendor).isEmpty() || !(vendor > 0))
            continue;
        PaymentRow p;
        p.row = r;
        p.vendor = vendor < 100000 ? int(vendor) : 100000;   // beyond any code: refused as not on file
        // The stored pay day while the row keeps its vendor; else the vendor's.
        const QString payDay = cell(PayCol::PayDay);
        const double day = AmountValue(payDay);
        // A day that is no pay day stays one the check refuses.
        p.payDay = payDay.isEmpty() || cell(PayDayVendorCol).toInt() != p.vendor ? -1
                   : IsPayDay(day)                                          ? int(day)
                                                                            : 1000;
        p.tegata = std::floor(AmountValue(cell(PayCol::Tegata)));
        p.settlementText = cell(PayCol::Settlement);
        p.anzen = std::floor(AmountValue(cell(PayCol::Anzen)));
        p.kaihi2 = std::floor(AmountValue(cell(PayCol::Kaihi2)));
        p.tatekae = std::floor(AmountValue(cell(PayCol::Tatekae)));
        const double method = AmountValue(cell(PayCol::Method));
        p.method = std::fabs(method) < 1000 ? int(method) : 0;
        rows.push_back(std::move(p));
    }
    return rows;
}

bool KJI0020::checkLines()
{
    checked_ = gridRows();
    const std::optional<CellFault> fault = CheckPayments(checked_);
    if (!fault)
        return true;
    pfgSeik->setFocus();
    pfgSeik->selectCell(fault->row, fault->col);
    pfgSeik->visibleRow(fault->row);
    shell::RefuseCell(pfgSeik, fault->messageId, fault->param);
    setSuppressKeyUp(true);
    return false;
}

void KJI0020::storeLines() { SavePayments(month_, loaded_, checked_); }

}  // namespace entry::slips

using entry::slips::KJI0020;
TAKUCHO_REGISTER_SCREEN(KJI0020);
