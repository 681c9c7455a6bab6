// The invoice slip screen by vendor on the entry grid frame.
#include "entry/slips/vendor_slip.h"

#include "entry/entry_values.h"
#include "entry/frame/code_columns.h"
#include "entry/slips/pay_day_box.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/units.h"
#include "shell/codes.h"
#include "shell/forms.h"
#include "shell/lookups.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/picker.h"
#include "shell/stored_cells.h"
#include "shell/tax.h"
#include "shell/today.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include <cmath>

namespace entry::slips {

namespace {

using widgets::Grid;

// Runs a slip entry screen in which month, vendor and pay day form a key, the key loads lines and
// a payment header into two grids, and rules check the cells as they are left. Entering a vendor
// starts the load: its pay day, account and payment method are taken first, then loadSlip builds
// key_ from the boxes. From then on the tax date, the save and the delete work from key_, not from
// the boxes. Accepted amounts, taxes and deductions end in recalc, which joins the grids by taking
// the deductions off the line total. checkLines and storeLines both read the cells afresh.
EntryLayout slipLayout()
{
    using namespace Trait;
    using namespace LineCol;
    using widgets::ImeMode::On;
    // The entries stand in LineCol order, because the .next, .nameCol and fault column settings
    // refer to columns by those indexes. The .next chain runs Project, Account, Amount, Tax,
    // Remark, TaxClass and then Project of the next row, so it passes over the name columns and
    // the row total. A project number takes up to 10 bytes, as in 1234567.89 under its format.
    return EntryLayout{
        .caption = QStringLiteral("請求伝票（通常入力）"),
        .columns = {
            {.caption = QStringLiteral("工事№   "), .width = 100, .bytes = 10, .format = QStringLiteral("######0.00"),
             .searchKind = 2, .rule = Rule::OnLeave, .next = Account, .nameCol = ProjectName,
             .picker = codes::ProjectList()},
            {.caption = QStringLiteral("       工  事  名"), .width = 200, .traits = Label},
            {.caption = QStringLiteral("財№"), .width = 40, .bytes = 2, .searchKind = 3, .rule = Rule::OnLeave,
             .next = Amount, .nameCol = AccountName, .lookup = codes::Account(),
             .picker = codes::PassingKeyUp(codes::AccountList())},
            {.caption = QStringLiteral(" 財務科目"), .width = 80, .traits = Label},
            {.caption = QStringLiteral("支払金額"), .width = 95, .traits = Zero | Total | Number, .rule = Rule::OnLeave,
             .next = Tax},
            {.caption = QStringLiteral("消費税"), .width = 95, .bytes = 9, .traits = Zero | Total | Number,
             .rule = Rule::OnLeave, .next = Remark},
            {.caption = QStringLiteral("支払総計"), .width = 95, .traits = Zero | Total | Number | Label},
            // Typed without a limit, stored cut to NAIYO's bytes.
            {.caption = QStringLiteral("備考"), .width = 130, .bytes = EntryColumn::NoLimit, .ime = On,
             .next = TaxClass, .field = QStringLiteral("NAIYO")},
            {.caption = QStringLiteral("課税"), .width = 40, .bytes = 1, .searchKind = 4, .rule = Rule::OnLeave,
             .next = Project, .nextRow = true, .nameCol = TaxClassName, .lookup = codes::TaxClass(),
             .picker = codes::PassingKeyUp(codes::TaxClassList())},
            {.caption = QStringLiteral("課税"), .width = 60, .traits = Label},
        },
        .totalsLabelCol = Account,
        .totalsLabel = QStringLiteral("計"),
        .table = QStringLiteral("SEIK_HYO"),
        .slipDelete = true,
        .passUnusedKeys = true,
        .startRows = 300,
        .faultFields = kVendorSlipFaults.all(),
        .faultColumns = {{QStringLiteral("KOJICD"), Project}, {QStringLiteral("ZAIMCD"), Account},
                         {QStringLiteral("KINGAKU"), Amount}, {QStringLiteral("Tax"), Tax}},
        .faultShown = FaultShown::InCell,
        .widthTwips = 15000,
        .heightTwips = 9900,
        .gridTwips = {240, 960, 14400, 5505},
        .barTopTwips = 8700,
    };
}

// Indexed by grid row, so the order must match the Deduction enum. The same text labels the row in
// resetDeductions and names the field in the messages of deductionRule and checkLines.
const QString kDeductionNames[] = {QStringLiteral("安全会"), QStringLiteral("立替金他"), QStringLiteral("手形"),
                                   QStringLiteral("会費Ⅱ")};

// Shown by checkLines when KeepsStoredHeader finds header input that the save would not write.
const QString kNoHeaderWritten = QStringLiteral(
    "明細のない伝票と明細の合計が０の伝票には、控除・支払方法・手形決済日を登録できません。\n"
    "明細を入力するか、控除などを元に戻してください。");

int toInt(double v) { return std::isfinite(v) ? int(std::clamp(v, -2147483648.0, 2147483647.0)) : 0; }

}  // namespace

// addControls has to come first, since every later call uses the widget pointers it fills. The
// start values follow once the checks and grids are attached, and resetDeductions needs the
// deduction grid to exist.
KJI0001::KJI0001() : EntryFrame(slipLayout())
{
    setObjectName(QStringLiteral("KJI0001"));
    addControls();
    setHeader({month_, vendor_}, {{vendor_, vendorName_, codes::VendorDialog()}});
    setInputOrder({month_, vendor_});
    // A month box that reads 0 does not pass, so no vendor is looked up under an empty month.
    setEnterCheck(month_, [this] { return month_->number() != 0; });
    // This check does more than validate: when the vendor is found it also loads the slip.
    setEnterCheck(vendor_, [this] { return lookUpVendor(); });
    setPreviousInput(month_, nullptr);
    // Column 1 holds the deduction amounts, and the row number picks both the rule's message and
    // the name from kDeductionNames.
    attachSideGrid({deductions_, 1, [this](int row, bool told) { return deductionRule(row, told); },
                    [](int row) { return kDeductionNames[row]; }});
    // These three inputs lie outside both grids, so no cell rule sees a change to them and they
    // are tracked one by one.
    trackEdits(settlement_);
    trackEdits(collected_);
    trackEdits(transfer_);
    // The box gets the pay day of the loaded slip through key_, which can differ from what is
    // typed in payDay_, and loadSlip as the way to move to another slip of the same vendor.
    payDayBox_ = new PayDayBox(
        this, payDay_, [this] { return key_.payDay; }, [this] { loadSlip(); });

    useTaxRates();
    month_->setValue(shell::Today());
    vendor_->setValue(0);
    // The bill date starts 90 days from today and stays locked: recalc opens it once a slip is
    // loaded and its Tegata row is not 0.
    settlement_->setValue(shell::Today().addDays(90));
    settlement_->setEnabled(false);
    resetDeductions();
    deductions_->setEnabled(false);
    month_->setFocus();
}

// The table hands over the address of each member pointer, so the members are null until this has
// run. The radio buttons and the deduction grid are built by hand after it.
void KJI0001::addControls()
{
    widgets::AddControls(
        this,
        {
            {.member = &month_,
             .objectName = "cdtYMD",
             .format = QStringLiteral("yyyy/mm"),
             .caption = QStringLiteral("処理月"),
             .twips = {570, 195, 2205, 330}},
            {.member = &vendor_,
             .objectName = "cnbGyosCD",
             .format = QStringLiteral("####"),
             .caption = QStringLiteral("業者№"),
             .twips = {570, 600, 2500, 330},
             .min = -9999,
             .max = 9999},
            {.member = &vendorName_, .objectName = "cfrGyosCD", .twips = {3100, 600, 4995, 330}},
            {.member = &sama_, .objectName = "Label1", .format = QStringLiteral("様"), .twips = {8160, 630, 400, 300}},
            {.member = &payDay_,
             .objectName = "imHaraibi",
             .format = QStringLiteral("#0"),
             .caption = QStringLiteral("支払日"),
             .twips = {12600, 195, 2000, 330},
             .max = 99},
            {.member = &settlement_,
             .objectName = "imdKESSAIBI",
             .format = QStringLiteral("yyyy/mm/dd"),
             .caption = QStringLiteral("手形決済日"),
             .twips = {11500, 6600, 3000, 330}},
        });
    methodFrame_ = new QGroupBox(QStringLiteral("支払方法"), this);
    methodFrame_->setObjectName(QStringLiteral("Frm_SKBN"));
    widgets::placeTwips(methodFrame_, 5400, 6700, 2400, 900);
    // Both buttons have the group box as parent, which makes them exclusive: checking one clears
    // the other, so headerValues needs to ask only one of them.
    collected_ = new QRadioButton(QStringLiteral("集金"), methodFrame_);
    collected_->setObjectName(QStringLiteral("Opt_Genkin"));
    transfer_ = new QRadioButton(QStringLiteral("振込"), methodFrame_);
    transfer_->setObjectName(QStringLiteral("Opt_Furikomi"));
    widgets::placeTwips(collected_, 200, 380, 1000, 330);
    widgets::placeTwips(transfer_, 1250, 380, 1000, 330);
    collected_->setChecked(true);

    deductions_ = new Grid(this);
    deductions_->setObjectName(QStringLiteral("pfgSeik2"));
    deductions_->setCols(2);
    deductions_->setColWidth(Grid::RowHeaderCol, 0);
    deductions_->setColWidth(0, 95);
    deductions_->setColStyle(0, widgets::ColStyle::Label);
    deductions_->setColWidth(1, 95);
    deductions_->setColMagValue(1, 1);
    // The totals row does not hold the sum of the deductions. recalc puts the slip total less the
    // deductions there, hence its own caption.
    deductions_->setTotalsRowVisible(true);
    deductions_->setCellText(Grid::TotalsRow, 0, QStringLiteral("支払金額"));
    widgets::placeTwips(deductions_, 8300, 6550, 3000, 2000);
}

// Taken from the loaded slip's month rather than the month box, so the tax rate follows the slip
// being edited.
int KJI0001::voucherDate() const { return shell::VoucherDateNumber(key_.month); }

// --- the header ---

bool KJI0001::lookUpVendor()
{
    // The box is limited to -9999 to 9999, so the conversion cannot overflow. Zero and negative
    // codes are refused by the next test.
    const int code = int(vendor_->value());
    if (!shell::RequireInput(code > 0, QStringLiteral("業者№")))
        return false;
    // Nothing on the screen has been changed up to here, so an unknown code leaves the former
    // vendor's account, method and pay day in place.
    const std::optional<Vendor> vendor = ReadVendor(code);
    if (!vendor) {
        shell::ShowMessage(QStringLiteral("MSG0060"), shell::MsgOk, QStringLiteral("業者№"));
        return false;
    }
    // A vendor without a name still brings its own pay day, account and
    // payment method, never the previous vendor's.
    vendorName_->setCaption(vendor->fullName);
    // Method, account and pay day must be set before loadSlip: it builds the key from the pay day
    // box, and showHeader falls back on vendorMethod_.
    vendorMethod_ = vendor->method;
    defaultAccount_ = vendor->account;
    payDay_->setValue(vendor->payDay);
    loadSlip();
    return true;
}

// Reads the slip named by the three boxes and fills both grids from it. It serves the vendor check
// and the pay day box alike, so it relies on vendorMethod_ and defaultAccount_ being those of the
// vendor shown.
void KJI0001::loadSlip()
{
    using namespace LineCol;
    const SlipKey key{month_->value(), int(vendor_->value()), shell::codes::PayDayKey(int(payDay_->value()))};
    // The read comes before key_ is assigned. If it throws, key_ still names the slip that the
    // grids show.
    const LoadedSlip slip = LoadSlip(key);
    key_ = key;
    setLoadedPrint(slip.print);
    // Puts back the pay day as PayDayKey returned it, so the box and the key agree.
    payDay_->setValue(key_.payDay);
    Grid* g = grid();
    {
        Grid::Batch batch(g);
        // The grid must have a row for each line before the loop writes cells by row number.
        growTo(int(slip.lines.size()));
        for (const SlipLine& l : slip.lines) {
            const int r = l.row;
            g->setCellText(r, Project, NumberText(l.project));
            g->setCellText(r, ProjectName, l.projectName);
            g->setCellText(r, Account, NumberText(l.account));
            g->setCellText(r, AccountName, l.accountName);
            g->setCellText(r, Amount, NumberText(l.amount));
            g->setCellText(r, Tax, NumberText(l.tax));
            // The row total is not read from the table but worked out from amount and tax, as
            // rowTotal does after an edit.
            g->setCellText(r, Total, NumberText(l.amount + l.tax));
            shell::ShowStoredText(g, r, Remark, l.remark, l.keptRemark);
            g->setCellText(r, TaxClass, NumberText(l.taxClass));
            g->setCellText(r, TaxClassName, l.taxClassName);
            // The fields without a column travel with the grid row, and gridLines picks them up
            // again for the save. LoadSlip fills stored for each line, so it can be dereferenced
            // here.
            g->setRowData(r, *l.stored);
        }
    }
    showHeader(slip.header);
    deductions_->setEnabled(true);
    // recalc comes last because it reads the lines and deductions just shown, and because it asks
    // dataLoaded() before opening the bill date.
    beginEditing(int(slip.lines.size()));
    recalc();
}

void KJI0001::showHeader(const std::optional<SlipHeader>& header)
{
    // The vendor's own method is the fallback. A stored one replaces it only if it is one of the
    // two known codes, and any result other than PayCollected checks the transfer button.
    int method = vendorMethod_;
    resetDeductions();
    // Kept as loaded, also when there is none, because checkLines compares the typed header with
    // it.
    storedHeader_ = header;
    if (header) {
        const SlipHeader& h = *header;
        deductions_->setCellText(Anzen, 1, NumberText(h.anzen));
        deductions_->setCellText(Tatekae, 1, NumberText(h.tatekae));
        deductions_->setCellText(Tegata, 1, NumberText(h.tegata));
        deductions_->setCellText(Kaihi2, 1, NumberText(h.kaihi2));
        settlement_->setValue(h.settlement);
        settlement_->setEnabled(h.tegata != 0);
        if (h.method == shell::codes::PayCollected || h.method == shell::codes::PayTransfer)
            method = h.method;
    }
    (method == shell::codes::PayCollected ? collected_ : transfer_)->setChecked(true);
}

void KJI0001::resetHeader()
{
    // While the pay day box is switching slips, the vendor and its name must stay: loadSlip still
    // needs the vendor number for the new key.
    if (payDayBox_->switching())
        return;
    // The month is left as it is, so another vendor of the same month can be entered straight
    // away.
    vendor_->setValue(0);
    vendorName_->setCaption(QString());
    settlement_->setValue(shell::Today().addDays(90));
    settlement_->setEnabled(false);
    // A pay day typed but not confirmed is not a switch of slips here.
    payDayBox_->quietly([this] { shell::FocusControl(month_); });
}

void KJI0001::headerEntered(widgets::ImBox*)
{
    // The deductions shown belong to the slip being left. They are blanked and locked here, and
    // loadSlip unlocks them once a slip is shown.
    resetDeductions();
    deductions_->setEnabled(false);
    recalc();
}

// --- the grids ---

bool KJI0001::cellRule(int row, int col, bool told)
{
    using namespace LineCol;
    Grid* g = grid();
    const QString text = g->cellText(row, col).trimmed();
    switch (col) {
    // The name and the defaults are filled in before the verdict, so a refused project number can
    // still leave a default account in its row. An empty cell gets the defaults only when told is
    // set.
    case Project: {
        g->setCellText(row, col, text);
        bool found = false;
        if (!text.isEmpty()) {
            const std::optional<QString> name = shell::MasterName(shell::master::Koji, AmountValue(text));
            found = name.has_value();
            g->setCellText(row, ProjectName, name.value_or(QString()));
        } else {
            g->setCellText(row, ProjectName, QString());
        }
        // The vendor's account goes in only where the account reads 0, so one already entered
        // survives a change of project.
        if ((told || !text.isEmpty()) && AmountValue(g->cellText(row, Account)) == 0) {
            g->setCellText(row, Account, NumberText(defaultAccount_));
            g->setCellText(row, AccountName, shell::GetZaimName(defaultAccount_));
        }
        if (told || !text.isEmpty())
            showZeroCode(row, TaxClass);
        // An empty number and one that is not on file are both refused, but with different
        // messages.
        if (text.isEmpty())
            return refuse(told, QStringLiteral("MSG0010"), QStringLiteral("工事№"));
        return found || refuse(told, QStringLiteral("MSG0060"), QStringLiteral("工事№"));
    }
    case Account:
    // The code is rewritten as a whole number before the lookup, so the lookup reads the same cell
    // text that stays on screen.
    case TaxClass: g->setCellText(row, col, NumberText(toInt(AmountValue(text)))); return lookUp(row, col, told);
    case Amount: {
        const double amount = AmountValue(text);
        // Amount and tax are tested together before either is written, so a refused amount changes
        // no other cell. An accepted one replaces the tax, even a tax typed by hand: at a rate of
        // 10%, 10000 gives tax 1000 and total 11000.
        const double tax = taxRates().onNet(amount, voucherDate());
        if (!FitsYen(amount) || !FitsYen(amount + tax))
            return refuse(told, QStringLiteral("MSG0030"), QStringLiteral("支払金額"));
        g->setCellText(row, col, NumberText(amount));
        g->setCellText(row, Tax, NumberText(tax));
        rowTotal(row);
        recalc();
        return true;
    }
    case Tax: {
        // Tax is rounded down to whole yen, which for negatives means away from zero: 100.9
        // becomes 100 and -100.5 becomes -101. The sum with the amount must fit as well, since the
        // row total is shown and checked.
        const double tax = std::floor(AmountValue(text));
        if (!FitsYen(tax) || !FitsYen(AmountValue(g->cellText(row, Amount)) + tax))
            return refuse(told, QStringLiteral("MSG0030"), QStringLiteral("消費税"));
        g->setCellText(row, col, NumberText(tax));
        rowTotal(row);
        recalc();
        return true;
    }
    default: return true;
    }
}

void KJI0001::linesChanged() { recalc(); }

void KJI0001::rowTotal(int row)
{
    using namespace LineCol;
    // Changes this one row only. A caller has to run recalc afterwards to bring the totals row and
    // the sum to pay up to date.
    grid()->setCellText(
        row, Total, NumberText(AmountValue(grid()->cellText(row, Amount)) + AmountValue(grid()->cellText(row, Tax))));
}

// Rebuilds the grid with one row for each Deduction value, all at 0. The totals row is set to 0
// too, and stays so until the next recalc.
void KJI0001::resetDeductions()
{
    Grid::Batch batch(deductions_);
    widgets::ClearGrid(deductions_);
    widgets::AddStripedRows(deductions_, 4);
    for (int r = 0; r < 4; ++r) {
        deductions_->setCellText(r, 0, kDeductionNames[r]);
        deductions_->setCellText(r, 1, QStringLiteral("0"));
    }
    deductions_->setCellText(Grid::TotalsRow, 1, QStringLiteral("0"));
}

bool KJI0001::deductionRule(int row, bool told)
{
    // Fractions are dropped before the limit test and the rounded figure is written back, so
    // 1500.7 becomes 1500.
    const double v = std::floor(AmountValue(deductions_->cellText(row, 1).trimmed()));
    if (!FitsYen(v)) {
        // Kept as typed, never read as 0: the save refuses it too.
        if (told)
            shell::RefuseCell(deductions_, QStringLiteral("MSG0030"), kDeductionNames[row]);
        // The sum to pay is refreshed on refusal as well, because the refused text stays in the
        // cell and recalc reads it.
        recalc();
        return false;
    }
    deductions_->setCellText(row, 1, NumberText(v));
    recalc();
    return true;
}

void KJI0001::recalc()
{
    // The line grid's totals row must be current before it is read below. With lines of 110000 and
    // deductions of 500, 0, 30000 and 1000, the sum to pay is 78500.
    recalcTotals();
    double deductions = 0;
    for (int r = 0; r < deductions_->items(); ++r)
        deductions += AmountValue(deductions_->cellText(r, 1));
    const double total = AmountValue(grid()->cellText(Grid::TotalsRow, LineCol::Total));
    deductions_->setCellText(Grid::TotalsRow, 1, NumberText(total - deductions));
    // The Tegata row is read only when the grid has that many rows.
    if (deductions_->items() > Tegata)
        settlement_->setEnabled(dataLoaded() && AmountValue(deductions_->cellText(Tegata, 1)) != 0);
}

// --- save and delete ---

std::vector<SlipLine> KJI0001::gridLines() const
{
    using namespace LineCol;
    const Grid* g = grid();
    std::vector<SlipLine> lines;
    for (int r = 0; r < g->items(); ++r) {
        const QString code = g->cellText(r, Project).trimmed();
        // Rows without a project number are left out, whatever else they hold, and so are rows
        // whose number is not above 0. The others keep their grid row, so gaps between them stay.
        if (code.isEmpty())
            continue;
        SlipLine l;
        l.row = r;
        l.project = AmountValue(code);
        if (!IsSavedLine(l))
            continue;
        l.account = toInt(AmountValue(g->cellText(r, Account)));
        l.amount = AmountValue(g->cellText(r, Amount));
        l.tax = AmountValue(g->cellText(r, Tax));
        l.remark = g->cellText(r, Remark);
        // Gives the stored form of the remark for a cell left as loaded. It travels beside the
        // shown text, and SaveSlip hands both to the writer.
        l.keptRemark = shell::KeptCell(g, r, Remark);
        l.taxClass = toInt(AmountValue(g->cellText(r, TaxClass)));
        // A row typed on this screen has no row data, so stored stays empty and SaveSlip uses its
        // defaults.
        if (const StoredLine* stored = g->rowDataAs<StoredLine>(r))
            l.stored = *stored;
        lines.push_back(std::move(l));
    }
    return lines;
}

// Reads the header as it stands on screen. The bill date is included even while its box is locked.
SlipHeader KJI0001::headerValues() const
{
    SlipHeader h;
    h.anzen = AmountValue(deductions_->cellText(Anzen, 1));
    h.tatekae = AmountValue(deductions_->cellText(Tatekae, 1));
    h.tegata = AmountValue(deductions_->cellText(Tegata, 1));
    h.kaihi2 = AmountValue(deductions_->cellText(Kaihi2, 1));
    h.settlement = settlement_->value();
    h.method = collected_->isChecked() ? shell::codes::PayCollected : shell::codes::PayTransfer;
    return h;
}

// Returns the first fault found, or nothing when the slip may be saved. Lines are tested first,
// then the deduction limits, then whether the header would be written at all.
std::optional<CellFault> KJI0001::checkLines()
{
    // What the save decides on is recomputed from the cells as they stand.
    for (int r = 0; r < grid()->items(); ++r)
        if (AmountValue(grid()->cellText(r, LineCol::Project)) > 0)
            rowTotal(r);
    recalc();
    const std::vector<SlipLine> lines = gridLines();
    if (std::optional<CellFault> fault = CheckSlip(lines))
        return fault;
    // An oversized deduction stays in its cell after deductionRule refuses it, so the limit is
    // tested again here.
    for (int r = 0; r < deductions_->items(); ++r)
        if (!FitsYen(AmountValue(deductions_->cellText(r, 1))))
            return CellFault{r, 1, QStringLiteral("MSG0030"), kDeductionNames[r], 1};
    // No lines, or lines netting to 0, write no header: deductions typed
    // for it would be dropped without a word.
    if (!KeepsStoredHeader(lines, storedHeader_, headerValues()))
        return CellFault{Anzen, 1, QString(), kNoHeaderWritten, 1};
    return std::nullopt;
}

// Writes under the key that was loaded, so a box changed since then cannot move the lines to
// another slip.
void KJI0001::storeLines() { SaveSlip(key_, gridLines(), headerValues()); }

std::optional<shell::StoredSet> KJI0001::storedSet() { return StoredSlip(key_); }

void KJI0001::eraseSlip() { DeleteSlip(key_); }

}  // namespace entry::slips

using entry::slips::KJI0001;
// The macro stands outside the namespace and takes the bare class name, which the using
// declaration above provides.
TAKUCHO_REGISTER_SCREEN(KJI0001);
