// The invoice slip screen by vendor on the entry grid frame.
#include "entry/slips/vendor_slip.h"

#include "entry/entry_values.h"
#include "entry/slips/pay_day_box.h"
#include "masters/recordmaster/record_store.h"
#include "masters/search/search_dialogs.h"
#include "platform/widgets/units.h"
#include "shell/codes.h"
#include "shell/forms.h"
#include "shell/lookups.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/picker.h"
#include "shell/tax.h"
#include "shell/today.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace entry::slips {

namespace {

using widgets::Grid;

// A column kept out of sight: which loaded line a row stands for (its
// index + 1 in the loaded lines), empty for a typed line. It moves with its
// row through 行挿入 and 行削除, and 複写 never reaches it.
constexpr int StoredCol = LineCol::Count;

EntryLayout slipLayout()
{
    using namespace Trait;
    using widgets::ImeMode::On;
    return EntryLayout{
        .caption = QStringLiteral("請求伝票（通常入力）"),
        .columns = {
            {.caption = QStringLiteral("工事№   "), .width = 100, .bytes = 10, .format = QStringLiteral("######0.00"),
             .searchKind = 2, .rule = Rule::OnLeave, .next = LineCol::Account},
            {.caption = QStringLiteral("       工  事  名"), .width = 200, .traits = Label},
            {.caption = QStringLiteral("財№"), .width = 40, .bytes = 2, .searchKind = 3, .rule = Rule::OnLeave,
             .next = LineCol::Amount},
            {.caption = QStringLiteral(" 財務科目"), .width = 80, .traits = Label},
            {.caption = QStringLiteral("支払金額"), .width = 95, .traits = Zero | Total | Number, .rule = Rule::OnLeave,
             .next = LineCol::Tax},
            {.caption = QStringLiteral("消費税"), .width = 95, .bytes = 9, .traits = Zero | Total | Number,
             .rule = Rule::OnLeave, .next = LineCol::Remark},
            {.caption = QStringLiteral("支払総計"), .width = 95, .traits = Zero | Total | Number | Label},
            // Typed without a limit, stored cut to NAIYO's bytes.
            {.caption = QStringLiteral("備考"), .width = 130, .bytes = EntryColumn::NoLimit, .ime = On,
             .next = LineCol::TaxClass, .field = QStringLiteral("NAIYO")},
            {.caption = QStringLiteral("課税"), .width = 40, .bytes = 1, .searchKind = 4, .rule = Rule::OnLeave,
             .next = LineCol::Project, .nextRow = true},
            {.caption = QStringLiteral("課税"), .width = 60, .traits = Label},
            {.width = 0, .traits = Label | NoCopy},
        },
        .totalsLabelCol = LineCol::Account,
        .totalsLabel = QStringLiteral("計"),
        .table = QStringLiteral("SEIK_HYO"),
        .slipDelete = true,
        .passUnusedKeys = true,
        .startRows = 300,
        .widthTwips = 15000,
        .heightTwips = 9900,
        .gridTwips = QRect(240, 960, 14400, 5505),
        .barTopTwips = 8700,
    };
}

const QString kDeductionNames[] = {QStringLiteral("安全会"), QStringLiteral("立替金他"), QStringLiteral("手形"),
                                   QStringLiteral("会費Ⅱ")};

int toInt(double v) { return std::isfinite(v) ? int(std::clamp(v, -2147483648.0, 2147483647.0)) : 0; }

const QString kZeroTotalKeepsHeader = QStringLiteral(
    "明細の合計が０の伝票は、登録済みの控除・支払方法・手形決済日をそのまま残します。\n"
    "明細を追加するか、控除などを元に戻してください。");

}  // namespace

KJI0001::KJI0001() : EntryFrame(slipLayout())
{
    setObjectName(QStringLiteral("KJI0001"));
    pfgSeik = grid();
    cdtYMD = new widgets::ImDate(this);
    cdtYMD->setObjectName(QStringLiteral("cdtYMD"));
    cdtYMD->setFormat(QStringLiteral("yyyy/mm"));
    cdtYMD->setCaption(QStringLiteral("処理月"));
    widgets::placeTwips(cdtYMD, 570, 195, 2205, 330);
    cnbGyosCD = new widgets::ImNumber(this);
    cnbGyosCD->setObjectName(QStringLiteral("cnbGyosCD"));
    cnbGyosCD->setFormat(QStringLiteral("####"));
    cnbGyosCD->setRange(-9999, 9999);
    cnbGyosCD->setCaption(QStringLiteral("業者№"));
    widgets::placeTwips(cnbGyosCD, 570, 600, 2500, 330);
    cfrGyosCD = new widgets::ImFrame3D(this);
    cfrGyosCD->setObjectName(QStringLiteral("cfrGyosCD"));
    widgets::placeTwips(cfrGyosCD, 3100, 600, 4995, 330);
    auto* sama = new QLabel(QStringLiteral("様"), this);
    widgets::placeTwips(sama, 8160, 630, 400, 300);
    imHaraibi = new widgets::ImNumber(this);
    imHaraibi->setObjectName(QStringLiteral("imHaraibi"));
    imHaraibi->setFormat(QStringLiteral("#0"));
    imHaraibi->setRange(0, 99);
    imHaraibi->setCaption(QStringLiteral("支払日"));
    widgets::placeTwips(imHaraibi, 12600, 195, 2000, 330);

    pfgSeik->setColWidth(StoredCol, 0);

    Frm_SKBN = new QGroupBox(QStringLiteral("支払方法"), this);
    Frm_SKBN->setObjectName(QStringLiteral("Frm_SKBN"));
    widgets::placeTwips(Frm_SKBN, 5400, 6700, 2400, 900);
    Opt_Genkin = new QRadioButton(QStringLiteral("集金"), Frm_SKBN);
    Opt_Genkin->setObjectName(QStringLiteral("Opt_Genkin"));
    Opt_Furikomi = new QRadioButton(QStringLiteral("振込"), Frm_SKBN);
    Opt_Furikomi->setObjectName(QStringLiteral("Opt_Furikomi"));
    widgets::placeTwips(Opt_Genkin, 200, 380, 1000, 330);
    widgets::placeTwips(Opt_Furikomi, 1250, 380, 1000, 330);
    Opt_Genkin->setChecked(true);

    pfgSeik2 = new Grid(this);
    pfgSeik2->setObjectName(QStringLiteral("pfgSeik2"));
    pfgSeik2->setCols(2);
    pfgSeik2->setColWidth(Grid::RowHeaderCol, 0);
    pfgSeik2->setColWidth(0, 95);
    pfgSeik2->setColStyle(0, widgets::ColStyle::Label);
    pfgSeik2->setColWidth(1, 95);
    pfgSeik2->setColMagValue(1, 1);
    pfgSeik2->setExitMode(2);
    pfgSeik2->setTotalsRowVisible(true);
    pfgSeik2->setCellText(Grid::TotalsRow, 0, QStringLiteral("支払金額"));
    widgets::placeTwips(pfgSeik2, 8300, 6550, 3000, 2000);
    shell::ConnectGridError(pfgSeik2, shell::GridErrorParam::Source);

    imdKESSAIBI = new widgets::ImDate(this);
    imdKESSAIBI->setObjectName(QStringLiteral("imdKESSAIBI"));
    imdKESSAIBI->setFormat(QStringLiteral("yyyy/mm/dd"));
    imdKESSAIBI->setCaption(QStringLiteral("手形決済日"));
    widgets::placeTwips(imdKESSAIBI, 11500, 6600, 3000, 330);

    setHeader({cdtYMD, cnbGyosCD}, {cnbGyosCD});
    setInputOrder({cdtYMD, cnbGyosCD});
    setEnterCheck(cdtYMD, [this] { return cdtYMD->number() != 0; });
    setEnterCheck(cnbGyosCD, [this] { return lookUpVendor(); });
    setPreviousInput(cdtYMD, nullptr);

    connect(pfgSeik2, &Grid::cellGotFocus, this, [this](int row, int) {
        deductionEntry_ = pfgSeik2->cellText(row, 1);
        setSuppressKeyUp(false);
        cmdF(9)->setEnabled(false);
        setSearchKind(0);
    });
    connect(pfgSeik2, &Grid::cellLostFocus, this, [this](int row, int col) {
        if (col == 1 && row >= 0 && row < pfgSeik2->items() && pfgSeik2->cellText(row, 1) != deductionEntry_)
            runDeductionRule(row);
    });
    connect(pfgSeik2, &Grid::keyDown, this, [this](widgets::KeyArgs* key) {
        if (key->keyCode != widgets::Key::Return || pfgSeik2->col() != 1)
            return;
        const int row = pfgSeik2->row();
        if (!runDeductionRule(row, true)) {
            setSuppressKeyUp(true);
            return;
        }
        deductionEntry_ = pfgSeik2->cellText(row, 1);
        pfgSeik2->setColExitRow(1, 1);
        pfgSeik2->setColExitCol(1, 1);
    });
    connect(pfgSeik2, &Grid::cellTextChanged, this, [this] { markEdited(); });
    trackEdits(imdKESSAIBI);
    trackEdits(Opt_Genkin);
    trackEdits(Opt_Furikomi);

    payDay_ = new PayDayBox(this, imHaraibi, [this] { return key_.payDay; }, [this] { loadSlip(); });

    useTaxRates();
    cdtYMD->setValue(shell::Today());
    cnbGyosCD->setValue(0);
    imdKESSAIBI->setValue(shell::Today().addDays(90));
    imdKESSAIBI->setEnabled(false);
    resetDeductions();
    pfgSeik2->setEnabled(false);
    cdtYMD->setFocus();
}

int KJI0001::voucherDate() const { return shell::VoucherDateNumber(key_.month); }

// --- the header ---

bool KJI0001::lookUpVendor()
{
    const int code = int(cnbGyosCD->value());
    if (code <= 0) {
        shell::ShowMessage(QStringLiteral("MSG0010"), shell::MsgOk, QStringLiteral("業者№"));
        return false;
    }
    const std::optional<Vendor> vendor = ReadVendor(code);
    if (!vendor) {
        shell::ShowMessage(QStringLiteral("MSG0060"), shell::MsgOk, QStringLiteral("業者№"));
        return false;
    }
    // A vendor without a name still brings its own pay day, account and
    // payment method, never the previous vendor's.
    cfrGyosCD->setCaption(vendor->fullName);
    vendorMethod_ = vendor->method;
    defaultAccount_ = vendor->account;
    imHaraibi->setValue(vendor->payDay);
    loadSlip();
    return true;
}

void KJI0001::loadSlip()
{
    const SlipKey key{cdtYMD->value(), int(cnbGyosCD->value()), shell::codes::PayDayKey(int(imHaraibi->value()))};
    const LoadedSlip slip = LoadSlip(key);
    key_ = key;
    imHaraibi->setValue(key_.payDay);
    stored_.clear();
    {
        Grid::Batch batch(pfgSeik);
        growTo(int(slip.lines.size()));
        for (const SlipLine& l : slip.lines) {
            const int r = l.row;
            pfgSeik->setCellText(r, LineCol::Project, NumberText(l.project));
            pfgSeik->setCellText(r, LineCol::ProjectName, l.projectName);
            pfgSeik->setCellText(r, LineCol::Account, NumberText(l.account));
            pfgSeik->setCellText(r, LineCol::AccountName, l.accountName);
            pfgSeik->setCellText(r, LineCol::Amount, NumberText(l.amount));
            pfgSeik->setCellText(r, LineCol::Tax, NumberText(l.tax));
            pfgSeik->setCellText(r, LineCol::Total, NumberText(l.amount + l.tax));
            pfgSeik->setCellText(r, LineCol::Remark, l.remark);
            pfgSeik->setCellText(r, LineCol::TaxClass, NumberText(l.taxClass));
            pfgSeik->setCellText(r, LineCol::TaxClassName, l.taxClassName);
            stored_.push_back(*l.stored);
            pfgSeik->setCellText(r, StoredCol, QString::number(stored_.size()));
        }
    }
    int method = vendorMethod_;
    resetDeductions();
    storedHeader_ = slip.header;
    if (slip.header) {
        const SlipHeader& h = *slip.header;
        pfgSeik2->setCellText(Anzen, 1, NumberText(h.anzen));
        pfgSeik2->setCellText(Tatekae, 1, NumberText(h.tatekae));
        pfgSeik2->setCellText(Tegata, 1, NumberText(h.tegata));
        pfgSeik2->setCellText(Kaihi2, 1, NumberText(h.kaihi2));
        imdKESSAIBI->setValue(h.settlement);
        imdKESSAIBI->setEnabled(h.tegata != 0);
        if (h.method == shell::codes::PayCollected || h.method == shell::codes::PayTransfer)
            method = h.method;
    }
    (method == shell::codes::PayCollected ? Opt_Genkin : Opt_Furikomi)->setChecked(true);
    pfgSeik2->setEnabled(true);
    beginEditing(int(slip.lines.size()));
    recalc();
}

void KJI0001::resetHeader()
{
    if (payDay_->switching())
        return;
    cnbGyosCD->setValue(0);
    cfrGyosCD->setCaption(QString());
    imdKESSAIBI->setValue(shell::Today().addDays(90));
    imdKESSAIBI->setEnabled(false);
    // A pay day typed but not confirmed is not a switch of slips here.
    payDay_->quietly([this] { shell::FocusControl(cdtYMD); });
}

void KJI0001::headerEntered(widgets::ImBox*)
{
    resetDeductions();
    pfgSeik2->setEnabled(false);
    recalc();
}

// --- the grids ---

bool KJI0001::cellRule(int row, int col, bool told)
{
    const auto refuse = [&](const char* id, const QString& param) {
        if (told)
            shell::RefuseCell(pfgSeik, QString::fromLatin1(id), param);
        return false;
    };
    const QString text = pfgSeik->cellText(row, col).trimmed();
    switch (col) {
    case LineCol::Project: {
        pfgSeik->setCellText(row, col, text);
        bool found = false;
        if (!text.isEmpty()) {
            const std::optional<QString> name =
                masters::ReadName(QStringLiteral("KOJI_MST"), QStringLiteral("KOJICD"), QStringLiteral("KOJINM"),
                                  AmountValue(text));
            found = name.has_value();
            pfgSeik->setCellText(row, LineCol::ProjectName, name.value_or(QString()));
        } else {
            pfgSeik->setCellText(row, LineCol::ProjectName, QString());
        }
        if ((told || !text.isEmpty()) && AmountValue(pfgSeik->cellText(row, LineCol::Account)) == 0) {
            pfgSeik->setCellText(row, LineCol::Account, NumberText(defaultAccount_));
            pfgSeik->setCellText(row, LineCol::AccountName, shell::GetZaimName(defaultAccount_));
        }
        if (text.isEmpty())
            return refuse("MSG0010", QStringLiteral("工事№"));
        if (!found)
            return refuse("MSG0060", QStringLiteral("工事№"));
        return true;
    }
    case LineCol::Account: {
        const int code = toInt(AmountValue(text));
        pfgSeik->setCellText(row, col, NumberText(code));
        const std::optional<QString> name =
            masters::ReadName(QStringLiteral("ZAIM_MST"), QStringLiteral("ZAIMCD"), QStringLiteral("ZAIMNM"), code);
        pfgSeik->setCellText(row, LineCol::AccountName, name.value_or(QString()));
        return name ? true : refuse("MSG0060", QStringLiteral("財務№"));
    }
    case LineCol::Amount: {
        const double amount = AmountValue(text);
        if (!FitsYen(amount))
            return refuse("MSG0030", QStringLiteral("支払金額"));
        const double tax = taxRates().onNet(amount, voucherDate());
        if (!FitsYen(amount + tax))
            return refuse("MSG0030", QStringLiteral("支払金額"));
        pfgSeik->setCellText(row, col, NumberText(amount));
        pfgSeik->setCellText(row, LineCol::Tax, NumberText(tax));
        rowTotal(row);
        recalc();
        return true;
    }
    case LineCol::Tax: {
        const double tax = std::floor(AmountValue(text));
        if (!FitsYen(tax) || !FitsYen(AmountValue(pfgSeik->cellText(row, LineCol::Amount)) + tax))
            return refuse("MSG0030", QStringLiteral("消費税"));
        pfgSeik->setCellText(row, col, NumberText(tax));
        rowTotal(row);
        recalc();
        return true;
    }
    case LineCol::TaxClass: {
        const int code = toInt(AmountValue(text));
        pfgSeik->setCellText(row, col, NumberText(code));
        const std::optional<QString> name = masters::ReadName(QStringLiteral("KAZE_MST"), QStringLiteral("KAZEICD"),
                                                              QStringLiteral("KAZEINM"), code);
        pfgSeik->setCellText(row, LineCol::TaxClassName, name.value_or(QString()));
        return name ? true : refuse("MSG0060", QStringLiteral("課税区分"));
    }
    default:
        return true;
    }
}

void KJI0001::commitDeduction()
{
    const int d = pfgSeik2->row();
    if (d >= 0 && d < pfgSeik2->items() && pfgSeik2->cellText(d, 1) != deductionEntry_ && pfgSeik2->hasFocus())
        runDeductionRule(d);
}

void KJI0001::linesChanged()
{
    commitDeduction();
    recalc();
}

void KJI0001::rowTotal(int row)
{
    pfgSeik->setCellText(row, LineCol::Total,
                         NumberText(AmountValue(pfgSeik->cellText(row, LineCol::Amount)) +
                                    AmountValue(pfgSeik->cellText(row, LineCol::Tax))));
}

void KJI0001::resetDeductions()
{
    Grid::Batch batch(pfgSeik2);
    widgets::ClearGrid(pfgSeik2);
    widgets::AddStripedRows(pfgSeik2, 4);
    for (int r = 0; r < 4; ++r) {
        pfgSeik2->setCellText(r, 0, kDeductionNames[r]);
        pfgSeik2->setCellText(r, 1, QStringLiteral("0"));
    }
    pfgSeik2->setCellText(Grid::TotalsRow, 1, QStringLiteral("0"));
    deductionEntry_ = QStringLiteral("0");
}

bool KJI0001::runDeductionRule(int row, bool told)
{
    const double v = std::floor(AmountValue(pfgSeik2->cellText(row, 1).trimmed()));
    if (!FitsYen(v)) {
        // Kept as typed, never read as 0: the save refuses it too.
        if (told)
            shell::RefuseCell(pfgSeik2, QStringLiteral("MSG0030"), kDeductionNames[row]);
        recalc();
        return false;
    }
    pfgSeik2->setCellText(row, 1, NumberText(v));
    deductionEntry_ = pfgSeik2->cellText(row, 1);
    recalc();
    return true;
}

void KJI0001::recalc()
{
    RecalcTotals();
    double deductions = 0;
    for (int r = 0; r < pfgSeik2->items(); ++r)
        deductions += AmountValue(pfgSeik2->cellText(r, 1));
    const double total = AmountValue(pfgSeik->cellText(Grid::TotalsRow, LineCol::Total));
    pfgSeik2->setCellText(Grid::TotalsRow, 1, NumberText(total - deductions));
    if (pfgSeik2->items() > Tegata)
        imdKESSAIBI->setEnabled(dataLoaded() && AmountValue(pfgSeik2->cellText(Tegata, 1)) != 0);
}

// --- search, save and delete ---

void KJI0001::search()
{
    const int row = std::max(0, pfgSeik->row());
    switch (searchKind()) {
    case 1:
        masters::KJM0025::open(shell::BoxPickerTarget(cnbGyosCD, cfrGyosCD));
        break;
    case 2:
        setSuppressKeyUp(true);
        shell::ShowPicker(shell::GridPickerTarget(pfgSeik, row, LineCol::Project, LineCol::ProjectName),
                          shell::FillKojiListByYear(0), QStringLiteral("工事検索"));
        break;
    case 3:
        shell::ShowPicker(shell::GridPickerTarget(pfgSeik, row, LineCol::Account, LineCol::AccountName),
                          shell::FillZaimList(), QStringLiteral("財務科目検索"));
        break;
    case 4:
        shell::ShowPicker(shell::GridPickerTarget(pfgSeik, row, LineCol::TaxClass, LineCol::TaxClassName),
                          shell::FillKazeiList(), QStringLiteral("課税区分検索"));
        break;
    default:
        break;
    }
}

std::vector<SlipLine> KJI0001::gridLines() const
{
    std::vector<SlipLine> lines;
    for (int r = 0; r < pfgSeik->items(); ++r) {
        const QString code = pfgSeik->cellText(r, LineCol::Project).trimmed();
        if (code.isEmpty())
            continue;
        SlipLine l;
        l.row = r;
        l.project = AmountValue(code);
        if (!IsSavedLine(l))
            continue;
        l.account = toInt(AmountValue(pfgSeik->cellText(r, LineCol::Account)));
        l.amount = AmountValue(pfgSeik->cellText(r, LineCol::Amount));
        l.tax = AmountValue(pfgSeik->cellText(r, LineCol::Tax));
        l.remark = pfgSeik->cellText(r, LineCol::Remark);
        l.taxClass = toInt(AmountValue(pfgSeik->cellText(r, LineCol::TaxClass)));
        const int stored = pfgSeik->cellText(r, StoredCol).toInt();
        if (stored > 0 && size_t(stored) <= stored_.size())
            l.stored = stored_[size_t(stored) - 1];
        lines.push_back(std::move(l));
    }
    return lines;
}

SlipHeader KJI0001::headerValues() const
{
    SlipHeader h;
    h.anzen = AmountValue(pfgSeik2->cellText(Anzen, 1));
    h.tatekae = AmountValue(pfgSeik2->cellText(Tatekae, 1));
    h.tegata = AmountValue(pfgSeik2->cellText(Tegata, 1));
    h.kaihi2 = AmountValue(pfgSeik2->cellText(Kaihi2, 1));
    h.settlement = imdKESSAIBI->value();
    h.method = Opt_Genkin->isChecked() ? shell::codes::PayCollected : shell::codes::PayTransfer;
    return h;
}

bool KJI0001::checkLines()
{
    // What the save decides on is recomputed from the cells as they stand.
    commitDeduction();
    for (int r = 0; r < pfgSeik->items(); ++r)
        if (AmountValue(pfgSeik->cellText(r, LineCol::Project)) > 0)
            rowTotal(r);
    recalc();
    const std::vector<SlipLine> lines = gridLines();
    if (const std::optional<CellFault> fault = CheckSlip(lines)) {
        pfgSeik->setFocus();
        pfgSeik->selectCell(fault->row, fault->col);
        pfgSeik->visibleRow(fault->row);
        shell::RefuseCell(pfgSeik, fault->messageId, fault->param);
        setSuppressKeyUp(true);
        return false;
    }
    for (int r = 0; r < pfgSeik2->items(); ++r) {
        if (!FitsYen(AmountValue(pfgSeik2->cellText(r, 1)))) {
            pfgSeik2->setFocus();
            pfgSeik2->selectCell(r, 1);
            shell::RefuseCell(pfgSeik2, QStringLiteral("MSG0030"), kDeductionNames[r]);
            setSuppressKeyUp(true);
            return false;
        }
    }
    // Lines netting to 0 keep the stored header: deductions typed for it
    // would be dropped without a word.
    if (!KeepsStoredHeader(lines, storedHeader_, headerValues())) {
        shell::ShowMessage(QString(), shell::MsgOk, kZeroTotalKeepsHeader);
        pfgSeik2->setFocus();
        pfgSeik2->selectCell(Anzen, 1);
        setSuppressKeyUp(true);
        return false;
    }
    return true;
}

void KJI0001::storeLines() { SaveSlip(key_, gridLines(), headerValues()); }

void KJI0001::deleteSlip()
{
    if (shell::MsgBox(QStringLiteral("本当に削除しますか？"), shell::MsgYesNo, QStringLiteral("確認")) !=
        shell::AnswerYes)
        return;
    if (!dataLoaded()) {
        cancel();
        return;
    }
    const SlipKey key = key_;
    runSlipDelete([key] { DeleteSlip(key); });
}

}  // namespace entry::slips

using entry::slips::KJI0001;
TAKUCHO_REGISTER_SCREEN(KJI0001);
