// The two sheets of each pick, read from the work table it fills, with
// their page heads, project and figures lines, totals and blank rows.
#include "reports/analysis/performance_sheets.h"

#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/text/format.h"
#include "reports/analysis/analysis_report.h"
#include "reports/analysis/analysis_screens.h"
#include "reports/document/report_values.h"
#include "reports/document/tsubo_price.h"
#include "shell/database.h"
#include "shell/lookups.h"
#include "shell/menu.h"
#include "shell/today.h"

#include <cmath>

namespace reports::analysis {

namespace {

// The row position before anything is drawn, and after a first sheet.
constexpr int kNothingDrawn = 99;
// Both markers lie above either sheet's row limit, so the next item opens a page with its heads.
// They must stay distinct: 99 means the first page is still empty and needs no page break, 90
// means one is needed.
constexpr int kSheetDone = 90;
constexpr int kFirstSheetRows = 35;
constexpr int kSecondSheetRows = 34;

const QString kRatio = QStringLiteral("###,##0.0");
const QString kUnitPrice = QStringLiteral("###,###,##0");
const QString kCr = QStringLiteral("\r");

QString amount(double v) { return amountText(v); }

// One decimal of a percentage, halves up.
double tenths(double ratio) { return std::floor(ratio * 1000 + 0.5) / 10; }

// "Page:" and the number right-aligned in three characters.
QString pageText(int page)
{
    // Padding and then cutting keeps the width at three: page 7 gives two blanks and the digit,
    // while page 1000 would show only its last three digits.
    return QStringLiteral("Page:") + text::Format(page, QStringLiteral("##0")).rightJustified(3, u' ').right(3);
}

// The cost item in four characters, a blank and its name; "不明" for none.
QString itemCell(const PerformanceItem& row)
{
    // Item 12 becomes two blanks, "12", a blank and the name. A code longer than four digits keeps
    // only its last four.
    return text::Format(row.item, QStringLiteral("###0")).rightJustified(4, u' ').right(4) + u' '
           + (row.item == 0 ? QStringLiteral("不明") : row.name);
}

// A column layout and its caption row, passed together with every body row; the cells of a row
// must match the format column for column.
struct Table {
    QString format;
    QString header;
};

// Thirteen columns, three of them narrow spacers without a caption plus one more before the order
// figures. Each row has to pass an empty cell at those places, or the figures after it shift under
// the wrong caption.
const Table kFirstColumns{
    QStringLiteral("<+2200|>+1600|>+1600|+^100|>+1600|^+100|>+1300|^+100|>+1600|>+1600|^+100|>+1600|>+1300"),
    QStringLiteral(
        "見積科目名|見積金額|予算額||支払累計金額||予算実績％||実行差額金額|予算外支払額||注文書発行\r金額|注文率％;"),
};
const Table kSecondColumns{
    QStringLiteral("<+2200|>+1600|>+1600|+^100|>+1600|^+100|>+1300|^+100|>+1600|>+1600;"),
    QStringLiteral("見積科目名|見積金額|予算額||支払累計金額||施工比率％||面積単価\r／㎡|面積単価\r／坪;"),
};

// Draws both sheets of one pick after another into the same document. The first sheet keeps its
// row position and page number in members, because they tell the next pick whether a page break is
// due; the second sheet counts in locals and relies on the first having been drawn just before it.
class SheetWriter {
public:
    SheetWriter(print::PageDocument& vp, const QDate& day)
        : vp_(vp), date_(text::Format(day, QStringLiteral("yyyy/mm/dd")))
    {}

    void firstSheet(const PerformanceSheets& p);
    void secondSheet(const PerformanceSheets& p);
    bool drawn() const { return drawn_; }

private:
    // Draws a table that consists of a header only. The border set here stays in force afterwards,
    // and the body rows set none themselves, so the caption table with full borders has to be the
    // last one in each page head.
    void headTable(const QString& format, const QString& text, int border)
    {
        vp_.setTableBorder(border);
        vp_.setTextAlign(print::AlignCenter);
        vp_.AddTable(format, text, QString(), 0, 0);
    }
    void headTable(const QString& format, const QStringList& cells, int border)
    {
        vp_.setTableBorder(border);
        vp_.setTextAlign(print::AlignCenter);
        vp_.AddTable(format, print::TableRows(cells), print::TableRows(), 0, 0);
    }
    // Only body rows mark the document as drawn; page heads alone do not.
    void row(const Table& t, const QString& text)
    {
        vp_.setTextAlign(print::AlignCenter);
        vp_.AddTable(t.format, t.header, text, 0, 0, true);
        drawn_ = true;
    }
    void row(const Table& t, const QStringList& cells)
    {
        vp_.setTextAlign(print::AlignCenter);
        vp_.AddTable(t.format, t.header, cells, 0, 0, true);
        drawn_ = true;
    }
    void firstHead(const PerformanceSheets& p, int page);
    void secondHead(const PerformanceSheets& p, int page);

    print::PageDocument& vp_;
    QString date_;
    // Starts at 1 for the very first sheet, which opens without a page break. Later first sheets
    // start from 0, because the page break raises the number before the head is printed.
    int page_ = 1;
    int at_ = kNothingDrawn;
    bool drawn_ = false;
};

// Sums all items of the pick, not just those on the current page, so the figures in the head are
// the same on every page of the sheet.
void SheetWriter::firstHead(const PerformanceSheets& p, int page)
{
    vp_.setTextAlign(print::AlignLeft);
    vp_.Text(date_ + kCr);
    vp_.setFontSize(14);
    vp_.setFontBold(true);
    vp_.setTextAlign(print::AlignCenter);
    vp_.Text(QStringLiteral("完成工事実績算定表(消費税抜き)"));
    vp_.setFontSize(10);
    vp_.setFontBold(false);
    vp_.setTextAlign(print::AlignRight);
    vp_.Text(pageText(page) + kCr);
    vp_.Text(kCr);

    double paid = 0, budget = 0;
    for (const PerformanceItem& r : p.items) {
        paid += r.paid;
        budget += r.budget;
    }
    const double budgetRatio = budget > 0 ? tenths(paid / budget) : 0;
    // The margin on the group's contract sum: a contract of 10,000,000 with 8,000,000 paid gives
    // 20.0. The test keeps a contract of 0 from being divided by and prints 0.0 instead.
    const float margin = float(p.contract > 0 ? tenths((p.contract - paid) / p.contract) : 0);
    headTable(QStringLiteral(">+800|>+1100|^+100|<+4050|>+1100|>+1400|>+1100|>+1400|^+3750;"),
              QStringList{QStringLiteral("工事№"), projectCodeText(p.code), QString(), p.name,
                          QStringLiteral("【延面積"), text::Format(p.area, kRatio) + QStringLiteral("㎡】"),
                          QStringLiteral("【粗利"), text::formatSingle(margin, kRatio) + QStringLiteral("％】")},
              print::BorderNone);
    // Five pairs of caption and value in ten columns. The unit prices here divide by the floor
    // area that came with the pick, whereas the second sheet uses the project's own area.
    headTable(
        QStringLiteral(">+1200|>+1500|>+1400|>+1700|>+1600|>+1700|>+1600|>+1000|>+1400|>+1700;"),
        QStringList{
            QStringLiteral("【契約額"), amount(p.contract) + QStringLiteral("】"), QStringLiteral("【契約単価"),
            amount(double(tsuboPrice(p.contract, p.area))) + QStringLiteral("/坪】"), QStringLiteral("【実施施工単価"),
            amount(double(tsuboPrice(paid, p.area))) + QStringLiteral("/坪】"), QStringLiteral("【予算実績粗利"),
            text::Format(100 - budgetRatio, QStringLiteral("##0.0")) + QStringLiteral("%】"),
            QStringLiteral("【希望単価"), amount(double(tsuboPrice(paid, p.area, 120))) + QStringLiteral("/坪】")},
        print::BorderBox);
    headTable(kFirstColumns.format, kFirstColumns.header, print::BorderAll);
}

// Prints one row per item, then the total and blank rows down to the page's row limit. It must run
// before the second sheet of the same pick.
void SheetWriter::firstSheet(const PerformanceSheets& p)
{
    double sums[6] = {};  // estimate, budget, paid, difference, outside, ordered
    for (const PerformanceItem& r : p.items) {
        // The position is the number of the next row. It is 1 after a head, so rows 1 to 35 fill a
        // page, and the 36th item finds 36 and moves to a new page.
        if (at_ > kFirstSheetRows) {
            if (at_ != kNothingDrawn) {
                vp_.NewPage();
                ++page_;
            }
            firstHead(p, page_);
            at_ = 1;
        }
        row(kFirstColumns,
            QStringList{itemCell(r), amount(r.estimate), amount(r.budget), QString(), amount(r.paid), QString(),
                        text::Format(r.budgetRatio, kRatio), QString(), amount(r.difference), amount(r.outside),
                        QString(), amount(r.ordered), text::Format(r.orderRatio, kRatio)});
        ++at_;
        // The order must match the sums array, since the total row picks its figures by index.
        const double add[6] = {r.estimate, r.budget, r.paid, r.difference, r.outside, r.ordered};
        for (int i = 0; i < 6; ++i)
            sums[i] += add[i];
    }
    // The position still holds a marker only when the pick had no items. Leaving here prints no
    // total and keeps the state unchanged for the next pick.
    if (at_ == kNothingDrawn || at_ == kSheetDone)
        return;
    // The total's percentages come from the summed amounts, not from the items' own ratios:
    // 9,000,000 paid on a budget of 12,000,000 gives 75.0. The order rate is the ordered sum over
    // the paid sum.
    const double budgetRatio = sums[1] > 0 ? tenths(sums[2] / sums[1]) : 0;
    const double orderRatio = sums[2] > 0 ? tenths(sums[5] / sums[2]) : 0;
    row(kFirstColumns,
        QStringList{QStringLiteral("【合計】"), amount(sums[0]), amount(sums[1]), QString(), amount(sums[2]), QString(),
                    text::Format(budgetRatio, kRatio), QString(), amount(sums[3]), amount(sums[4]), QString(),
                    amount(sums[5]), text::Format(orderRatio, kRatio)});
    // Ten items put the total in row 11, and blank rows 12 to 35 follow. The total never opens a
    // page, so after 35 items on a page it follows as row 36 and no blank rows are added.
    for (++at_; at_ <= kFirstSheetRows; ++at_)
        row(kFirstColumns, QStringLiteral("||||||||||||;"));
    // Prepares the next pick: its first item will break the page and raise the number from 0 to 1.
    at_ = kSheetDone;
    page_ = 0;
}

// Unlike the first sheet's head, this one sums paid and budget over the building main work only,
// while the contract remains that of the whole group. The margin therefore differs from the first
// sheet's whenever other items were paid.
void SheetWriter::secondHead(const PerformanceSheets& p, int page)
{
    vp_.setTextAlign(print::AlignLeft);
    vp_.Text(date_ + kCr);
    vp_.setFontSize(14);
    vp_.setFontBold(true);
    vp_.setTextAlign(print::AlignCenter);
    vp_.Text(QStringLiteral("建築主体工事実績算定表(消費税抜き)") + kCr);
    vp_.setFontSize(10);
    vp_.setFontBold(false);
    vp_.Text(QStringLiteral("(建築本体・電気・給排水・空調・機械)"));
    vp_.setTextAlign(print::AlignRight);
    vp_.Text(pageText(page));
    vp_.Text(kCr);

    double paid = 0, budget = 0;
    for (const PerformanceItem& r : p.items)
        if (isBuildingMainWork(r.major)) {
            paid += r.paid;
            budget += r.budget;
        }
    const float margin = float(p.contract > 0 ? tenths((p.contract - paid) / p.contract) : 0);
    // The share of the budget left unspent: 9,000,000 paid of 12,000,000 gives 25.0. Without a
    // budget it is 0.
    const double budgetMargin = budget > 0 ? 100 - tenths(paid / budget) : 0;
    headTable(QStringLiteral("^+1400|>+800|>+1100|^+100|<+4050|>+1100|>+1400|<+5000;"),
              QStringList{QString(), QStringLiteral("工事№"), projectCodeText(p.code), QString(), p.name,
                          QStringLiteral("【延面積"),
                          text::formatSingle(float(p.area), kRatio) + QStringLiteral("㎡】"),
                          QStringLiteral("注)支払には、本社経費が含まれていません。")},
              print::BorderNone);
    // Both unit prices divide by the project's own MENSEKI, although the area printed in the line
    // above is the one passed with the pick.
    headTable(QStringLiteral(">+800|>+1300|>+1700|>+1000|>+1500|>+2000|>+1500|>+2000;"),
              QStringList{QStringLiteral("【粗利"),
                          text::formatSingle(margin, QStringLiteral("##0.0")) + QStringLiteral("％】"),
                          QStringLiteral("【予算実績粗利"),
                          text::Format(budgetMargin, QStringLiteral("##0.0")) + QStringLiteral("】"),
                          QStringLiteral("【施工単価"),
                          amount(double(tsuboPrice(paid, p.ownArea))) + QStringLiteral("/坪】"),
                          QStringLiteral("【契約単価"),
                          amount(double(tsuboPrice(p.contract, p.ownArea))) + QStringLiteral("/坪】")},
              print::BorderBox);
    headTable(kSecondColumns.format, kSecondColumns.header, print::BorderAll);
}

// Goes through the items twice: the sums come first because each row prints its share of the paid
// total, which has to be known before the first row is drawn.
void SheetWriter::secondSheet(const PerformanceSheets& p)
{
    double sums[5] = {};  // estimate, budget, paid, per m², per tsubo
    for (const PerformanceItem& r : p.items)
        if (isBuildingMainWork(r.major)) {
            const double add[5] = {r.estimate, r.budget, r.paid, r.perM2, r.perTsubo};
            for (int i = 0; i < 5; ++i)
                sums[i] += add[i];
        }
    // Numbering restarts for every pick. The done marker makes the first matching item break the
    // page and print page 1; the break is unconditional because the first sheet, which lists every
    // item, has already been drawn.
    int page = 0;
    int at = kSheetDone;
    for (const PerformanceItem& r : p.items) {
        // Skipped before the page test, so an excluded item neither takes up a row nor opens a
        // page.
        if (!isBuildingMainWork(r.major))
            continue;
        if (at > kSecondSheetRows) {
            vp_.NewPage();
            secondHead(p, ++page);
            at = 1;
        }
        // The item's part of the sheet's paid total: 2,500,000 of 10,000,000 prints 25.0. Each
        // share is rounded by itself, so the printed column need not add up to exactly 100.
        const double share = sums[2] != 0 ? tenths(r.paid / sums[2]) : 0;
        row(kSecondColumns, QStringList{itemCell(r), amount(r.estimate), amount(r.budget), QString(), amount(r.paid),
                                        QString(), text::Format(share, kRatio), QString(),
                                        text::Format(r.perM2, kUnitPrice), text::Format(r.perTsubo, kUnitPrice)});
        ++at;
    }
    // No item of the pick belonged on this sheet, so no page was opened and there is nothing to
    // total.
    if (at == kNothingDrawn || at == kSheetDone)
        return;
    // The share is printed as a fixed 100 rather than as the sum of the rounded shares. The unit
    // prices are the sums of the items' own prices.
    row(kSecondColumns, QStringList{QStringLiteral("【合計】"), amount(sums[0]), amount(sums[1]), QString(),
                                    amount(sums[2]), QString(), text::Format(100, QStringLiteral("###,##0.#")),
                                    QString(), text::Format(sums[3], kUnitPrice), text::Format(sums[4], kUnitPrice)});
    // With five items the total stands in row 6 and blank rows 7 to 34 fill the page.
    for (++at; at <= kSecondSheetRows; ++at)
        row(kSecondColumns, QStringLiteral("|||||||||;"));
}

}  // namespace

// Both limits of the range are excluded, so 59 and 90 belong to the sheet while 60 and 89 do not.
// A Null major group is read as 0 and therefore belongs. The second sheet's head, sums and rows
// all rely on this one test to agree with each other.
bool isBuildingMainWork(int major) { return major != 6 && major != 7 && major != 8 && (major < 60 || major > 89); }

// Reads the project, derives its completion group, then takes the contract sum and the items by
// that group. The work table must already be filled for this pick, and within the same
// transaction, or the rows could be another run's.
std::optional<PerformanceSheets> readPerformanceSheets(const PerformancePick& pick, shell::Lookups& names)
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT KOJINAME, KANKOJICD, MENSEKI FROM KOJI_MST WHERE KOJICD = ?"),
                         db::ReadOnly, {pick.code});
    if (rs.Eof())
        return std::nullopt;
    PerformanceSheets p;
    p.code = pick.code;
    p.area = pick.area;
    p.name = db::NzText(rs.value(u"KOJINAME")).trimmed();
    p.group = completionGroupOf(rs.value(u"KANKOJICD"), pick.code);
    p.ownArea = db::NzValue(rs.value(u"MENSEKI")).toDouble();
    {
        // SQLite's total() returns one row even when nothing matches, and 0.0 rather than Null, so
        // the value is read without an end test.
        db::Recordset contract(database,
                               QStringLiteral("SELECT total(KINGAKU) AS CONTRACT FROM KOJI_MST WHERE KANKOJICD = ?"),
                               db::ReadOnly, {p.group});
        p.contract = contract.value(u"CONTRACT").toDouble();
    }
    // Rows are selected by the group and by the pick's own code together, so two picks of one
    // group each get their own set. The order by cost item is the order in which both sheets print
    // them.
    for (db::Recordset t(database,
                         QStringLiteral("SELECT MITUCD, DAICD, MITUKIN, YOSANKIN, SHIHARAI, YJISSEKI, ZIKKOSAGAKU,"
                                        " YOSANGAI, CYUMKIN, CYUMRITU, MENTAN_M2, MENTAN_Tb FROM W_KJP0210_A"
                                        " WHERE KOJICD = ? AND KOJINO = ? ORDER BY KOJICD, MITUCD"),
                         db::ReadOnly, {p.group, pick.code});
         !t.Eof(); t.MoveNext()) {
        auto num = [&](QAnyStringView column) { return db::NzValue(t.value(column)).toDouble(); };
        PerformanceItem r;
        r.item = int(num(u"MITUCD"));
        r.major = int(num(u"DAICD"));
        // Item 0 is not looked up; its cell prints 不明 instead of a name.
        r.name = r.item == 0 ? QString() : names.GetMituName(r.item);
        r.estimate = num(u"MITUKIN");
        r.budget = num(u"YOSANKIN");
        r.paid = num(u"SHIHARAI");
        r.budgetRatio = num(u"YJISSEKI");
        r.difference = num(u"ZIKKOSAGAKU");
        r.outside = num(u"YOSANGAI");
        r.ordered = num(u"CYUMKIN");
        r.orderRatio = num(u"CYUMRITU");
        r.perM2 = num(u"MENTAN_M2");
        r.perTsubo = num(u"MENTAN_Tb");
        p.items.push_back(std::move(r));
    }
    return p;
}

// Paper and border are set before the document starts. One writer serves all picks, since its
// position and page number carry over from one pick to the next; a pick without items adds no
// page.
bool writePerformanceSheets(print::PageDocument& vp, const std::vector<PerformanceSheets>& picks, const QDate& day)
{
    vp.setPaper(print::Paper(print::PaperKind::A4, print::Landscape));
    vp.setTableBorder(print::BorderAll);
    vp.StartDoc();
    SheetWriter writer(vp, day);
    for (const PerformanceSheets& p : picks) {
        writer.firstSheet(p);
        writer.secondSheet(p);
    }
    return writer.drawn();
}

bool printCompletedWorksPerformance(ReportRun& run)
{
    const ReportConditions& c = run.conditions();
    std::vector<PerformancePick> picks;
    // Each code is paired with the extra value at the same index, which becomes the pick's floor
    // area.
    for (qsizetype i = 0; i < c.codes.size(); ++i)
        picks.push_back({c.codes[i], c.extras.value(i)});
    return run.write(run.describe(QStringLiteral("完成工事実績算定表")), [&](print::PageDocument& vp) {
        shell::ReportWritten written;
        std::vector<PerformanceSheets> sheets;
        {
            // Emptied, filled and read as one: no other run's rows, and a
            // failure leaves the table as it was.
            shell::ScopedTransaction tx;
            // When the table is not filled, the list of sheets stays empty, and the document is
            // then started without any rows and reported as not drawn. A pick whose project is not
            // on file is passed over.
            if (fillPerformanceTable(picks)) {
                shell::Lookups names;
                for (const PerformancePick& pick : picks)
                    if (auto s = readPerformanceSheets(pick, names))
                        sheets.push_back(std::move(*s));
            }
            // By now everything the sheets print has been copied into memory, so the transaction
            // ends before drawing begins and is not held open during layout.
            tx.Commit();
        }
        // The result has to be stored before the document is ended, because that call is handed
        // the same record.
        written.drew = writePerformanceSheets(vp, sheets, shell::Today());
        endDocument(vp, written);
        return written;
    });
}

const ReportScreenSpec& kjp0210()
{
    // Created once on the first call; the reference handed out stays valid until the program ends.
    static const ReportScreenSpec spec = analysisScreen("KJP0210", {&printCompletedWorksPerformance});
    return spec;
}

}  // namespace reports::analysis

TAKUCHO_REPORT_SCREEN(KJP0210, reports::analysis::kjp0210);
