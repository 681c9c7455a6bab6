// The detailed slips' line grid and KJI0010, the slip by vendor.
#include "entry/slips/detailed_slip.h"

#include "entry/entry_values.h"
#include "platform/text/bytetext.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/codes.h"
#include "shell/forms.h"
#include "shell/lookups.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/picker.h"
#include "shell/pickerlists.h"
#include "shell/tax.h"
#include "shell/today.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include <cmath>

namespace entry::slips {

using namespace DetailCol;

namespace {

constexpr int TextBytes = 30;

const QList<int> kButtonLefts{90, 1035, 1995, 2940, 4035, 4995, 5940, 6885, 8040, 8985, 9945, 10890};

}  // namespace

// --- the grid shared by both screens ---

DetailedSlipForm::DetailedSlipForm(const EntryLayout& layout, LineCode code)
    : EntryFrame(layout), code_(code)
{
    shell::GetTaxRates(oldRate_, newRate_, revision_);
    functionKeyBar()->setButtonLefts(kButtonLefts);
    grid()->setExitAtMaxLength(true);
    grid()->setColWidth(widgets::Grid::RowHeaderCol, 0);

    cdtYMD = new widgets::ImDate(this);
    cdtYMD->setObjectName(QStringLiteral("cdtYMD"));
    cdtYMD->setFormat(QStringLiteral("yyyy/mm"));
    widgets::placeTwips(cdtYMD, 570, 195, 2205, 330);
    cnbGyosCD = new widgets::ImNumber(this);
    cnbGyosCD->setObjectName(QStringLiteral("cnbGyosCD"));
    cfrGyosCD = new widgets::ImFrame3D(this);
    cfrGyosCD->setObjectName(QStringLiteral("cfrGyosCD"));
    Label1 = new QLabel(QStringLiteral("様"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont font(QStringLiteral("ＭＳ 明朝"));
    font.setPointSizeF(11.25);
    font.setBold(true);
    Label1->setFont(font);
    widgets::placeTwips(Label1, 7900, 660, 450, 260);

    setHeader({cdtYMD, cnbGyosCD}, {cnbGyosCD});
    setInputOrder({cdtYMD, cnbGyosCD});
    // An empty month keeps the cursor, without a message.
    setEnterCheck(cdtYMD, [this] { return cdtYMD->number() != 0; });

    connect(grid(), &widgets::Grid::keyDown, this, [this](widgets::KeyArgs* key) {
        if (key->keyCode == widgets::Key::Return)
            onEnter();
    });
    connect(grid(), &widgets::Grid::cellLostFocus, this, &DetailedSlipForm::onCellLeft);

    cdtYMD->setNumber(shell::VoucherDateNumber(shell::Today()));
    cnbGyosCD->setValue(0);
}

QString DetailedSlipForm::cell(int row, int col) const { return grid()->cellText(row, col); }
double DetailedSlipForm::value(int row, int col) const { return AmountValue(grid()->cellText(row, col)); }
void DetailedSlipForm::setCell(int row, int col, const QString& text) { grid()->setCellText(row, col, text); }

std::pair<int, int> DetailedSlipForm::exitOf(int col) const
{
    switch (col) {
    case Code: return {0, Account};
    case Text: return {0, Quantity};
    case TaxClass: return {1, Code};
    case Account: return {0, CostItem};
    case CostItem: return {0, Budget};
    case Budget: return {0, Text};
    case Quantity: return {0, Unit};
    case Unit: return {0, UnitPrice};
    case UnitPrice: return {0, Tax};
    case Tax: return {0, Advance};
    case Advance: return {0, TaxClass};
    default: return {0, -1};
    }
}

void DetailedSlipForm::cellEntered(int row, int col)
{
    entryRow_ = row;
    entryCol_ = col;
    textAtEntry_ = cell(row, col);
}

void DetailedSlipForm::headerEntered(widgets::ImBox*)
{
    entryRow_ = entryCol_ = -1;
}

void DetailedSlipForm::refuse(bool enter, const char* messageId, const QString& param)
{
    if (enter)
        shell::RefuseCell(grid(), QString::fromLatin1(messageId), param);
}

void DetailedSlipForm::onEnter()
{
    const int r = currentRow(), c = currentCol();
    if (r < 0 || r >= grid()->items() || c < 0 || c >= grid()->cols())
        return;
    const bool passed = runRule(r, c, true);
    setSuppressKeyUp(!passed);
    if (!passed)
        return;
    textAtEntry_ = cell(r, c);
    const auto [step, next] = exitOf(c);
    grid()->setColExitRow(c, step);
    grid()->setColExitCol(c, next);
}

void DetailedSlipForm::onCellLeft(int row, int col)
{
    if (row != entryRow_ || col != entryCol_)
        return;
    entryRow_ = entryCol_ = -1;
    if (row < grid()->items() && dataLoaded() && cell(row, col) != textAtEntry_)
        runRule(row, col, false);
}

void DetailedSlipForm::commitCurrentCell()
{
    const int r = entryRow_, c = entryCol_;
    if (r < 0 || r >= grid()->items() || cell(r, c) == textAtEntry_)
        return;
    runRule(r, c, false);
    textAtEntry_ = cell(r, c);
}

bool DetailedSlipForm::lookupRule(int row, int col, int nameCol, NameOf what, bool enter, const char* id,
                                  const QString& param)
{
    const std::optional<QString> name = LookUpName(what, value(row, col));
    if (!name) {
        setCell(row, nameCol, QString());
        refuse(enter, id, param);
        return false;
    }
    setCell(row, nameCol, *name);
    return true;
}

bool DetailedSlipForm::runRule(int row, int col, bool enter)
{
    // On Enter the rule reads the cell as being typed; a cell left otherwise
    // holds what was typed already.
    const QString typed = (enter ? grid()->text() : cell(row, col)).trimmed();
    switch (col) {
    case Code:
        setCell(row, col, typed);
        return codeRule(row, enter);
    case Text:
        setCell(row, col, text::TruncateBytes(typed, TextBytes));
        return true;
    case TaxClass:
        setCell(row, col, NumberText(AmountValue(typed)));
        return lookupRule(row, col, TaxClassName, NameOf::TaxClass, enter, "MSG0060", QStringLiteral("課税区分"));
    case Account:
        setCell(row, col, NumberText(AmountValue(typed)));
        return lookupRule(row, col, AccountName, NameOf::Account, enter, "MSG0060", QStringLiteral("財務№"));
    case CostItem:
        setCell(row, col, typed);
        if (!(value(row, col) > 0)) {
            setCell(row, CostItemName, QString());
            return true;
        }
        return lookupRule(row, col, CostItemName, NameOf::CostItem, enter, "MSG0060", QStringLiteral("見積№"));
    case Budget: {
        setCell(row, col, typed);
        const double budget = value(row, col);
        if (!(budget > 0)) {
            setCell(row, BudgetName, QString());
            return true;
        }
        const QString name = shell::BudgetClassText(int(std::floor(budget)));
        setCell(row, BudgetName, name);
        if (name.isEmpty()) {
            refuse(enter, "MSG0110", QStringLiteral("予算№"));
            return false;
        }
        return true;
    }
    case Quantity:
    case UnitPrice:
        setCell(row, col, NumberText(AmountValue(typed)));
        computeAmount(row);
        return true;
    case Tax:
        setCell(row, col, NumberText(std::floor(AmountValue(typed))));
        rowTotal(row);
        return true;
    case PayDay:
        setCell(row, col, NumberText(AmountValue(typed)));
        return true;
    default:
        return true;
    }
}

void DetailedSlipForm::computeAmount(int row)
{
    const double amount = DetailAmount(value(row, Quantity), value(row, UnitPrice));
    setCell(row, Amount, NumberText(amount));
    const double tax = shell::TaxOnNet(value(row, Amount), oldRate_, newRate_, revision_,
                                       shell::VoucherDateNumber(cdtYMD->value()));
    setCell(row, Tax, NumberText(tax));
    rowTotal(row);
}

void DetailedSlipForm::rowTotal(int row)
{
    setCell(row, Total, NumberText(value(row, Amount) + value(row, Tax)));
    RecalcTotals();
}

void DetailedSlipForm::fillDefaults(int row, int account, int costItem)
{
    if (value(row, Account) == 0) {
        setCell(row, Account, QString::number(account));
        setCell(row, AccountName, shell::GetZaimName(account));
    }
    if (value(row, CostItem) == 0) {
        setCell(row, CostItem, QString::number(costItem));
        setCell(row, CostItemName, shell::GetMituName(costItem));
    }
}

void DetailedSlipForm::fillRow(int r, const DetailLine& l)
{
    const bool byProject = code_ == LineCode::Project;
    setCell(r, Code, byProject ? NumberText(l.project) : QString::number(l.vendor));
    setCell(r, CodeName, byProject ? l.projectName : l.vendorName);
    setCell(r, Text, l.text);
    setCell(r, Amount, NumberText(l.amount));
    setCell(r, Total, NumberText(l.amount + l.tax));
    setCell(r, TaxClass, QString::number(l.taxClass));
    setCell(r, Account, QString::number(l.account));
    setCell(r, AccountName, l.accountName);
    setCell(r, CostItem, QString::number(l.costItem));
    setCell(r, CostItemName, l.costItemName);
    setCell(r, Budget, QString::number(l.budgetClass));
    setCell(r, BudgetName, shell::BudgetClassText(l.budgetClass));
    setCell(r, Quantity, NumberText(l.quantity));
    setCell(r, Unit, l.unit);
    setCell(r, UnitPrice, NumberText(l.unitPrice));
    setCell(r, Tax, NumberText(l.tax));
    setCell(r, Advance, NumberText(l.advance));
    setCell(r, TaxClassName, l.taxClassName);
    if (!byProject)
        setCell(r, PayDay, QString::number(l.payDay));
}

void DetailedSlipForm::showLines(const std::vector<DetailLine>& lines)
{
    {
        widgets::Grid::Batch batch(grid());
        growTo(int(lines.size()));
        for (size_t i = 0; i < lines.size(); ++i)
            fillRow(int(i), lines[i]);
    }
    beginEditing(int(lines.size()));
}

std::vector<DetailLine> DetailedSlipForm::gridLines() const
{
    std::vector<DetailLine> lines;
    lines.reserve(size_t(grid()->items()));
    const bool byProject = code_ == LineCode::Project;
    for (int r = 0; r < grid()->items(); ++r) {
        DetailLine l;
        l.row = r;
        if (byProject)
            l.project = value(r, Code);
        else
            l.vendor = int(value(r, Code));
        l.text = cell(r, Text);
        l.amount = value(r, Amount);
        l.tax = value(r, Tax);
        l.taxClass = int(value(r, TaxClass));
        l.account = int(value(r, Account));
        l.costItem = int(value(r, CostItem));
        l.budgetClass = int(value(r, Budget));
        l.quantity = value(r, Quantity);
        l.unit = cell(r, Unit).trimmed();
        l.unitPrice = value(r, UnitPrice);
        l.advance = value(r, Advance);
        if (!byProject)
            l.payDay = int(value(r, PayDay));
        lines.push_back(std::move(l));
    }
    return lines;
}

bool DetailedSlipForm::checkLines()
{
    commitCurrentCell();
    const std::optional<CellFault> fault = CheckDetailLines(gridLines(), code_);
    if (!fault)
        return true;
    shell::ShowMessage(fault->messageId, shell::MsgOk, fault->param);
    setSuppressKeyUp(true);
    grid()->setFocus();
    grid()->selectCell(fault->row, fault->col);
    grid()->visibleRow(fault->row);
    return false;
}

void DetailedSlipForm::showGridPicker(int codeCol, int nameCol, const shell::CodeList& list, const QString& title)
{
    setSuppressKeyUp(true);
    shell::ShowPicker(shell::GridPickerTarget(grid(), currentRow(), codeCol, nameCol), list, title);
}

// --- KJI0010 ---

namespace {

const EntryLayout& vendorLayout()
{
    using namespace Trait;
    using widgets::ImeMode::Hiragana;
    using widgets::ImeMode::Off;
    static const EntryLayout layout{
        .caption = QStringLiteral("請求伝票(詳細入力)"),
        .columns = {
            {QStringLiteral("工事№"), 100, 10, QStringLiteral("######0.00"), Off, 2},
            {QStringLiteral("工事名"), 270, 0, {}, Off, 0, Label},
            {QStringLiteral("支払内容"), 200, 30, {}, Hiragana},
            {QStringLiteral("支払金額"), 95, 0, {}, Off, 0, Label | Number | Zero},
            {QStringLiteral("支払総計"), 95, 0, {}, Off, 0, Label | Number | Zero | Total},
            {QStringLiteral("課税"), 60, 1, {}, Off, 6},
            {QStringLiteral("財"), 20, 2, {}, Off, 3},
            {QStringLiteral("財務科目"), 80, 0, {}, Off, 0, Label},
            {QStringLiteral("見積"), 40, 4, {}, Off, 4},
            {QStringLiteral("見積科目"), 120, 0, {}, Off, 0, Label},
            {QStringLiteral("予"), 30, 1, {}, Off, 5},
            {QStringLiteral("予算名"), 80, 0, {}, Off, 0, Label},
            {QStringLiteral("数量"), 80, 9, {}, Off, 0, Number | Zero},
            {QStringLiteral("単位"), 40, 4, {}, Hiragana},
            {QStringLiteral("単価"), 80, 8, {}, Off, 0, Number | Zero},
            {QStringLiteral("消費税"), 95, 9, {}, Off, 0, Number | Zero},
            {QStringLiteral("立替金"), 95, 9, {}, Off, 0, Number | Zero},
            {QStringLiteral("課税"), 60, 0, {}, Off, 0, Label},
        },
        .totalsLabelCol = Text,
        .totalsLabel = QStringLiteral("        【 計 】 "),
        .slipDelete = true,
        .widthTwips = 13320,
        .heightTwips = 7800,
        .gridTwips = {75, 1095, 12600, 5430},
        .barTopTwips = 6700,
    };
    return layout;
}

}  // namespace

KJI0010::KJI0010() : DetailedSlipForm(vendorLayout(), LineCode::Project)
{
    setObjectName(QStringLiteral("KJI0010"));
    cnbGyosCD->setFormat(QStringLiteral("####"));
    cnbGyosCD->setRange(-9999, 9999);
    widgets::placeTwips(cnbGyosCD, 570, 600, 2205, 330);
    widgets::placeTwips(cfrGyosCD, 2850, 600, 5000, 330);

    Frm_SKBN = new QGroupBox(QStringLiteral("支払方法"), this);
    Frm_SKBN->setObjectName(QStringLiteral("Frm_SKBN"));
    QFont font(QStringLiteral("ＭＳ 明朝"));
    font.setPointSizeF(11.25);
    Frm_SKBN->setFont(font);
    widgets::placeTwips(Frm_SKBN, 9000, 0, 2055, 1000);
    Opt_Genkin = new QRadioButton(QStringLiteral("集金"), Frm_SKBN);
    Opt_Genkin->setObjectName(QStringLiteral("Opt_Genkin"));
    widgets::placeTwips(Opt_Genkin, 240, 350, 1695, 225);
    Opt_Furikomi = new QRadioButton(QStringLiteral("振込"), Frm_SKBN);
    Opt_Furikomi->setObjectName(QStringLiteral("Opt_Furikomi"));
    widgets::placeTwips(Opt_Furikomi, 240, 600, 1695, 225);
    Opt_Furikomi->setChecked(true);
    trackEdits(Opt_Genkin);
    trackEdits(Opt_Furikomi);

    // The pay day comes with the vendor and is part of the loaded slip's
    // key: typing another would save the lines under a key never loaded.
    auto* payDayLabel = new QLabel(QStringLiteral("支払日"), this);
    payDayLabel->setAlignment(Qt::AlignCenter);
    widgets::placeTwips(payDayLabel, 11760, 120, 885, 360);
    imHaraibi = new widgets::ImNumber(this);
    imHaraibi->setObjectName(QStringLiteral("imHaraibi"));
    imHaraibi->setFormat(QStringLiteral("#0"));
    imHaraibi->setAlignment(Qt::AlignCenter);
    imHaraibi->setReadOnly(true);
    imHaraibi->setFocusPolicy(Qt::NoFocus);
    widgets::placeTwips(imHaraibi, 11760, 500, 885, 445);

    widgets::AddRule(this, 0, 6600, 12000);
    setEnterCheck(cnbGyosCD, [this] { return lookUpVendor(); });
    cdtYMD->setFocus();
}

bool KJI0010::lookUpVendor()
{
    const int code = int(cnbGyosCD->value());
    if (!shell::RequireInput(code > 0, QStringLiteral("業者№")))
        return false;
    const std::optional<Vendor> vendor = ReadVendor(code);
    if (!vendor) {
        shell::ShowMessage(QStringLiteral("MSG0060"), QStringLiteral("業者№"));
        return false;
    }
    // A vendor without a name still brings its own pay day and defaults.
    cfrGyosCD->setCaption(vendor->nameNull ? QString() : vendor->fullName);
    defaultAccount_ = vendor->account;
    defaultCostItem_ = vendor->costItem;
    imHaraibi->setValue(vendor->payDay);
    key_ = SlipKey{cdtYMD->value(), code, vendor->payDay};

    const VendorDetailSlip slip = LoadVendorDetail(key_);
    int method = vendor->method;
    if (slip.headerMethod && (*slip.headerMethod == shell::codes::PayCollected ||
                              *slip.headerMethod == shell::codes::PayTransfer))
        method = *slip.headerMethod;
    // The checked one of the pair cannot be unchecked, only the other checked.
    (method == shell::codes::PayCollected ? Opt_Genkin : Opt_Furikomi)->setChecked(true);
    showLines(slip.lines);
    return true;
}

bool KJI0010::codeRule(int row, bool enter)
{
    bool passed = true;
    if (cell(row, Code).isEmpty()) {
        refuse(enter, "MSG0010", QStringLiteral("工事№"));
        passed = false;
    } else {
        const std::optional<QString> name = LookUpName(NameOf::ProjectShort, value(row, Code));
        setCell(row, CodeName, name.value_or(QString()));
        if (!name) {
            refuse(enter, "MSG0060", QStringLiteral("工事№"));
            passed = false;
        }
    }
    // The vendor's account and cost item, whatever the project lookup gave.
    fillDefaults(row, defaultAccount_, defaultCostItem_);
    return passed;
}

void KJI0010::storeLines()
{
    SaveVendorDetail(key_, gridLines(),
                     Opt_Genkin->isChecked() ? shell::codes::PayCollected : shell::codes::PayTransfer);
}

void KJI0010::deleteSlip()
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

void KJI0010::resetHeader()
{
    cnbGyosCD->setValue(0);
    cfrGyosCD->setCaption(QString());
    cdtYMD->setFocus();
}

void KJI0010::search()
{
    switch (searchKind()) {
    case 1:
        shell::ShowPicker(shell::BoxPickerTarget(cnbGyosCD, cfrGyosCD), shell::FillGyosList(),
                          QStringLiteral("業者検索"));
        break;
    case 2: showGridPicker(Code, CodeName, shell::FillKojiListByYear(0), QStringLiteral("工事検索")); break;
    case 3: showGridPicker(Account, AccountName, shell::FillZaimList(), QStringLiteral("財務科目検索")); break;
    case 4: showGridPicker(CostItem, CostItemName, shell::FillMituList(), QStringLiteral("見積科目検索")); break;
    case 5: showGridPicker(Budget, BudgetName, shell::FillBudgetClassChoice(), QStringLiteral("予算検索")); break;
    case 6: showGridPicker(TaxClass, TaxClassName, shell::FillKazeiList(), QStringLiteral("課税区分検索")); break;
    default: break;
    }
}

}  // namespace entry::slips

using entry::slips::KJI0010;
TAKUCHO_REGISTER_SCREEN(KJI0010);
