// The construction history: its ranks, its rows and its pages.
#include "evaluation/construction_history.h"

#include "platform/print/page_document.h"
#include "platform/text/format.h"
#include "shell/database.h"

namespace evaluation {

namespace {

// The key of each sort item, in item order.
constexpr std::array<const char*, kSortItems> kSortKeys{"KKYACD",       "UKEKB",   "KOJI", "BASYOCD",
                                                        "KINGAKU DESC", "STARTYM", "ENDYM"};

// The widths add up to 13390 here and in the two formats below. The heading's 2600 covers the two
// amount columns of 1300 in kRowFormat, so the heading has seven cells over rows of eight.
const QString kHeaderFormat = QStringLiteral("<+1600|<+1000|<+3590|<+1300|<+1300|>+2600|^+2000;");
const QString kRowFormat = QStringLiteral("<+1600|<+1000|<+3590|<+1300|<+1300|>+1300|>+1300|^+2000;");
// The first three cells, 6790 + 1000 + 1000 = 8790, take the room of the first five row columns,
// which puts the sums under the two amount columns.
const QString kTotalsFormat = QStringLiteral("<+6790|^+1000|>+1000|>+1300|>+1300|2000;");

const QString& headerText()
{
    static const QString text = QStringLiteral(
        "\r注  文  者\r|元 請 又は\r下請の区別|工    事    名|工事場所のある\r都道府県名|配置技術者氏名"
        "|請負代金の額       うち(  ）|着    工    年   月\r完成又は完成予定年月;");
    return text;
}

QString eraMonth(const QVariant& date) { return text::Format(date, QStringLiteral("ggge年m月")); }

// The leading number of a text, as Basic's Val reads it.
double leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    while (end < t.size() && t.at(end).isDigit() && t.at(end).unicode() < 128)
        ++end;
    return end == 0 ? 0 : t.left(end).toDouble();
}

// Called after StartDoc and after each NewPage. It sets the font outright for each part, since the
// text before it may have left another style.
void pageHead(print::PageDocument& vp, const QString& workTypeName)
{
    vp.setFontSize(8);
    vp.setFontBold(false);
    vp.setFontUnderline(false);
    vp.setTextAlign(print::AlignLeft);
    vp.Text(QStringLiteral("様式第二号の二（第二条、第十九条の三関係）\r"));
    vp.setFontSize(16);
    vp.setFontBold(true);
    vp.setTextAlign(print::AlignCenter);
    vp.Text(QStringLiteral("工  事  経  歴  書\r"));
    vp.setFontSize(8);
    vp.setFontBold(false);
    vp.setFontUnderline(true);
    vp.setTextAlign(print::AlignLeft);
    vp.Text(QStringLiteral("(建設工事の種類)  ") + workTypeName + u'\r');
    vp.setFontSize(8);
    vp.setFontUnderline(false);
    vp.setTableBorder(print::BorderAll);
    vp.setTextAlign(print::AlignCenter);
    vp.AddTable(kHeaderFormat, headerText(), QString(), 0, 0);
}

// No certificate carries number 0: a project without one (KNO 0 or Null) shows no number.
QString certificateNumber(const QVariant& kno)
{
    return db::numberOf(kno) == 0 ? QString() : text::Format(kno, QStringLiteral("#0"));
}

QStringList rowCells(const HistoryRow& r)
{
    const QString amount = QStringLiteral("##,###,##0");
    // Eight cells in the column order of kRowFormat. The project and date cells hold two lines
    // each, with the certificate number set off by spaces behind the project number.
    return {r.customer,
            r.contractType,
            r.projectName + u'\r' + text::Format(r.project, QStringLiteral("(#######.00)")) + QString(23, u' ')
                + certificateNumber(r.certificate),
            r.siteName,
            r.engineer,
            text::Format(r.amount, amount) + u'円',
            text::Format(r.part, amount) + u'円',
            eraMonth(r.start) + u'\r' + eraMonth(r.end)};
}

void addRow(print::PageDocument& vp, const QStringList& cells)
{
    vp.setTableBorder(print::BorderAll);
    vp.setFontSize(8);
    vp.AddTable(kRowFormat, headerText(), cells, 0, 0, true);
}

}  // namespace

const std::array<const char*, kSortItems>& sortItemCaptions()
{
    static const std::array<const char*, kSortItems> captions{"顧客コード", "請区分",   "工事コード",  "工事場所",
                                                              "請負金額",   "着工年月", "完成予定年月"};
    return captions;
}

// A digit's position is the sort item and its value the rank. Here item 1 has rank 1, item 3 rank
// 2 and item 4 rank 3, counted from 0: UKEKB, then BASYOCD, then KINGAKU DESC.
QString defaultSortRanks() { return QStringLiteral("0102300"); }

QString sortRanksOf(const QVariant& stored)
{
    if (stored.isNull())
        return defaultSortRanks();
    const QString text = stored.toString();
    // A text that does not begin with a nonzero number, such as "abc", counts as no choice. Others
    // are brought to seven digits: "21" becomes "2100000" and longer ones are cut.
    if (leadingNumber(text) == 0)
        return defaultSortRanks();
    QString ranks = text.left(kSortItems);
    while (ranks.size() < kSortItems)
        ranks += u'0';
    return ranks;
}

// Goes through the ranks in turn and collects the items that carry each. Items of equal rank are
// both kept, in item order: "1100000" gives BUCD, KKYACD, UKEKB. Characters outside 1 to 7 match
// no rank and are passed over.
QString historyOrderBy(const QString& ranks)
{
    QStringList keys;
    for (int rank = 1; rank <= kSortItems; ++rank)
        for (int item = 0; item < kSortItems && item < ranks.size(); ++item)
            if (ranks.at(item) == QChar(u'0' + rank))
                keys << QString::fromLatin1(kSortKeys[static_cast<size_t>(item)]);
    if (keys.isEmpty())
        keys = {QStringLiteral("KKYACD"), QStringLiteral("KOJI")};
    // BUCD must stay in front, because WriteConstructionHistory sees a new work type only by
    // comparing neighbouring rows. Any other leading key would scatter a type over several totals.
    return QStringLiteral("BUCD, ") + keys.join(QStringLiteral(", "));
}

QString LoadSortRanks()
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT SORT1 FROM CONS_MST"), db::ReadOnly);
    // Without a row in CONS_MST an invalid QVariant is passed on; it counts as Null and leads to
    // the default ranks.
    return sortRanksOf(rs.Eof() ? QVariant() : rs.value(u"SORT1"));
}

// Stores the ranks as given; they are checked and filled up when read back, in sortRanksOf.
void SaveSortRanks(const QString& ranks)
{
    // The table holds the company's one row.
    shell::ExecuteSql(QStringLiteral("UPDATE CONS_MST SET SORT1 = ?"), {ranks});
}

std::vector<HistoryRow> ReadHistoryRows(int workType, const QString& ranks)
{
    db::Database database;
    db::Recordset rs;
    QString sql = QStringLiteral("SELECT * FROM KEIS_HYO");
    db::Params params;
    // Work type 0 stands for all types and leaves the condition out.
    if (workType != 0) {
        sql += QStringLiteral(" WHERE BUCD = ?");
        params << workType;
    }
    sql += QStringLiteral(" ORDER BY ") + historyOrderBy(ranks);
    shell::OpenDataQuery(database, rs, sql, db::ReadOnly, params);
    std::vector<HistoryRow> rows;
    for (; !rs.Eof(); rs.MoveNext()) {
        HistoryRow& r = rows.emplace_back();
        r.workType = rs.value("BUCD");
        r.workTypeName = db::NzText(rs["BUNM"]);
        r.customer = db::NzText(rs["KKYANM"]);
        r.contractType = db::NzText(rs["UKENM"]);
        r.projectName = db::NzText(rs["KOJINAME"]);
        r.siteName = db::NzText(rs["BASYONM"]);
        r.engineer = db::NzText(rs["SYAINM"]);
        r.project = rs.value("KOJI");
        r.certificate = rs.value("KNO");
        r.amount = rs.value("KINGAKU");
        r.part = rs.value("PC");
        r.start = rs.value("STARTYM");
        r.end = rs.value("ENDYM");
    }
    return rows;
}

shell::ReportWritten WriteConstructionHistory(print::PageDocument& vp, const std::vector<HistoryRow>& rows)
{
    shell::ReportWritten written;
    // Returns before StartDoc, and also guards rows.front() below, which needs at least one row.
    if (rows.empty())
        return written;
    vp.setFontName(QStringLiteral("ＭＳ 明朝"));
    vp.setPaperSize(print::PaperB5);
    vp.setOrientation(print::Landscape);
    vp.setTableBorder(print::BorderBelow);
    vp.setMarginTop(300);
    vp.setSpaceBefore(120);
    vp.setSpaceAfter(0);
    vp.StartDoc();

    // onPage counts the rows on the current page, the other three run over the whole work type. A
    // page turn within a type therefore resets onPage alone.
    int onPage = 0;
    int count = 0;
    double amounts = 0;
    double parts = 0;
    // Fills the page with blank rows up to kHistoryRowsPerPage, so the totals stand at the same
    // height on each closing page, then writes count and sums. It reads the counters by reference,
    // so it must run before they are reset.
    auto closeWorkType = [&] {
        for (int i = onPage; i < kHistoryRowsPerPage; ++i)
            addRow(vp, {QStringLiteral("\r")});
        vp.Text(QStringLiteral("\r"));
        vp.setTableBorder(print::BorderAll);
        vp.AddTable(kTotalsFormat, headerText(),
                    {QStringLiteral("\r"), QStringLiteral("合  計"),
                     text::Format(count, QStringLiteral("#,##0")) + u'件',
                     text::Format(amounts, QStringLiteral("#,##0")) + u'円',
                     text::Format(parts, QStringLiteral("#,##0")) + u'円'},
                    0, 0, true);
    };
    pageHead(vp, rows.front().workTypeName);
    for (size_t i = 0; i < rows.size(); ++i) {
        const HistoryRow& r = rows[i];
        // Work types part by their code: two of one name (or none) still
        // get pages and totals of their own.
        if (i > 0 && r.workType != rows[i - 1].workType) {
            closeWorkType();
            vp.NewPage();
            onPage = 0;
            count = 0;
            amounts = parts = 0;
            pageHead(vp, r.workTypeName);
        }
        addRow(vp, rowCells(r));
        // A Null amount converts to 0 and leaves the sum unchanged, while its row still counts
        // towards the number of projects.
        amounts += r.amount.toDouble();
        parts += r.part.toDouble();
        ++count;
        ++written.rows;
        // The page turns as soon as it is full, without looking at the next row. A work type that
        // ends exactly there has its totals on the following page, under blank rows.
        if (++onPage == kHistoryRowsPerPage) {
            vp.NewPage();
            pageHead(vp, r.workTypeName);
            onPage = 0;
        }
    }
    // The loop closes a work type only when the next one begins, so the last is closed here.
    closeWorkType();
    written.drew = true;
    written.sent = vp.EndDoc();
    written.pages = vp.PageCount();
    return written;
}

}  // namespace evaluation
