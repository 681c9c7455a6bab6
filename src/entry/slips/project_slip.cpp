// KJI0002 and KJI0011, the invoice slips keyed by project.
#include "entry/slips/project_slip.h"

#include "entry/entry_values.h"
#include "entry/frame/code_columns.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/forms.h"
#include "shell/lookups.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/picker.h"
#include "shell/pickerlists.h"
#include "shell/stored_cells.h"
#include "shell/tax.h"
#include "shell/today.h"

namespace entry::slips {

namespace {

// The project box's Enter: the project on file, its short name shown.
bool lookUpProject(widgets::ImNumber* box, widgets::ImFrame3D* name)
{
    // A number of 0 or below is refused here, so the lookup runs on a positive project number.
    if (!shell::RequireInput(box->value() > 0, QStringLiteral("工事№")))
        return false;
    const std::optional<QString> found = LookUpName(NameOf::ProjectShort, box->value());
    if (!found) {
        shell::ShowMessage(QStringLiteral("MSG0060"), QStringLiteral("工事№"));
        return false;
    }
    // The caption is set only after a hit, so either refusal leaves it as it was.
    name->setCaption(*found);
    return true;
}

// Seven digits before the point and two after it, in the display format as in the range. The range
// admits negative numbers, but lookUpProject then refuses anything not above 0.
void setUpProjectBox(widgets::ImNumber* box)
{
    box->setFormat(QStringLiteral("######0.00"));
    box->setRange(-9999999.99, 9999999.99);
}

// The column entries stand in the order of the NormalCol numbers, because value() and setCell()
// reach cells by those numbers; a column added or moved here needs NormalCol changed with it. The
// next links run through the typed columns and pass over the labels: vendor, account, amount, tax,
// remark, tax class, pay day, then the vendor code with nextRow set.
EntryLayout normalLayout()
{
    using namespace Trait;
    using namespace NormalCol;
    using widgets::ImeMode::On;
    // Two sections: the first for ordinary amounts, the second for negative ones, so -500 keeps
    // its minus sign and turns red.
    const QString yen = QStringLiteral("0;[赤]-0");
    return EntryLayout{
        .caption = QStringLiteral("請求伝票（通常入力）"),
        .columns = {
            {.caption = QStringLiteral("業者№   "), .width = 60, .bytes = 4, .format = QStringLiteral("####"),
             .searchKind = 2, .rule = Rule::OnEnter, .next = Account, .nameCol = VendorName,
             .picker = codes::PassingKeyUp(codes::VendorDialog())},
            {.caption = QStringLiteral("       業  者  名"), .width = 200, .traits = Label},
            {.caption = QStringLiteral("財№"), .width = 40, .bytes = 2, .searchKind = 3, .rule = Rule::OnEnter,
             .next = Amount, .nameCol = AccountName, .lookup = codes::Account(),
             .picker = codes::PassingKeyUp(codes::AccountList())},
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
             .next = PayDay, .nameCol = TaxClassName, .lookup = codes::TaxClass(),
             .picker = codes::PassingKeyUp(codes::TaxClassList())},
            {.caption = QStringLiteral("課税"), .width = 60, .traits = Label},
            {.caption = QStringLiteral("払日"), .width = 36, .bytes = 2, .traits = Numeric, .rule = Rule::OnEnter,
             .next = VendorCode,
             .nextRow = true},
        },
        .totalsLabelCol = Account,
        .totalsLabel = QStringLiteral("計"),
        .table = QStringLiteral("SEIK_HYO"),
        .slipDelete = true,
        .passUnusedKeys = true,
        .slipCells = {.amount = Amount, .tax = Tax, .total = Total, .payDay = PayDay},
        .faultFields = kNormalLineFaults.all(),
        .faultColumns = {{QStringLiteral("GYOSCD"), VendorCode}, {QStringLiteral("ZAIMCD"), Account},
                         {QStringLiteral("KINGAKU"), Amount}, {QStringLiteral("Tax"), Tax}},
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
    setObjectName(QStringLiteral("KJI0002"));
    useTaxRates();
    functionKeyBar()->setButtonLefts({60, 1005, 1965, 2910, 4005, 4965, 5910, 6855, 8010, 8955, 9915, 10860});
    grid()->setExitAtMaxLength(true);
    widgets::AddControls(this,
                         {
                             {.member = &month_,
                              .objectName = "cdtYMD",
                              .format = QStringLiteral("yyyy/mm"),
                              .caption = QStringLiteral("処理月"),
                              .twips = {570, 195, 2205, 330}},
                             {.member = &project_,
                              .objectName = "cnbGyosCD",
                              .caption = QStringLiteral("工事№"),
                              .twips = {570, 600, 2500, 330}},
                             {.member = &projectName_, .objectName = "cfrGyosCD", .twips = {3100, 600, 4995, 330}},
                         });
    setUpProjectBox(project_);
    widgets::AddRule(this, 0, 8520, 15000);

    setHeader({month_, project_}, {{project_, projectName_, codes::ProjectList()}});
    setInputOrder({month_, project_});
    setEnterCheck(month_, [this] { return month_->number() != 0; });
    // The project box's check is what loads the slip, so loadSlip's false is also the refusal of
    // that box.
    setEnterCheck(project_, [this] { return loadSlip(); });

    month_->setNumber(shell::VoucherDateNumber(shell::Today()));
    project_->setValue(0);
    month_->setFocus();
}

// Codes and amounts are both read through AmountValue; callers that want a code cut the result to
// int.
double KJI0002::value(int row, int col) const { return AmountValue(grid()->cellText(row, col)); }
void KJI0002::setCell(int row, int col, const QString& text) { grid()->setCellText(row, col, text); }

// Looks the project up, fixes the key, reads the lines with their fingerprint, fills the grid and
// then starts editing. A project without lines in the month still returns true and starts with 0
// loaded lines, which is how a new slip begins.
bool KJI0002::loadSlip()
{
    // Leaving before key_ is assigned keeps the key, the fingerprint and the grid of the slip
    // loaded earlier consistent with each other.
    if (!lookUpProject(project_, projectName_))
        return false;
    // Saving, deleting and storedSet() work from this copy and not from the boxes, so they address
    // the slip that was loaded even if a box has since been changed.
    key_ = ProjectKey{month_->value(), project_->value()};
    shell::RowsPrint print;
    const std::vector<DetailLine> lines = LoadProjectLines(key_, &print);
    setLoadedPrint(print);
    {
        // The inner block ends the batch before beginEditing runs.
        widgets::Grid::Batch batch(grid());
        // The rows have to exist before fillRow writes to them; LoadProjectLines numbers its lines
        // from 0 without gaps, so this count covers each l.row.
        growTo(int(lines.size()));
        for (const DetailLine& l : lines)
            fillRow(l.row, l);
    }
    beginEditing(int(lines.size()));
    return true;
}

void KJI0002::fillRow(int r, const DetailLine& l)
{
    using namespace NormalCol;
    setCell(r, VendorCode, QString::number(l.vendor));
    setCell(r, VendorName, l.vendorName);
    setCell(r, Account, QString::number(l.account));
    setCell(r, AccountName, l.accountName);
    setCell(r, Amount, NumberText(l.amount));
    setCell(r, Tax, NumberText(l.tax));
    // The total is worked out for display: an amount of 1000 with a tax of 100 shows 1100.
    // gridLines() does not read this column back.
    setCell(r, Total, NumberText(l.amount + l.tax));
    // The stored text goes in beside its display form; gridLines() fetches it again with KeptCell.
    shell::ShowStoredText(grid(), r, Remark, l.text, l.keptText);
    setCell(r, TaxClass, QString::number(l.taxClass));
    setCell(r, TaxClassName, l.taxClassName);
    setCell(r, PayDay, QString::number(l.payDay));
    // What the line holds beside what is shown stays with its row.
    grid()->setRowData(r, l);
}

// Checks the row's vendor code and, once the vendor is found, fills the cells that depend on it:
// name, account, tax class and pay day. A refusal leaves the account, tax class and pay day
// untouched.
bool KJI0002::vendorRule(int row, bool told)
{
    using namespace NormalCol;
    if (grid()->cellText(row, VendorCode).isEmpty())
        return refuse(told, QStringLiteral("MSG0010"), QStringLiteral("業者№"));
    const std::optional<Vendor> vendor = ReadVendor(int(value(row, VendorCode)));
    if (!vendor) {
        // Clears the name so that the previous vendor's does not stay beside a code that is not on
        // file.
        setCell(row, VendorName, QString());
        return refuse(told, QStringLiteral("MSG0060"), QStringLiteral("業者№"));
    }
    setCell(row, VendorName, vendor->shortName);
    // The vendor's account is only a default: an account of 5 already in the row stays, while one
    // that reads as 0 is replaced together with its name.
    if (value(row, Account) == 0) {
        setCell(row, Account, QString::number(vendor->account));
        setCell(row, AccountName, shell::GetZaimName(vendor->account));
    }
    showZeroCode(row, TaxClass);
    // Unlike the account, the pay day is overwritten each time the vendor passes, so a day typed
    // before the vendor code is confirmed again gives way to the vendor's own.
    setCell(row, PayDay, QString::number(vendor->payDay));
    return true;
}

// Handles the vendor and amount columns here and leaves the others to the base class, which works
// from the rules in normalLayout().
bool KJI0002::cellRule(int row, int col, bool told)
{
    using namespace NormalCol;
    const QString typed = grid()->cellText(row, col).trimmed();
    switch (col) {
    // The trimmed text is written back first because vendorRule reads the cell again; a code of
    // blanks alone then counts as empty and gets MSG0010.
    case VendorCode: setCell(row, col, typed); return vendorRule(row, told);
    case Amount:
        // The normalized amount must be in the cell before taxOnAmount, which is handed the row
        // and not the amount. The date passed on is that of the month box, not today's.
        setCell(row, col, NumberText(AmountValue(typed)));
        taxOnAmount(row, shell::VoucherDateNumber(month_->value()));
        return true;
    default: return EntryFrame::cellRule(row, col, told);
    }
}

// Returns a line for each grid row, blank ones included. Rows without a vendor are dropped later
// by the check and the save, so l.row stays the true grid row: a fault points to the right cell,
// and rows 0 and 2 are stored as line numbers 1 and 3.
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
        l.keptText = shell::KeptCell(grid(), r, Remark);
        l.taxClass = int(value(r, TaxClass));
        l.payDay = int(value(r, PayDay));
        // A row filled by fillRow carries its loaded line; a null pointer means there is none, and
        // the row is treated as newly typed.
        const DetailLine* loaded = grid()->rowDataAs<DetailLine>(r);
        // Has to follow the reading of the amount, which is compared with the loaded one to decide
        // whether quantity and unit price are kept.
        ApplyNormalLineFields(l, loaded ? std::optional<DetailLine>(*loaded) : std::nullopt);
        lines.push_back(std::move(l));
    }
    return lines;
}

std::optional<CellFault> KJI0002::checkLines() { return CheckNormalLines(gridLines()); }

// The grid is read afresh rather than reusing the lines of checkLines(). With None, a cost item of
// 0 is stored as 0.
void KJI0002::storeLines() { SaveProjectSlip(key_, gridLines(), CostItemDefault::None); }

void KJI0002::eraseSlip() { DeleteProjectSlip(key_); }

std::optional<shell::StoredSet> KJI0002::storedSet() { return StoredProjectSlip(key_); }

// The month stays as it is, so the next project can be entered for the same month. key_ is not
// cleared; the next successful loadSlip() replaces it.
void KJI0002::resetHeader()
{
    project_->setValue(0);
    projectName_->setCaption(QString());
    month_->setFocus();
}

// --- KJI0011 ---

KJI0011::KJI0011() : DetailedSlipForm(DetailedLayout(LineCode::Vendor), LineCode::Vendor)
{
    setObjectName(QStringLiteral("KJI0011"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // code_ and codeName_ belong to the base form; this screen uses them for the project, since
    // the vendor is entered line by line in the grid.
    setUpProjectBox(code_);
    code_->setName(QStringLiteral("工事№"));
    widgets::placeTwips(code_, 570, 600, 2500, 330);
    widgets::placeTwips(codeName_, 3100, 600, 4995, 330);
    widgets::AddRule(this, 0, 6600, 12960);
    setHeader({month_, code_}, {{code_, codeName_, codes::ProjectList()}});
    setInputOrder({month_, code_});
    setEnterCheck(code_, [this] { return loadSlip(); });
    month_->setFocus();
}

// Follows the same order as KJI0002::loadSlip(), with the base form's showLines() filling the
// grid.
bool KJI0011::loadSlip()
{
    if (!lookUpProject(code_, codeName_))
        return false;
    key_ = ProjectKey{month_->value(), code_->value()};
    shell::RowsPrint print;
    showLines(LoadProjectLines(key_, &print));
    setLoadedPrint(print);
    return true;
}

// The vendor rule for the detailed grid. It differs from KJI0002's in handing the vendor's cost
// item to fillDefaults along with the account; the pay day is likewise overwritten on each pass.
bool KJI0011::codeRule(int row, bool told)
{
    using namespace DetailCol;
    if (cell(row, Code).isEmpty())
        return refuse(told, QStringLiteral("MSG0010"), QStringLiteral("業者№"));
    const std::optional<Vendor> vendor = ReadVendor(int(value(row, Code)));
    if (!vendor) {
        setCell(row, CodeName, QString());
        return refuse(told, QStringLiteral("MSG0060"), QStringLiteral("業者№"));
    }
    setCell(row, CodeName, vendor->shortName);
    fillDefaults(row, vendor->account, vendor->costItem);
    setCell(row, PayDay, QString::number(vendor->payDay));
    return true;
}

// With Vendor, a line whose cost item is 0 is saved with the cost item of its own vendor.
void KJI0011::storeLines() { SaveProjectSlip(key_, gridLines(), CostItemDefault::Vendor); }

void KJI0011::eraseSlip() { DeleteProjectSlip(key_); }

std::optional<shell::StoredSet> KJI0011::storedSet() { return StoredProjectSlip(key_); }

}  // namespace entry::slips

using entry::slips::KJI0002;
using entry::slips::KJI0011;
// The using declarations above let the macro take the class names without their namespace.
TAKUCHO_REGISTER_SCREEN(KJI0002);
TAKUCHO_REGISTER_SCREEN(KJI0011);
