// The estimate and order screens: their column tables, Enter rules, checks
// and saves over the shared project-lines screen.
#include "entry/estimates/estimate_entry.h"

#include "entry/entry_values.h"
#include "entry/frame/code_columns.h"
#include "platform/db/db.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/numberformat.h"
#include "platform/widgets/units.h"
#include "shell/forms.h"
#include "shell/menu.h"
#include "shell/picker.h"
#include "shell/pickerlists.h"
#include "shell/stored_cells.h"
#include "shell/tax.h"

#include <QLabel>

namespace entry::estimates {

namespace {

using namespace entry::Trait;

// Codes and amounts are read by different functions; amountValue is the one that goes through
// AmountValue and so accepts grouping commas.
double codeValue(const QString& text) { return widgets::leadingNumber(text); }
double amountValue(const QString& text) { return AmountValue(text); }
// Cuts to whole yen before formatting, so a cell shows the same figure that rows() later reads
// from it: 1000.7 shows as "1000".
QString yenText(double value) { return NumberText(WholeYen(value)); }

// --- KJI0050 ---

namespace EstimateCol {
// These indexes must match the order of the columns in estimateLayout; fillLines, cellRule and
// rows address the cells by them.
inline constexpr int CostItem = 0;
inline constexpr int CostItemName = 1;
inline constexpr int Amount = 2;
inline constexpr int Budget = 3;
inline constexpr int Discount = 4;
}  // namespace EstimateCol

// Enter walks 見積№, 見積金額, 実行金額, 値引対応額 and then 見積№ of the next row, as the .next entries say. The
// name column is a label that the walk passes over. A check's fault on MITUCD is mapped to the
// code cell here by hand, because the column itself names no stored field.
EntryLayout estimateLayout()
{
    using namespace EstimateCol;
    const QString yen = QStringLiteral("0;[赤]-0");
    return EntryLayout{
        .caption = QStringLiteral("見積書・実行予算入力"),
        .columns = {
            {.caption = QStringLiteral("見積№"), .width = 50, .bytes = 4, .format = QStringLiteral("###0"),
             .searchKind = 2, .copiesAlso = CostItemName, .rule = Rule::OnEnter, .next = Amount,
             .nameCol = CostItemName, .lookup = codes::CostItem(false), .picker = codes::CostItemList()},
            {.caption = QStringLiteral("見積科目名"), .width = 130, .traits = Label},
            {.caption = QStringLiteral("見積金額"), .width = 95, .bytes = 11, .format = yen, .traits = Zero | Total | Number,
             .rule = Rule::OnEnter, .next = Budget},
            {.caption = QStringLiteral("実行金額"), .width = 95, .bytes = 11, .format = yen, .traits = Zero | Total | Number,
             .rule = Rule::OnEnter, .next = Discount},
            {.caption = QStringLiteral("値引対応額"), .width = 95, .bytes = 11, .format = yen,
             .traits = ZeroOnAppend | Total | Number, .rule = Rule::OnEnter, .next = CostItem, .nextRow = true},
        },
        .totalsLabelCol = CostItemName,
        .totalsLabel = QStringLiteral("    【 計 】 "),
        .faultFields = kEstimateFaults.all(),
        .faultColumns = {{QStringLiteral("MITUCD"), CostItem}},
        .gridTwips = {120, 900, 7500, 5600},
    };
}

// --- KJI0060 ---

namespace OrderCol {
// The indexes must match the order of the columns in orderLayout. 8 and 9 have no name: they are
// the two label columns without a caption, which still take up places, so Text starts at 10.
inline constexpr int OrderNo = 0;
inline constexpr int Date = 1;
inline constexpr int Vendor = 2;
inline constexpr int VendorName = 3;
inline constexpr int CostItem = 4;
inline constexpr int CostItemName = 5;
inline constexpr int Amount = 6;
inline constexpr int Gross = 7;
inline constexpr int Text = 10;
inline constexpr int Tax = 11;
inline constexpr int NoteShare = 12;
}  // namespace OrderCol

// The Enter order differs from the column order: 注文№, 日付, 業者№, 見積№, 注文内容, then back to 注文金額, on to
// 消費税 and 手形割合, and to 注文№ of the next row. The widest 注文総額 is worked out from eleven and ten
// digits: 99999999999 + 9999999999 = 109999999998. Stored fields that a fault can name are tied to
// their cells at the end, apart from the two columns that carry their own .field.
EntryLayout orderLayout()
{
    using namespace OrderCol;
    using widgets::ImeMode::Hiragana;
    const QString yen = QStringLiteral("0;[赤]-0");
    return EntryLayout{
        .caption = QStringLiteral("注文書「予算」入力"),
        .columns = {
            {.caption = QStringLiteral("注文№"), .width = 50, .traits = CodeText, .next = Date,
             .field = QStringLiteral("CYUMNO")},
            // A changed date retaxes its row however it is left.
            {.caption = QStringLiteral("日  付   "), .width = 100, .bytes = 10, .rule = Rule::OnLeave, .next = Vendor},
            {.caption = QStringLiteral("業者№"), .width = 50, .bytes = 4, .format = QStringLiteral("###0"),
             .searchKind = 2, .rule = Rule::OnEnter, .next = CostItem, .nameCol = VendorName,
             .lookup = codes::Vendor(), .picker = codes::VendorList()},
            {.caption = QStringLiteral("業者名"), .width = 130, .traits = Label},
            {.caption = QStringLiteral("見積№"), .width = 50, .bytes = 4, .format = QStringLiteral("###0"),
             .searchKind = 3, .rule = Rule::OnEnter, .next = Text, .nameCol = CostItemName,
             .lookup = codes::CostItem(false), .picker = codes::CostItemList()},
            {.caption = QStringLiteral("見積科目名"), .width = 130, .traits = Label},
            {.caption = QStringLiteral("注文金額"), .width = 95, .bytes = 11, .format = yen, .traits = Zero | Total | Number,
             .rule = Rule::OnEnter, .next = Tax},
            // 注文金額 at its input length plus the largest tax it computes.
            {.caption = QStringLiteral("注文総額"), .width = 95, .format = yen, .traits = Label | Zero | Total | Number,
             .widest = WidestValue({11, 10}, yen)},
            {.width = 50, .traits = Label},
            {.width = 100, .traits = Label},
            {.caption = QStringLiteral("注文内容"), .width = 360, .ime = Hiragana, .rule = Rule::OnEnter, .next = Amount,
             .field = QStringLiteral("NAIYO")},
            // Typed in nine digits; the tax of an eleven-digit 注文金額 has ten.
            {.caption = QStringLiteral("消費税"), .width = 95, .bytes = 9, .format = yen, .traits = Zero | Total | Number,
             .rule = Rule::OnEnter, .next = NoteShare, .widest = WidestValue({10}, yen)},
            {.caption = QStringLiteral("手形割合(％)"), .width = 95, .bytes = 3, .format = yen, .traits = Zero | Number,
             .rule = Rule::OnEnter, .next = OrderNo, .nextRow = true},
        },
        .totalsLabelCol = CostItemName,
        .totalsLabel = QStringLiteral("    【 計 】 "),
        .table = QStringLiteral("CYUM_HYO"),
        .faultFields = kOrderFaults.all(),
        .faultColumns = {{QStringLiteral("YMD"), Date},
                         {QStringLiteral("GYOSCD"), Vendor},
                         {QStringLiteral("MITUCD"), CostItem},
                         {QStringLiteral("KINGAKU"), Amount},
                         {QStringLiteral("TEGAWARI"), NoteShare}},
    };
}

}  // namespace

// --- KJI0050 ---

KJI0050::KJI0050(QWidget* parent) : ProjectLinesScreen(estimateLayout(), parent)
{
    setObjectName(QStringLiteral("KJI0050"));
    // The label is a child of the screen, which deletes it; note_ just points at it.
    note_ = new QLabel(QStringLiteral("※値引対応額は、支払実績算定調書、実行予算先行管理表で使用される項目です。"),
                       this);
    note_->setObjectName(QStringLiteral("Label1"));
    note_->setWordWrap(true);
    note_->setFrameShape(QFrame::Box);
    // Without this a label does not paint its palette's window colour, and the cyan set below
    // would not show.
    note_->setAutoFillBackground(true);
    QPalette p = note_->palette();
    p.setColor(QPalette::Window, QColor(0x00, 0xFF, 0xFF));  // &H00FFFF00: cyan
    note_->setPalette(p);
    widgets::placeTwips(note_, 7800, 900, 3900, 900);
}

// Fills the grid with the project's stored lines and returns how many there are. The print comes
// from the same load as the lines, so what setLoadedPrint keeps describes exactly the rows shown.
int KJI0050::fillLines(double project)
{
    shell::RowsPrint print;
    const std::vector<EstimateRow> lines = LoadEstimate(project, &print);
    setLoadedPrint(print);
    widgets::Grid* g = grid();
    // The grid must have its rows before the loop, which writes each line at line.row.
    growTo(static_cast<int>(lines.size()));
    widgets::Grid::Batch batch(g);
    for (const EstimateRow& line : lines) {
        g->setCellText(line.row, EstimateCol::CostItem, NumberText(line.costItem));
        g->setCellText(line.row, EstimateCol::CostItemName, line.costItemName);
        g->setCellText(line.row, EstimateCol::Amount, NumberText(line.amount));
        g->setCellText(line.row, EstimateCol::Budget, NumberText(line.budget));
        g->setCellText(line.row, EstimateCol::Discount, NumberText(line.discount));
    }
    return static_cast<int>(lines.size());
}

// The code column is settled by the lookup, whose result is returned as it is. The other columns
// with a rule here are amounts, which are not refused: the text is rewritten as whole yen, so
// "1,000.7" becomes "1000" and -1.5 becomes -2.
bool KJI0050::cellRule(int row, int col, bool told)
{
    widgets::Grid* g = grid();
    g->setCellText(row, col, db::NzText(g->cellText(row, col)));
    if (col == EstimateCol::CostItem)
        return lookUp(row, col, told);
    // Written back before the totals are recalculated, so that they add the cut figure and not the
    // typed one.
    g->setCellText(row, col, yenText(amountValue(g->cellText(row, col))));
    recalcTotals();
    return true;
}

// Reads the grid as it stands, one entry per grid row, blank rows included; nothing is filtered
// here. Each entry keeps its grid row, so that a fault found later can be led back to its cell.
// The name is left out, as it follows from the code.
std::vector<EstimateRow> KJI0050::rows() const
{
    const widgets::Grid* g = grid();
    std::vector<EstimateRow> out;
    out.reserve(static_cast<size_t>(g->items()));
    for (int r = 0; r < g->items(); ++r) {
        EstimateRow row;
        row.row = r;
        const QString code = db::NzText(g->cellText(r, EstimateCol::CostItem));
        // A blank code counts as 0 without being parsed.
        row.costItem = code.isEmpty() ? 0 : codeValue(code);
        // Whole yen however the cell was left (Enter cuts it, Tab does not).
        row.amount = WholeYen(amountValue(g->cellText(r, EstimateCol::Amount)));
        row.budget = WholeYen(amountValue(g->cellText(r, EstimateCol::Budget)));
        row.discount = WholeYen(amountValue(g->cellText(r, EstimateCol::Discount)));
        out.push_back(row);
    }
    return out;
}

std::optional<CellFault> KJI0050::checkLines() { return CheckEstimate(rows()); }

// The lines are read from the grid again here, not passed on from checkLines, so both work from
// the cells as they are at the time of the call.
void KJI0050::storeLines() { SaveEstimate(project().code(), rows()); }

// The stored lines of the project, as the counterpart of the print fillLines took when it loaded
// them.
std::optional<shell::StoredSet> KJI0050::storedSet() { return StoredEstimate(project().code()); }

// --- KJI0060 ---

KJI0060::KJI0060(QWidget* parent) : ProjectLinesScreen(orderLayout(), parent)
{
    setObjectName(QStringLiteral("KJI0060"));
    useTaxRates();
}

// Like the estimate's load, it keeps the print of the very rows it shows. The stored tax is shown
// as it is and not computed again, so a tax typed by hand survives a reload.
int KJI0060::fillLines(double project)
{
    shell::RowsPrint print;
    const std::vector<OrderRow> lines = LoadOrders(project, &print);
    setLoadedPrint(print);
    widgets::Grid* g = grid();
    growTo(static_cast<int>(lines.size()));
    widgets::Grid::Batch batch(g);
    for (const OrderRow& line : lines) {
        const int r = line.row;
        g->setCellText(r, OrderCol::OrderNo, line.orderNo);
        g->setCellText(r, OrderCol::Date, line.dateText);
        g->setCellText(r, OrderCol::Vendor, NumberText(line.vendor));
        g->setCellText(r, OrderCol::VendorName, line.vendorName);
        g->setCellText(r, OrderCol::CostItem, NumberText(line.costItem));
        g->setCellText(r, OrderCol::CostItemName, line.costItemName);
        g->setCellText(r, OrderCol::Amount, NumberText(line.amount));
        // An order stored with a Null tax shows a gross of 0 whatever its amount: 1000 with a Null
        // tax gives "0", with a tax of 100 "1100". The next showGross on the row replaces it with
        // the sum of the two cells.
        g->setCellText(r, OrderCol::Gross, line.taxNull ? QStringLiteral("0") : NumberText(line.amount + line.tax));
        // The text goes in together with keptText; rows() gets the latter back from the same cell
        // through KeptCell, so the two calls belong together.
        shell::ShowStoredText(g, r, OrderCol::Text, line.text, line.keptText);
        g->setCellText(r, OrderCol::Tax, NumberText(line.tax));
        g->setCellText(r, OrderCol::NoteShare, NumberText(line.noteShare));
    }
    return static_cast<int>(lines.size());
}

// Gross is derived from the two cells, not from loaded values: 100000 and 10000 give 110000.
// Whatever changes an amount or a tax must end here, or the gross and the totals go stale.
void KJI0060::showGross(int row)
{
    widgets::Grid* g = grid();
    g->setCellText(row, OrderCol::Gross,
                   NumberText(amountValue(g->cellText(row, OrderCol::Amount))
                              + amountValue(g->cellText(row, OrderCol::Tax))));
    recalcTotals();
}

// Computes the row's tax from its net amount and the rate of its date, replacing whatever the tax
// cell held, a typed tax included. Without a valid date the tax cell stays as it is, but the gross
// is still brought up to date.
void KJI0060::taxRow(int row)
{
    widgets::Grid* g = grid();
    // The rate belongs to the order's date: without one there is no tax to compute yet.
    const QDate date = ParseDateText(g->cellText(row, OrderCol::Date));
    if (date.isValid()) {
        const double amount = amountValue(g->cellText(row, OrderCol::Amount));
        g->setCellText(row, OrderCol::Tax, NumberText(taxRates().onNet(amount, shell::VoucherDateNumber(date))));
    }
    showGross(row);
}

// Applies the rule of one cell and returns whether the entry is accepted. `told` is passed on to
// refuse and lookUp. Accepted values are written back in their shown form first, since taxRow and
// showGross read the cells again and not the values parsed here.
bool KJI0060::cellRule(int row, int col, bool told)
{
    widgets::Grid* g = grid();
    switch (col) {
    case OrderCol::Amount:
    case OrderCol::Text:
    case OrderCol::Tax: g->setCellText(row, col, db::NzText(g->cellText(row, col))); break;
    default: break;
    }
    // Read after the cleaning above, so the cases below see the cleaned text.
    const QString cell = g->cellText(row, col);
    switch (col) {
    case OrderCol::Date: {
        // An empty cell is refused with MSG0010, a text that is no date, such as "2004/02/30",
        // with MSG0100.
        const QDate date = ParseDateText(cell);
        // Left otherwise, the cell stays as typed for the check at the save.
        if (!date.isValid())
            return refuse(told, QString::fromLatin1(db::NzText(cell).isEmpty() ? "MSG0010" : "MSG0100"),
                          QStringLiteral("年月日"));
        // "20041105" becomes "2004/11/05". The comparison that follows is between dates, not
        // texts, so retyping the same day in another form does not tax the row again and overwrite
        // a tax entered by hand.
        g->setCellText(row, col, DateText(date));
        // A new date may fall under the other rate: an amount typed is taxed again.
        if (ParseDateText(enteredText()) != date && !db::NzText(g->cellText(row, OrderCol::Amount)).isEmpty())
            taxRow(row);
        return true;
    }
    case OrderCol::Vendor:
    case OrderCol::CostItem:
        // A code must be above 0 before it is looked up; the negated test also catches NaN. The
        // message takes its parameter from the column's own lookup, so one branch serves both
        // columns.
        if (!(codeValue(cell) > 0))
            return refuse(told, QStringLiteral("MSG0010"), layout().columns[size_t(col)].lookup.param);
        return lookUp(row, col, told);
    case OrderCol::Amount:
        // The cut amount has to be in the cell before taxRow, which reads it from there: "1,234.9"
        // is taxed as 1234. taxRow also refreshes the gross and the totals.
        g->setCellText(row, col, yenText(amountValue(cell)));
        taxRow(row);
        return true;
    case OrderCol::Tax:
        // A typed tax stands: the gross follows it, and taxRow is not called, as it would compute
        // the tax anew. It lasts until the amount or the date of the row changes.
        g->setCellText(row, col, yenText(amountValue(cell)));
        showGross(row);
        return true;
    case OrderCol::Text: g->setCellText(row, col, OrderText(cell)); return true;
    case OrderCol::NoteShare:
        // 100 is accepted; 101 goes to refuse, whose result becomes the rule's.
        return codeValue(cell) <= 100 || refuse(told, QStringLiteral("MSG0030"), QStringLiteral("手形割合"));
    }
    return true;
}

// Collects every grid row, blank ones too, for both the check and the save. The gross is not read,
// being the sum of amount and tax.
std::vector<OrderRow> KJI0060::rows() const
{
    const widgets::Grid* g = grid();
    std::vector<OrderRow> out;
    out.reserve(static_cast<size_t>(g->items()));
    for (int r = 0; r < g->items(); ++r) {
        OrderRow row;
        row.row = r;
        row.orderNo = g->cellText(r, OrderCol::OrderNo);
        // The text is kept beside the parsed date, because an invalid date alone does not tell an
        // empty cell from a mistyped one.
        row.dateText = db::NzText(g->cellText(r, OrderCol::Date));
        row.date = ParseDateText(row.dateText);
        row.vendor = codeValue(g->cellText(r, OrderCol::Vendor));
        row.costItem = codeValue(g->cellText(r, OrderCol::CostItem));
        row.text = g->cellText(r, OrderCol::Text);
        row.keptText = shell::KeptCell(g, r, OrderCol::Text);
        // Cut to whole yen here as well, since a cell left without its Enter rule may still hold
        // decimals.
        row.amount = WholeYen(amountValue(g->cellText(r, OrderCol::Amount)));
        row.tax = WholeYen(amountValue(g->cellText(r, OrderCol::Tax)));
        row.noteShare = codeValue(g->cellText(r, OrderCol::NoteShare));
        out.push_back(std::move(row));
    }
    return out;
}

std::optional<CellFault> KJI0060::checkLines() { return CheckOrders(rows()); }

// Reads the grid anew, as checkLines does, and stores under the project now chosen on the screen.
void KJI0060::storeLines() { SaveOrders(project().code(), rows()); }

std::optional<shell::StoredSet> KJI0060::storedSet() { return StoredOrders(project().code()); }

}  // namespace entry::estimates

TAKUCHO_REGISTER_SCREEN_WITH(KJI0050, []() -> QWidget* { return new entry::estimates::KJI0050; });
TAKUCHO_REGISTER_SCREEN_WITH(KJI0060, []() -> QWidget* { return new entry::estimates::KJI0060; });
