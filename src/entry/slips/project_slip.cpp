// KJI0002 and KJI0011, the invoice slips keyed by project.
#include "entry/slips/project_slip.h"

#include "entry/entry_values.h"
#include "masters/search/search_dialogs.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/forms.h"
#include "shell/lookups.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/picker.h"
#include "shell/pickerlists.h"
#include "shell/tax.h"
#include "shell/today.h"

#include <cmath>

namespace entry::slips {

namespace {

// The project box's Enter: the project on file, its short name shown.
bool lookUpProject(widgets::ImNumber* box, widgets::ImFrame3D* name)
{
    if (!shell::RequireInput(box->value() > 0, QStringLiteral("工事№")))
        return false;
    const std::optional<QString> found = LookUpName(NameOf::ProjectShort, box->value());
    if (!found) {
        shell::ShowMessage(QStringLiteral("MSG0060"), QStringLiteral("工事№"));
        return false;
    }
    name->setCaption(*found);
    return true;
}

void setUpProjectBox(widgets::ImNumber* box)
{
    box->setFormat(QStringLiteral("######0.00"));
    box->setRange(-9999999.99, 9999999.99);
}

bool confirmSlipDelete()
{
    return shell::MsgBox(QStringLiteral("本当に削除しますか？"), shell::MsgYesNo, QStringLiteral("確認")) ==
           shell::AnswerYes;
}

EntryLayout normalLayout()
{
    using namespace Trait;
    using namespace NormalCol;
    using widgets::ImeMode::On;
    const QString yen = QStringLiteral("0;[赤]-0");
    const EntryColumn hidden{.width = 0, .traits = Label};
    return EntryLayout{
        .caption = QStringLiteral("請求伝票（通常入力）"),
        .columns = {
            {.caption = QStringLiteral("業者№   "), .width = 60, .bytes = 4, .format = QStringLiteral("####"),
             .searchKind = 2, .rule = Rule::OnEnter, .next = Account},
            {.caption = QStringLiteral("       業  者  名"), .width = 200, .traits = Label},
            {.caption = QStringLiteral("財№"), .width = 40, .bytes = 2, .searchKind = 3, .rule = Rule::OnEnter,
             .next = Amount},
            {.caption = QStringLiteral(" 財務科目"), .width = 80, .traits = Label},
            {.caption = QStringLiteral("支払金額"), .width = 95, .format = yen, .traits = Number | Zero | Total,
             .rule = Rule::OnEnter, .next = Tax},
            {.caption = QStringLiteral("消費税"), .width = 95, .bytes = 9, .format = yen, .traits = Number | Zero | Total,
             .rule = Rule::OnEnter, .next = Remark},
            {.caption = QStringLiteral("支払総計"), .width = 95, .format = yen, .traits = Label | Number | Zero | Total},
            // Typed without a limit, stored cut to NAIYO's bytes.
            {.caption = QStringLiteral("備考"), .width = 140, .bytes = EntryColumn::NoLimit, .ime = On,
             .next = TaxClass, .field = QStringLiteral("NAIYO")},
            {.caption = QStringLiteral("課税"), .width = 40, .bytes = 1, .searchKind = 4, .rule = Rule::OnEnter,
             .next = PayDay},
            {.caption = QStringLiteral("課税"), .width = 60, .traits = Label},
            {.caption = QStringLiteral("払日"), .width = 36, .bytes = 2, .rule = Rule::OnEnter, .next = VendorCode,
             .nextRow = true},
            // Hidden: what a loaded line holds beside what is shown.
            hidden, hidden, hidden, hidden, hidden, hidden, hidden,
        },
        .totalsLabelCol = Account,
        .totalsLabel = QStringLiteral("計"),
        .table = QStringLiteral("SEIK_HYO"),
        .slipDelete = true,
        .passUnusedKeys = true,
        .widthTwips = 15000,
        .heightTwips = 9900,
        .gridTwips = {240, 960, 14400, 7365},
        .barTopTwips = 8625,
    };
}

}  // namespace

// --- KJI0002 ---

KJI0002::KJI0002() : EntryFrame(normalLayout())
{
    using namespace NormalCol;
    setObjectName(QStringLiteral("KJI0002"));
    useTaxRates();
    functionKeyBar()->setButtonLefts({60, 1005, 1965, 2910, 4005, 4965, 5910, 6855, 8010, 8955, 9915, 10860});
    grid()->setExitAtMaxLength(true);

    cdtYMD = new widgets::ImDate(this);
    cdtYMD->setObjectName(QStringLiteral("cdtYMD"));
    cdtYMD->setFormat(QStringLiteral("yyyy/mm"));
    cdtYMD->setCaption(QStringLiteral("処理月"));
    widgets::placeTwips(cdtYMD, 570, 195, 2205, 330);
    cnbGyosCD = new widgets::ImNumber(this);
    cnbGyosCD->setObjectName(QStringLiteral("cnbGyosCD"));
    cnbGyosCD->setCaption(QStringLiteral("工事№"));
    setUpProjectBox(cnbGyosCD);
    widgets::placeTwips(cnbGyosCD, 570, 600, 2500, 330);
    cfrGyosCD = new widgets::ImFrame3D(this);
    cfrGyosCD->setObjectName(QStringLiteral("cfrGyosCD"));
    widgets::placeTwips(cfrGyosCD, 3100, 600, 4995, 330);
    widgets::AddRule(this, 0, 8520, 15000);

    setHeader({cdtYMD, cnbGyosCD}, {cnbGyosCD});
    setInputOrder({cdtYMD, cnbGyosCD});
    setEnterCheck(cdtYMD, [this] { return cdtYMD->number() != 0; });
    setEnterCheck(cnbGyosCD, [this] { return loadSlip(); });

    cdtYMD->setNumber(shell::VoucherDateNumber(shell::Today()));
    cnbGyosCD->setValue(0);
    cdtYMD->setFocus();
}

double KJI0002::value(int row, int col) const { return AmountValue(grid()->cellText(row, col)); }
void KJI0002::setCell(int row, int col, const QString& text) { grid()->setCellText(row, col, text); }

bool KJI0002::loadSlip()
{
    using namespace NormalCol;
    if (!lookUpProject(cnbGyosCD, cfrGyosCD))
        return false;
    key_ = ProjectKey{cdtYMD->value(), cnbGyosCD->value()};
    const std::vector<DetailLine> lines = LoadProjectLines(key_);
    {
        widgets::Grid::Batch batch(grid());
        growTo(int(lines.size()));
        for (const DetailLine& l : lines) {
            const int r = l.row;
            setCell(r, VendorCode, QString::number(l.vendor));
            setCell(r, VendorName, l.vendorName);
            setCell(r, Account, QString::number(l.account));
            setCell(r, AccountName, l.accountName);
            setCell(r, Amount, NumberText(l.amount));
            setCell(r, Tax, NumberText(l.tax));
            setCell(r, Total, NumberText(l.amount + l.tax));
            setCell(r, Remark, l.text);
            setCell(r, TaxClass, QString::number(l.taxClass));
            setCell(r, TaxClassName, l.taxClassName);
            setCell(r, PayDay, QString::number(l.payDay));
            setCell(r, LoadedAmount, NumberText(l.amount));
            setCell(r, Quantity, NumberText(l.quantity));
            setCell(r, Unit, l.unit);
            setCell(r, UnitPrice, NumberText(l.unitPrice));
            setCell(r, CostItem, QString::number(l.costItem));
            setCell(r, Advance, NumberText(l.advance));
            setCell(r, Budget, QString::number(l.budgetClass));
        }
    }
    beginEditing(int(lines.size()));
    return true;
}

bool KJI0002::cellRule(int row, int col, bool)
{
    using namespace NormalCol;
    const QString typed = grid()->cellText(row, col).trimmed();
    const auto lookup = [&](int nameCol, NameOf what, const QString& param) {
        const std::optional<QString> name = LookUpName(what, value(row, col));
        setCell(row, nameCol, name.value_or(QString()));
        if (!name)
            shell::RefuseCell(grid(), QStringLiteral("MSG0060"), param);
        return name.has_value();
    };
    switch (col) {
    case VendorCode: {
        setCell(row, col, typed);
        if (typed.isEmpty()) {
            shell::RefuseCell(grid(), QStringLiteral("MSG0010"), QStringLiteral("業者№"));
            return false;
        }
        const std::optional<Vendor> vendor = ReadVendor(int(value(row, col)));
        if (!vendor) {
            setCell(row, VendorName, QString());
            shell::RefuseCell(grid(), QStringLiteral("MSG0060"), QStringLiteral("業者№"));
            return false;
        }
        setCell(row, VendorName, vendor->shortName);
        if (value(row, Account) == 0) {
            setCell(row, Account, QString::number(vendor->account));
            setCell(row, AccountName, shell::GetZaimName(vendor->account));
        }
        setCell(row, PayDay, QString::number(vendor->payDay));
        return true;
    }
    case Account:
        setCell(row, col, NumberText(AmountValue(typed)));
        return lookup(AccountName, NameOf::Account, QStringLiteral("財務№"));
    case Amount:
        setCell(row, col, NumberText(AmountValue(typed)));
        setCell(row, Tax, NumberText(taxRates().onNet(value(row, Amount), shell::VoucherDateNumber(cdtYMD->value()))));
        rowTotal(row);
        return true;
    case Tax:
        setCell(row, col, NumberText(std::floor(AmountValue(typed))));
        rowTotal(row);
        return true;
    case TaxClass:
        setCell(row, col, NumberText(AmountValue(typed)));
        return lookup(TaxClassName, NameOf::TaxClass, QStringLiteral("課税区分"));
    case PayDay:
        setCell(row, col, NumberText(AmountValue(typed)));
        return true;
    default:
        return true;
    }
}

void KJI0002::rowTotal(int row)
{
    using namespace NormalCol;
    setCell(row, Total, NumberText(value(row, Amount) + value(row, Tax)));
    RecalcTotals();
}

std::vector<DetailLine> KJI0002::gridLines() const
{
    using namespace NormalCol;
    std::vector<DetailLine> lines;
    lines.reserve(size_t(grid()->items()));
    for (int r = 0; r < grid()->items(); ++r) {
        DetailLine l;
        l.row = r;
        l.vendor = int(value(r, VendorCode));
        l.account = int(value(r, Account));
        l.amount = value(r, Amount);
        l.tax = value(r, Tax);
        l.text = grid()->cellText(r, Remark).trimmed();
        l.taxClass = int(value(r, TaxClass));
        l.payDay = int(value(r, PayDay));
        std::optional<DetailLine> loaded;
        if (!grid()->cellText(r, LoadedAmount).isEmpty()) {
            loaded.emplace();
            loaded->amount = value(r, LoadedAmount);
            loaded->quantity = value(r, Quantity);
            loaded->unit = grid()->cellText(r, Unit);
            loaded->unitPrice = value(r, UnitPrice);
            loaded->costItem = int(value(r, CostItem));
            loaded->advance = value(r, Advance);
            loaded->budgetClass = int(value(r, Budget));
        }
        ApplyNormalLineFields(l, loaded);
        lines.push_back(std::move(l));
    }
    return lines;
}

bool KJI0002::checkLines()
{
    const std::optional<CellFault> fault = CheckNormalLines(gridLines());
    if (!fault)
        return true;
    shell::ShowMessage(fault->messageId, shell::MsgOk, fault->param);
    setSuppressKeyUp(true);
    grid()->setFocus();
    grid()->selectCell(fault->row, fault->col);
    grid()->visibleRow(fault->row);
    return false;
}

void KJI0002::storeLines() { SaveProjectSlip(key_, gridLines(), CostItemDefault::None); }

void KJI0002::deleteSlip()
{
    if (!confirmSlipDelete())
        return;
    if (!dataLoaded()) {
        cancel();
        return;
    }
    const ProjectKey key = key_;
    runSlipDelete([key] { DeleteProjectSlip(key); });
}

void KJI0002::resetHeader()
{
    cnbGyosCD->setValue(0);
    cfrGyosCD->setCaption(QString());
    cdtYMD->setFocus();
}

void KJI0002::search()
{
    using namespace NormalCol;
    const auto inGrid = [this](int codeCol, int nameCol, const shell::CodeList& list, const QString& title) {
        shell::ShowPicker(shell::GridPickerTarget(grid(), currentRow(), codeCol, nameCol), list, title);
    };
    switch (searchKind()) {
    case 1:
        shell::ShowPicker(shell::BoxPickerTarget(cnbGyosCD, cfrGyosCD), shell::FillKojiListByYear(0),
                          QStringLiteral("工事検索"));
        break;
    case 2: masters::KJM0025::open(shell::GridPickerTarget(grid(), currentRow(), VendorCode, VendorName)); break;
    case 3:
        setSuppressKeyUp(false);
        inGrid(Account, AccountName, shell::FillZaimList(), QStringLiteral("財務科目検索"));
        break;
    case 4:
        setSuppressKeyUp(false);
        inGrid(TaxClass, TaxClassName, shell::FillKazeiList(), QStringLiteral("課税区分検索"));
        break;
    default: break;
    }
}

// --- KJI0011 ---

KJI0011::KJI0011() : DetailedSlipForm(DetailedLayout(LineCode::Vendor), LineCode::Vendor)
{
    setObjectName(QStringLiteral("KJI0011"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setUpProjectBox(cnbGyosCD);
    widgets::placeTwips(cnbGyosCD, 570, 600, 2500, 330);
    widgets::placeTwips(cfrGyosCD, 3100, 600, 4995, 330);
    widgets::AddRule(this, 0, 6600, 12960);
    setEnterCheck(cnbGyosCD, [this] { return loadSlip(); });
    cdtYMD->setFocus();
}

bool KJI0011::loadSlip()
{
    if (!lookUpProject(cnbGyosCD, cfrGyosCD))
        return false;
    key_ = ProjectKey{cdtYMD->value(), cnbGyosCD->value()};
    showLines(LoadProjectLines(key_));
    return true;
}

bool KJI0011::codeRule(int row, bool told)
{
    using namespace DetailCol;
    if (cell(row, Code).isEmpty()) {
        refuse(told, "MSG0010", QStringLiteral("業者№"));
        return false;
    }
    const std::optional<Vendor> vendor = ReadVendor(int(value(row, Code)));
    if (!vendor) {
        setCell(row, CodeName, QString());
        refuse(told, "MSG0060", QStringLiteral("業者№"));
        return false;
    }
    setCell(row, CodeName, vendor->shortName);
    fillDefaults(row, vendor->account, vendor->costItem);
    setCell(row, PayDay, QString::number(vendor->payDay));
    return true;
}

void KJI0011::storeLines() { SaveProjectSlip(key_, gridLines(), CostItemDefault::Vendor); }

void KJI0011::deleteSlip()
{
    if (!confirmSlipDelete())
        return;
    if (!dataLoaded()) {
        cancel();
        return;
    }
    const ProjectKey key = key_;
    runSlipDelete([key] { DeleteProjectSlip(key); });
}

void KJI0011::resetHeader()
{
    cnbGyosCD->setValue(0);
    cfrGyosCD->setCaption(QString());
    cdtYMD->setFocus();
}

void KJI0011::search()
{
    using namespace DetailCol;
    switch (searchKind()) {
    case 1:
        shell::ShowPicker(shell::BoxPickerTarget(cnbGyosCD, cfrGyosCD), shell::FillKojiListByYear(0),
                          QStringLiteral("工事検索"));
        break;
    case 2: masters::KJM0025::open(shell::GridPickerTarget(grid(), currentRow(), Code, CodeName)); break;
    case 3: showGridPicker(Account, AccountName, shell::FillZaimList(), QStringLiteral("財務科目検索")); break;
    case 4: showGridPicker(CostItem, CostItemName, shell::FillMituList(), QStringLiteral("見積科目検索")); break;
    case 5: showGridPicker(Budget, BudgetName, shell::FillBudgetClassChoice(), QStringLiteral("予算検索")); break;
    case 6: showGridPicker(TaxClass, TaxClassName, shell::FillKazeiList(), QStringLiteral("課税区分検索")); break;
    default: break;
    }
}

}  // namespace entry::slips

using entry::slips::KJI0002;
using entry::slips::KJI0011;
TAKUCHO_REGISTER_SCREEN(KJI0002);
TAKUCHO_REGISTER_SCREEN(KJI0011);
