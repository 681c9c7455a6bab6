// The detailed slips' line grid and KJI0010, the slip by vendor.
#include "entry/slips/detailed_slip.h"

#include "entry/entry_values.h"
#include "entry/slips/pay_day_box.h"
#include "entry/slips/vendor_slip_store.h"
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

const QList<int> kButtonLefts{90, 1035, 1995, 2940, 4035, 4995, 5940, 6885, 8040, 8985, 9945, 10890};

}  // namespace

EntryLayout DetailedLayout(LineCode code)
{
    using namespace Trait;
    using widgets::ImeMode::Hiragana;
    const bool byVendor = code == LineCode::Project;
    EntryLayout layout{
        .caption = QStringLiteral("請求伝票(詳細入力)"),
        .columns = {
            byVendor ? EntryColumn{.caption = QStringLiteral("工事№"), .width = 100, .bytes = 10,
                                   .format = QStringLiteral("######0.00"), .searchKind = 2, .rule = Rule::OnLeave,
                                   .next = Account}
                     : EntryColumn{.caption = QStringLiteral("業者№"), .width = 100, .bytes = 4,
                                   .format = QStringLiteral("####"), .searchKind = 2, .rule = Rule::OnLeave,
                                   .next = Account},
            {.caption = byVendor ? QStringLiteral("工事名") : QStringLiteral("業者名"), .width = 270, .traits = Label},
            {.caption = QStringLiteral("支払内容"), .width = 200, .ime = Hiragana, .rule = Rule::OnLeave,
             .next = Quantity, .field = QStringLiteral("NAIYO")},
            {.caption = QStringLiteral("支払金額"), .width = 95, .traits = Label | Number | Zero},
            {.caption = QStringLiteral("支払総計"), .width = 95, .traits = Label | Number | Zero | Total},
            {.caption = QStringLiteral("課税"), .width = 60, .bytes = 1, .searchKind = 6, .rule = Rule::OnLeave,
             .next = byVendor ? Code : PayDay, .nextRow = byVendor},
            {.caption = QStringLiteral("財"), .width = 20, .bytes = 2, .searchKind = 3, .rule = Rule::OnLeave,
             .next = CostItem},
            {.caption = QStringLiteral("財務科目"), .width = 80, .traits = Label},
            {.caption = QStringLiteral("見積"), .width = 40, .bytes = 4, .searchKind = 4, .rule = Rule::OnLeave,
             .next = Budget},
            {.caption = QStringLiteral("見積科目"), .width = 120, .traits = Label},
            {.caption = QStringLiteral("予"), .width = 30, .bytes = 1, .searchKind = 5, .rule = Rule::OnLeave,
             .next = Text},
            {.caption = QStringLiteral("予算名"), .width = 80, .traits = Label},
            {.caption = QStringLiteral("数量"), .width = 80, .bytes = 9, .traits = Number | Zero, .rule = Rule::OnLeave,
             .next = Unit},
            {.caption = QStringLiteral("単位"), .width = 40, .bytes = 4, .ime = Hiragana, .next = UnitPrice,
             .field = QStringLiteral("TANI")},
            {.caption = QStringLiteral("単価"), .width = 80, .bytes = 8, .traits = Number | Zero, .rule = Rule::OnLeave,
             .next = Tax},
            {.caption = QStringLiteral("消費税"), .width = 95, .bytes = 9, .traits = Number | Zero, .rule = Rule::OnLeave,
             .next = Advance},
            {.caption = QStringLiteral("立替金"), .width = 95, .bytes = 9, .traits = Number | Zero, .next = TaxClass},
            {.caption = byVendor ? QStringLiteral("課税") : QStringLiteral("税"), .width = byVendor ? 60 : 30,
             .traits = Label},
        },
        .totalsLabelCol = Text,
        .totalsLabel = QStringLiteral("        【 計 】 "),
        .table = QStringLiteral("SEIK_HYO"),
        .slipDelete = true,
        .widthTwips = 13320,
        .heightTwips = 7800,
        .gridTwips = byVendor ? QRect(75, 1095, 12600, 5430) : QRect(240, 960, 12600, 5430),
        .barTopTwips = 6700,
    };
    if (!byVendor)
        layout.columns.push_back(
            {.caption = QStringLiteral("払"), .width = 30, .rule = Rule::OnLeave, .next = Code, .nextRow = true});
    return layout;
}

// --- the grid shared by both screens ---

DetailedSlipForm::DetailedSlipForm(const EntryLayout& layout, LineCode code)
    : EntryFrame(layout), code_(code)
{
    useTaxRates();
    functionKeyBar()->setButtonLefts(kButtonLefts);
    grid()->setExitAtMaxLength(true);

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

    cdtYMD->setNumber(shell::VoucherDateNumber(shell::Today()));
    cnbGyosCD->setValue(0);
}

QString DetailedSlipForm::cell(int row, int col) const { return grid()->cellText(row, col); }
double DetailedSlipForm::value(int row, int col) const { return AmountValue(grid()->cellText(row, col)); }
void DetailedSlipForm::setCell(int row, int col, const QString& text) { grid()->setCellText(row, col, text); }

void DetailedSlipForm::refuse(bool told, const char* messageId, const QString& param)
{
    if (told)
        shell::RefuseCell(grid(), QString::fromLatin1(messageId), param);
}

bool DetailedSlipForm::lookupRule(int row, int col, int nameCol, NameOf what, bool told, const char* id,
                                  const QString& param)
{
    const std::optional<QString> name = LookUpName(what, value(row, col));
    if (!name) {
        setCell(row, nameCol, QString());
        refuse(told, id, param);
        return false;
    }
    setCell(row, nameCol, *name);
    return true;
}

bool DetailedSlipForm::cellRule(int row, int col, bool told)
{
    const QString typed = cell(row, col).trimmed();
    switch (col) {
    case Code:
        setCell(row, col, typed);
        return codeRule(row, told);
    case Text:
        setCell(row, col, typed);
        return true;
    case TaxClass:
        setCell(row, col, NumberText(AmountValue(typed)));
        return lookupRule(row, col, TaxClassName, NameOf::TaxClass, told, "MSG0060", QStringLiteral("課税区分"));
    case Account:
        setCell(row, col, NumberText(AmountValue(typed)));
        return lookupRule(row, col, AccountName, NameOf::Account, told, "MSG0060", QStringLiteral("財務№"));
    case CostItem:
        setCell(row, col, typed);
        if (!(value(row, col) > 0)) {
            setCell(row, CostItemName, QString());
            return true;
        }
        return lookupRule(row, col, CostItemName, NameOf::CostItem, told, "MSG0060", QStringLiteral("見積№"));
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
            refuse(told, "MSG0110", QStringLiteral("予算№"));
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
    setCell(row, Tax, NumberText(taxRates().onNet(value(row, Amount), shell::VoucherDateNumber(cdtYMD->value()))));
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

KJI0010::KJI0010() : DetailedSlipForm(DetailedLayout(LineCode::Project), LineCode::Project)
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

    // The pay day comes with the vendor and is part of the slip's key:
    // another day typed saves the open slip and loads that day's.
    auto* payDayLabel = new QLabel(QStringLiteral("支払日"), this);
    payDayLabel->setAlignment(Qt::AlignCenter);
    widgets::placeTwips(payDayLabel, 11760, 120, 885, 360);
    imHaraibi = new widgets::ImNumber(this);
    imHaraibi->setObjectName(QStringLiteral("imHaraibi"));
    imHaraibi->setFormat(QStringLiteral("#0"));
    imHaraibi->setRange(0, 99);
    imHaraibi->setAlignment(Qt::AlignCenter);
    widgets::placeTwips(imHaraibi, 11760, 500, 885, 445);
    QWidget::setTabOrder(cnbGyosCD, imHaraibi);
    QWidget::setTabOrder(imHaraibi, grid());
    payDay_ = new PayDayBox(this, imHaraibi, [this] { return key_.payDay; }, [this] { loadSlip(); });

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
    vendorMethod_ = vendor->method;
    defaultAccount_ = vendor->account;
    defaultCostItem_ = vendor->costItem;
    imHaraibi->setValue(vendor->payDay);
    loadSlip();
    return true;
}

void KJI0010::loadSlip()
{
    const SlipKey key{cdtYMD->value(), int(cnbGyosCD->value()), shell::codes::PayDayKey(int(imHaraibi->value()))};
    const VendorDetailSlip slip = LoadVendorDetail(key);
    key_ = key;
    imHaraibi->setValue(key_.payDay);
    int method = vendorMethod_;
    if (slip.headerMethod && (*slip.headerMethod == shell::codes::PayCollected ||
                              *slip.headerMethod == shell::codes::PayTransfer))
        method = *slip.headerMethod;
    // The checked one of the pair cannot be unchecked, only the other checked.
    (method == shell::codes::PayCollected ? Opt_Genkin : Opt_Furikomi)->setChecked(true);
    showLines(slip.lines);
}

bool KJI0010::codeRule(int row, bool told)
{
    bool passed = true;
    if (cell(row, Code).isEmpty()) {
        refuse(told, "MSG0010", QStringLiteral("工事№"));
        passed = false;
    } else {
        const std::optional<QString> name = LookUpName(NameOf::ProjectShort, value(row, Code));
        setCell(row, CodeName, name.value_or(QString()));
        if (!name) {
            refuse(told, "MSG0060", QStringLiteral("工事№"));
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
    if (payDay_->switching())
        return;
    cnbGyosCD->setValue(0);
    cfrGyosCD->setCaption(QString());
    payDay_->quietly([this] { cdtYMD->setFocus(); });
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
