// The detailed slips' line grid and KJI0010, the slip by vendor.
#include "entry/slips/detailed_slip.h"

#include "entry/entry_values.h"
#include "entry/frame/code_columns.h"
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
#include "shell/stored_cells.h"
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

// Builds the column table for both kinds of slip. Columns are found by position through the
// DetailCol constants, so an entry added, dropped or moved here has to be matched in those
// constants.
EntryLayout DetailedLayout(LineCode code)
{
    using namespace Trait;
    using widgets::ImeMode::Hiragana;
    // A slip by vendor has projects on its lines, so the flag is true for LineCode::Project. The
    // form's methods make the same test under the name byProject.
    const bool byVendor = code == LineCode::Project;
    // Enter does not follow the order of the columns: next leads from the code to account, cost
    // item, budget, text, quantity, unit, unit price, tax, advance and tax class. From there it
    // goes to the code of the next row, on lines naming vendors by way of the pay day.
    EntryLayout layout{
        .caption = QStringLiteral("請求伝票(詳細入力)"),
        .columns = {
            byVendor ? EntryColumn{.caption = QStringLiteral("工事№"), .width = 100, .bytes = 10,
                                   .format = QStringLiteral("######0.00"), .searchKind = 2, .rule = Rule::OnLeave,
                                   .next = Account, .nameCol = CodeName, .picker = codes::ProjectList()}
                     : EntryColumn{.caption = QStringLiteral("業者№"), .width = 100, .bytes = 4,
                                   .format = QStringLiteral("####"), .searchKind = 2, .rule = Rule::OnLeave,
                                   .next = Account, .nameCol = CodeName,
                                   .picker = codes::PassingKeyUp(codes::VendorDialog())},
            {.caption = byVendor ? QStringLiteral("工事名") : QStringLiteral("業者名"), .width = 270, .traits = Label},
            {.caption = QStringLiteral("支払内容"), .width = 200, .ime = Hiragana, .rule = Rule::OnLeave,
             .next = Quantity, .field = QStringLiteral("NAIYO")},
            {.caption = QStringLiteral("支払金額"), .width = 95, .traits = Label | Number | Zero},
            {.caption = QStringLiteral("支払総計"), .width = 95, .traits = Label | Number | Zero | Total},
            {.caption = QStringLiteral("課税"), .width = 60, .bytes = 1, .searchKind = 6, .rule = Rule::OnLeave,
             .next = byVendor ? Code : PayDay, .nextRow = byVendor, .nameCol = TaxClassName,
             .lookup = codes::TaxClass(), .picker = codes::TaxClassList()},
            {.caption = QStringLiteral("財"), .width = 20, .bytes = 2, .searchKind = 3, .rule = Rule::OnLeave,
             .next = CostItem, .nameCol = AccountName, .lookup = codes::Account(), .picker = codes::AccountList(),
             .widest = WidestValue({2})},
            {.caption = QStringLiteral("財務科目"), .width = 80, .traits = Label},
            {.caption = QStringLiteral("見積"), .width = 40, .bytes = 4, .searchKind = 4, .rule = Rule::OnLeave,
             .next = Budget, .nameCol = CostItemName, .lookup = codes::CostItem(), .picker = codes::CostItemList()},
            {.caption = QStringLiteral("見積科目"), .width = 120, .traits = Label},
            {.caption = QStringLiteral("予"), .width = 30, .bytes = 1, .searchKind = 5, .traits = Numeric,
             .rule = Rule::OnLeave, .next = Text, .nameCol = BudgetName, .picker = codes::BudgetClassList()},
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
        .slipCells = {.amount = Amount, .tax = Tax, .total = Total, .payDay = byVendor ? -1 : PayDay},
        // An amount at fault is shown at its quantity: the amount is quantity × unit price.
        .faultFields = kDetailLineFaults.all(),
        .faultColumns = {{QStringLiteral("KOJICD"), Code}, {QStringLiteral("GYOSCD"), Code},
                         {QStringLiteral("ZAIMCD"), Account}, {QStringLiteral("MITUCD"), CostItem},
                         {QStringLiteral("YOSANCD"), Budget}, {QStringLiteral("KAZEI"), TaxClass},
                         {QStringLiteral("KINGAKU"), Quantity}, {QStringLiteral("Tax"), Tax}},
        .widthTwips = 13320,
        .heightTwips = 7800,
        .gridTwips = byVendor ? widgets::Place{75, 1095, 12600, 5430} : widgets::Place{240, 960, 12600, 5430},
        .barTopTwips = 6700,
    };
    // Lines naming vendors each carry a pay day; the slip by vendor has one day in its header. The
    // column exists in this one case, so code touching PayDay has to test the line code first, as
    // fillRow and gridLines do.
    if (!byVendor)
        layout.columns.push_back({.caption = QStringLiteral("払"),
                                  .width = 30,
                                  .traits = Numeric,
                                  .rule = Rule::OnLeave,
                                  .next = Code,
                                  .nextRow = true});
    return layout;
}

// --- the grid shared by both screens ---

DetailedSlipForm::DetailedSlipForm(const EntryLayout& layout, LineCode code) : EntryFrame(layout), lineCode_(code)
{
    useTaxRates();
    functionKeyBar()->setButtonLefts(kButtonLefts);
    grid()->setExitAtMaxLength(true);
    widgets::AddControls(
        this,
        {
            {.member = &month_,
             .objectName = "cdtYMD",
             .format = QStringLiteral("yyyy/mm"),
             .twips = {570, 195, 2205, 330},
             .name = QStringLiteral("処理月")},
            {.member = &code_, .objectName = "cnbGyosCD"},
            {.member = &codeName_, .objectName = "cfrGyosCD"},
            {.member = &sama_, .objectName = "Label1", .format = QStringLiteral("様"), .twips = {7900, 660, 450, 260}},
        });
    QFont font(QStringLiteral("ＭＳ 明朝"));
    font.setPointSizeF(11.25);
    font.setBold(true);
    sama_->setFont(font);

    // An empty month keeps the cursor, without a message.
    setEnterCheck(month_, [this] { return month_->number() != 0; });
    month_->setNumber(shell::VoucherDateNumber(shell::Today()));
    code_->setValue(0);
}

void DetailedSlipForm::resetHeader()
{
    // The month is left as it is, so after 中止 the next slip starts in the month of the last one.
    code_->setValue(0);
    codeName_->setCaption(QString());
    month_->setFocus();
}

QString DetailedSlipForm::cell(int row, int col) const { return grid()->cellText(row, col); }
double DetailedSlipForm::value(int row, int col) const { return AmountValue(grid()->cellText(row, col)); }
void DetailedSlipForm::setCell(int row, int col, const QString& text) { grid()->setCellText(row, col, text); }

// Names, amounts and taxes are written whether or not told is set, so a changed cell left by Tab
// brings its neighbours up to date as Enter does; told decides about the message and the held
// cursor.
bool DetailedSlipForm::cellRule(int row, int col, bool told)
{
    const QString typed = cell(row, col).trimmed();
    switch (col) {
    // codeRule reads the cell again, so the trimmed text has to be in the grid first: a code of
    // blanks alone then counts as empty.
    case Code: setCell(row, col, typed); return codeRule(row, told);
    case Text:
    case CostItem: setCell(row, col, typed); return lookUp(row, col, told);
    case Budget: {
        setCell(row, col, typed);
        const double budget = value(row, col);
        // Zero or less means no budget class: the name is emptied and the cell passes. Above 0 the
        // name cell is written before the refusal, so a number without a name does not keep the
        // former name beside it.
        const QString name = budget > 0 ? shell::BudgetClassText(int(std::floor(budget))) : QString();
        setCell(row, BudgetName, name);
        return !(budget > 0) || !name.isEmpty() || refuse(told, QStringLiteral("MSG0110"), QStringLiteral("予算№"));
    }
    case Quantity:
    case UnitPrice:
        setCell(row, col, NumberText(AmountValue(typed)));
        computeAmount(row);
        return true;
    default: return EntryFrame::cellRule(row, col, told);
    }
}

// The amount is derived from quantity and unit price, and has to be in the grid before the tax,
// which is computed from it. The tax is computed anew whenever quantity or price is settled, so a
// tax corrected by hand is replaced when one of them is entered again.
void DetailedSlipForm::computeAmount(int row)
{
    const double amount = DetailAmount(value(row, Quantity), value(row, UnitPrice));
    setCell(row, Amount, NumberText(amount));
    // The rate goes by the slip's month in the header, not by today, so a slip entered late is
    // taxed as of its own month.
    taxOnAmount(row, shell::VoucherDateNumber(month_->value()));
}

void DetailedSlipForm::fillDefaults(int row, int account, int costItem)
{
    // A cell reading as 0 counts as not chosen. Another code stays, so entering the line's code a
    // second time does not overwrite an account or cost item picked for it.
    if (value(row, Account) == 0) {
        setCell(row, Account, QString::number(account));
        setCell(row, AccountName, shell::GetZaimName(account));
    }
    if (value(row, CostItem) == 0) {
        setCell(row, CostItem, QString::number(costItem));
        setCell(row, CostItemName, shell::GetMituName(costItem));
    }
    showZeroCode(row, TaxClass);
    // A new line shows the zeros of its typed figures as a loaded or added
    // one does; its amount and total come as they are computed.
    for (int c = 0; c < grid()->cols(); ++c) {
        const int traits = layout().columns[size_t(c)].traits;
        if ((traits & Trait::ZeroOnAppend) && !(traits & Trait::Label) && cell(row, c).trimmed().isEmpty())
            setCell(row, c, QStringLiteral("0"));
    }
}

// Shows the line as stored: amount and tax are taken from it, not computed again from quantity and
// price, so a tax corrected by hand comes back as it was saved. Only the sum is worked out here.
void DetailedSlipForm::fillRow(int r, const DetailLine& l)
{
    const bool byProject = lineCode_ == LineCode::Project;
    setCell(r, Code, byProject ? NumberText(l.project) : QString::number(l.vendor));
    setCell(r, CodeName, byProject ? l.projectName : l.vendorName);
    // Text and unit go in through ShowStoredText and are read back with KeptCell in gridLines; the
    // two calls belong together.
    shell::ShowStoredText(grid(), r, Text, l.text, l.keptText);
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
    shell::ShowStoredText(grid(), r, Unit, l.unit, l.keptUnit);
    setCell(r, UnitPrice, NumberText(l.unitPrice));
    setCell(r, Tax, NumberText(l.tax));
    setCell(r, Advance, NumberText(l.advance));
    setCell(r, TaxClassName, l.taxClassName);
    if (!byProject)
        setCell(r, PayDay, QString::number(l.payDay));
}

// Writes just the rows of the given lines and clears nothing below them, so the grid has to be
// blank before. The batch ends with its scope, before editing begins.
void DetailedSlipForm::showLines(const std::vector<DetailLine>& lines)
{
    {
        widgets::Grid::Batch batch(grid());
        growTo(int(lines.size()));
        for (size_t i = 0; i < lines.size(); ++i)
            fillRow(int(i), lines[i]);
    }
    // The cursor goes to the row after the last line: three lines fill rows 0 to 2 and it starts
    // on row 3, an empty slip on row 0.
    beginEditing(int(lines.size()));
}

// Reads the grid afresh for the check and again for the store. It takes the rows up to items()
// without a filter of its own, and keeps each grid row in the line so that a fault can be shown
// where it was typed. Names are not read back, only codes and figures.
std::vector<DetailLine> DetailedSlipForm::gridLines() const
{
    std::vector<DetailLine> lines;
    lines.reserve(size_t(grid()->items()));
    const bool byProject = lineCode_ == LineCode::Project;
    for (int r = 0; r < grid()->items(); ++r) {
        DetailLine l;
        l.row = r;
        if (byProject)
            l.project = value(r, Code);
        else
            l.vendor = int(value(r, Code));
        l.text = cell(r, Text);
        l.keptText = shell::KeptCell(grid(), r, Text);
        l.amount = value(r, Amount);
        l.tax = value(r, Tax);
        l.taxClass = int(value(r, TaxClass));
        l.account = int(value(r, Account));
        l.costItem = int(value(r, CostItem));
        l.budgetClass = int(value(r, Budget));
        l.quantity = value(r, Quantity);
        // The unit column has no rule, so its outer blanks are cut here; those of the text column
        // are cut in cellRule.
        l.unit = cell(r, Unit).trimmed();
        l.keptUnit = shell::KeptCell(grid(), r, Unit);
        l.unitPrice = value(r, UnitPrice);
        l.advance = value(r, Advance);
        if (!byProject)
            l.payDay = int(value(r, PayDay));
        lines.push_back(std::move(l));
    }
    return lines;
}

std::optional<CellFault> DetailedSlipForm::checkLines() { return CheckDetailLines(gridLines(), lineCode_); }

// --- KJI0010 ---

KJI0010::KJI0010() : DetailedSlipForm(DetailedLayout(LineCode::Project), LineCode::Project)
{
    setObjectName(QStringLiteral("KJI0010"));
    code_->setName(QStringLiteral("業者№"));
    code_->setFormat(QStringLiteral("####"));
    code_->setRange(-9999, 9999);
    widgets::placeTwips(code_, 570, 600, 2205, 330);
    widgets::placeTwips(codeName_, 2850, 600, 5000, 330);

    methodFrame_ = new QGroupBox(QStringLiteral("支払方法"), this);
    methodFrame_->setObjectName(QStringLiteral("Frm_SKBN"));
    QFont font(QStringLiteral("ＭＳ 明朝"));
    font.setPointSizeF(11.25);
    methodFrame_->setFont(font);
    widgets::placeTwips(methodFrame_, 9000, 0, 2055, 1000);
    collected_ = new QRadioButton(QStringLiteral("集金"), methodFrame_);
    collected_->setObjectName(QStringLiteral("Opt_Genkin"));
    widgets::placeTwips(collected_, 240, 350, 1695, 225);
    transfer_ = new QRadioButton(QStringLiteral("振込"), methodFrame_);
    transfer_->setObjectName(QStringLiteral("Opt_Furikomi"));
    widgets::placeTwips(transfer_, 240, 600, 1695, 225);
    // One of the pair is checked from the start: storeLines asks only collected_ and takes
    // everything else as a transfer.
    transfer_->setChecked(true);
    trackEdits(collected_);
    trackEdits(transfer_);

    // The pay day comes with the vendor and is part of the slip's key:
    // another day typed saves the open slip and loads that day's.
    QLabel* payDayLabel = nullptr;
    widgets::AddControls(this, {
                                   {.member = &payDayLabel,
                                    .objectName = "lblHaraibi",
                                    .format = QStringLiteral("支払日"),
                                    .twips = {11760, 120, 885, 360}},
                                   {.member = &payDay_,
                                    .objectName = "imHaraibi",
                                    .format = QStringLiteral("#0"),
                                    .twips = {11760, 500, 885, 445},
                                    .max = 99,
                                    .name = QStringLiteral("支払日")},
                               });
    payDayLabel->setAlignment(Qt::AlignCenter);
    payDay_->setAlignment(Qt::AlignCenter);
    payDayBox_ = new PayDayBox(
        this, payDay_, [this] { return key_.payDay; }, [this] { loadSlip(); });

    // The pay day is left out of the header boxes, because entering one of those saves and goes
    // back to header entry, while payDayBox_ runs its own change of slip. The tab order still puts
    // it between vendor and grid.
    setHeader({month_, code_}, {{code_, codeName_, codes::VendorList()}});
    setInputOrder({month_, code_});
    QWidget::setTabOrder(code_, payDay_);
    QWidget::setTabOrder(payDay_, grid());
    widgets::AddRule(this, 0, 6600, 12000);
    setEnterCheck(code_, [this] { return lookUpVendor(); });
    month_->setFocus();
}

bool KJI0010::lookUpVendor()
{
    const int code = int(code_->value());
    if (!shell::RequireInput(code > 0, QStringLiteral("業者№")))
        return false;
    const std::optional<Vendor> vendor = ReadVendor(code);
    if (!vendor) {
        shell::ShowMessage(QStringLiteral("MSG0060"), QStringLiteral("業者№"));
        return false;
    }
    // A vendor without a name still brings its own pay day and defaults.
    codeName_->setCaption(vendor->nameNull ? QString() : vendor->fullName);
    // Kept for as long as the vendor is open: fillDefaults puts account and cost item into lines,
    // and loadSlip falls back on the method.
    vendorMethod_ = vendor->method;
    defaultAccount_ = vendor->account;
    defaultCostItem_ = vendor->costItem;
    // Has to be set before loadSlip, which takes the day for its key from this box.
    payDay_->setValue(vendor->payDay);
    loadSlip();
    return true;
}

void KJI0010::loadSlip()
{
    const SlipKey key{month_->value(), int(code_->value()), shell::codes::PayDayKey(int(payDay_->value()))};
    const VendorDetailSlip slip = LoadVendorDetail(key);
    // Replaced only after the load has returned. If it throws, key_ and the loaded print still
    // belong together, and a save or slip delete goes on meaning the slip that was open.
    key_ = key;
    setLoadedPrint(slip.print);
    // PayDayKey may turn the typed day into another one, so the box is made to show the day the
    // slip is keyed by.
    payDay_->setValue(key_.payDay);
    // The slip's own method goes before the vendor's, but only when it is one of the two the
    // buttons can show. A vendor's method other than collected is shown as transfer.
    int method = vendorMethod_;
    if (slip.headerMethod
        && (*slip.headerMethod == shell::codes::PayCollected || *slip.headerMethod == shell::codes::PayTransfer))
        method = *slip.headerMethod;
    // The checked one of the pair cannot be unchecked, only the other checked.
    (method == shell::codes::PayCollected ? collected_ : transfer_)->setChecked(true);
    showLines(slip.lines);
}

bool KJI0010::codeRule(int row, bool told)
{
    bool passed = true;
    if (cell(row, Code).isEmpty()) {
        passed = refuse(told, QStringLiteral("MSG0010"), QStringLiteral("工事№"));
    } else {
        const std::optional<QString> name = LookUpName(NameOf::ProjectShort, value(row, Code));
        // An unknown number empties the name before it is refused, so the former project's name
        // does not stay beside it.
        setCell(row, CodeName, name.value_or(QString()));
        if (!name)
            passed = refuse(told, QStringLiteral("MSG0060"), QStringLiteral("工事№"));
    }
    // The vendor's account and cost item, whatever the project lookup gave.
    fillDefaults(row, defaultAccount_, defaultCostItem_);
    return passed;
}

// Saves under the key of the load, not under what the header boxes show now: when another pay day
// is typed, the box already holds the new day while the open slip is still to be saved under its
// old one.
void KJI0010::storeLines()
{
    SaveVendorDetail(key_, gridLines(),
                     collected_->isChecked() ? shell::codes::PayCollected : shell::codes::PayTransfer);
}

void KJI0010::eraseSlip() { DeleteSlip(key_); }

// Has to cover the same rows as the print LoadVendorDetail gave for this key, or an unchanged slip
// would look changed elsewhere.
std::optional<shell::StoredSet> KJI0010::storedSet() { return StoredSlip(key_); }

void KJI0010::resetHeader()
{
    // A change of pay day saves the open slip, and the 中止 after that save comes through here.
    // Month and vendor have to stay then, since loadSlip builds the next key from them.
    if (payDayBox_->switching())
        return;
    payDayBox_->quietly([this] { DetailedSlipForm::resetHeader(); });
}

}  // namespace entry::slips

using entry::slips::KJI0010;
TAKUCHO_REGISTER_SCREEN(KJI0010);
