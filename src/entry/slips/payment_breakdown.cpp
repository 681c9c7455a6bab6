// The payment breakdown on the entry grid frame.
#include "entry/slips/payment_breakdown.h"

#include "entry/entry_values.h"
#include "masters/recordmaster/record_store.h"
#include "shell/codes.h"
#include "shell/dberror.h"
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

const EntryLayout& breakdownLayout()
{
    using namespace Trait;
    using widgets::ImeMode::Off;
    static const EntryLayout l{
        .caption = QStringLiteral("支払内訳入力"),
        .columns = {
            {QStringLiteral("業者№"), 50, 4, QStringLiteral("###0"), Off, 1, 0},
            {QStringLiteral("業者名"), 135, 0, {}, Off, 0, Label},
            {QStringLiteral("総支払額"), 95, 0, {}, Off, 0, Zero | Total | Number | Label},
            {QStringLiteral("支払手形"), 95, 11, {}, Off, 0, Zero | Total | Number},
            {QStringLiteral("手形決済日"), 100, 10, {}, Off, 0, 0},
            {QStringLiteral("安全会費"), 65, 9, {}, Off, 0, Zero | Total | Number},
            {QStringLiteral("会費Ⅱ"), 65, 9, {}, Off, 0, Zero | Total | Number},
            {QStringLiteral("立替金"), 65, 9, {}, Off, 0, Zero | Total | Number},
            {QStringLiteral("支払"), 40, 1, {}, Off, 2, 0},
            {QStringLiteral("区分"), 60, 0, {}, Off, 0, Label},
            {QString(), 0, 0, {}, Off, 0, Label},
            {QString(), 0, 0, {}, Off, 0, Label},
        },
        .totalsLabelCol = PayCol::VendorName,
        .totalsLabel = QStringLiteral("      【 計 】 "),
        .gridTwips = QRect(60, 840, 11850, 5760),
        .barTopTwips = 6800,
    };
    return l;
}

QString methodName(int method) { return method == shell::codes::PayCollected ? QStringLiteral("集金") : QStringLiteral("振込"); }

}  // namespace

KJI0020::KJI0020() : EntryFrame(breakdownLayout())
{
    setObjectName(QStringLiteral("KJI0020"));
    pfgSeik = grid();
    pfgSeik->setColWidth(Grid::RowHeaderCol, 0);
    pfgSeik->setColWidth(PayCol::PayDay, 0);
    pfgSeik->setColWidth(PayDayVendorCol, 0);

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

    connect(pfgSeik, &Grid::keyDown, this, &KJI0020::onKeyDown);

    cdtYMD->setValue(shell::Today());
    cdtYMD->setFocus();
}

bool KJI0020::loadMonth()
{
    if (cdtYMD->number() == 0)
        return false;
    month_ = cdtYMD->value();
    LoadedPayments payments;
    try {
        payments = LoadPayments(month_);
    } catch (const std::exception& e) {
        shell::ShowErrorBox(shell::ErrorText(e));
        return false;
    }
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

bool KJI0020::runRule(int row, int col)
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

void KJI0020::onKeyDown(widgets::KeyArgs* key)
{
    if (key->keyCode != widgets::Key::Return)
        return;
    const int r = pfgSeik->row(), c = pfgSeik->col();
    if (r < 0 || r >= pfgSeik->items())
        return;
    bool passed = false;
    try {
        passed = runRule(r, c);
    } catch (const std::exception& e) {
        shell::ShowErrorBox(shell::ErrorText(e));
        pfgSeik->holdCell();
        setSuppressKeyUp(true);
        return;
    }
    if (!passed) {
        setSuppressKeyUp(true);
        return;
    }
    int next = -1;
    switch (c) {
    case PayCol::Vendor: next = PayCol::Tegata; break;
    case PayCol::Tegata: next = PayCol::Settlement; break;
    case PayCol::Settlement: next = PayCol::Anzen; break;
    case PayCol::Anzen: next = PayCol::Kaihi2; break;
    case PayCol::Kaihi2: next = PayCol::Tatekae; break;
    case PayCol::Tatekae: next = PayCol::Method; break;
    case PayCol::Method: next = PayCol::Vendor; break;
    default: return;
    }
    pfgSeik->setColExitRow(c, c == PayCol::Method ? 1 : 0);
    pfgSeik->setColExitCol(c, next);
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
        p.payDay = !payDay.isEmpty() && cell(PayDayVendorCol).toInt() == p.vendor ? payDay.toInt() : -1;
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
    std::optional<CellFault> fault;
    try {
        fault = CheckPayments(checked_);
    } catch (const std::exception& e) {
        shell::ShowErrorBox(shell::ErrorText(e));
        return false;
    }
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
