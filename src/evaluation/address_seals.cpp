/*
 * Prints address seals on label sheets, from the customer master or from the certificate rows of
 * KEIS_HYO. Each screen's spec names a print function, which gives drawSeals a callback that runs
 * the queries. drawSeals sets up the document and creates one SealWriter; readSeals then turns
 * each row into an AddressSeal and hands it to that writer. The writer's running count decides
 * column, row and page change, so it must be shared by all the queries of a run. The setup has to
 * come before the first seal, because the writer takes its normal font size from the document.
 */
#include "evaluation/address_seals.h"

#include "evaluation/chosen_customers.h"
#include "evaluation/evaluation_table.h"
#include "evaluation/forced_preview.h"
#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/text/format.h"
#include "platform/widgets/numberformat.h"
#include "shell/database.h"
#include "shell/menu.h"

#include <functional>

namespace evaluation {

namespace {

// The paragraph space set on the document. draw adds it to the line pitch and takes it back from
// each line's top, so both must use the value that setUpSealDocument sets.
constexpr double kSpaceBefore = 30;

// Runs a query and hands each row to `seal`.
void readSeals(const QString& sql, const QVariantList& params, const std::function<AddressSeal(db::Recordset&)>& seal,
               SealWriter& out)
{
    // Declared in this order, the recordset is destroyed before the database it was opened on. A
    // query without rows adds no seal and is no error here.
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, sql, db::ReadOnly, params);
    for (; !rs.Eof(); rs.MoveNext())
        out.add(seal(rs));
}

// A customer's seal carries its code, a certificate's its number.
AddressSeal customerSeal(db::Recordset& rs)
{
    // The braces fill AddressSeal by position, so the columns must follow the order of its
    // members. The last one is the seal's fifth line, with its parentheses put on here.
    return {db::NzText(rs.value(u"POST")), db::NzText(rs.value(u"ADDR1")), db::NzText(rs.value(u"ADDR2")),
            db::NzText(rs.value(u"KKYANM")), u'(' + db::NzText(rs.value(u"KKYACD")) + u')'};
}

AddressSeal certificateSeal(db::Recordset& rs)
{
    // The pattern brings its own parentheses: KNO 15 becomes "(15)". KNO passes through NzValue
    // first because the column may be Null.
    return {db::NzText(rs.value(u"POST")), db::NzText(rs.value(u"ADDR1")), db::NzText(rs.value(u"ADDR2")),
            db::NzText(rs.value(u"KKYANM")), text::Format(db::NzValue(rs.value(u"KNO")), QStringLiteral("(#0)"))};
}

bool drawSeals(reports::ReportRun& run, const std::function<void(SealWriter&)>& source)
{
    const PrintKeyInPreview printKey;
    shell::ReportDescription report = run.describe(QStringLiteral("DMｼｰﾙ出力"));
    report.tableBorder = print::BorderNone;
    return run.document(report, [&](shell::ReportPages& pages) {
        print::PageDocument& vp = pages.document();
        setUpSealDocument(vp);
        SealWriter seals(vp);
        source(seals);
        // A run whose queries found nothing reports false, which the count shows without a
        // separate query.
        return seals.seals() > 0;
    });
}

bool printCustomerSeals(reports::ReportRun& run)
{
    const reports::ReportConditions& c = run.conditions();
    const QString columns = QStringLiteral("SELECT POST, ADDR1, ADDR2, KKYANM, KKYACD FROM KKYA_MST");
    return drawSeals(run, [&](SealWriter& seals) {
        // A batch takes the whole master in one query. Otherwise each class has its own query, so
        // the seals come out in the order the classes were entered and by customer code within a
        // class.
        if (c.batch) {
            readSeals(columns + QStringLiteral(" ORDER BY KKYACD"), {}, &customerSeal, seals);
            return;
        }
        // A class named twice prints twice: the entry warned of it.
        for (double cls : c.codes)
            readSeals(columns + QStringLiteral(" WHERE BUNCD = ? ORDER BY KKYACD"), {cls}, &customerSeal, seals);
    });
}

bool printCertificateSeals(reports::ReportRun& run)
{
    const reports::ReportConditions& c = run.conditions();
    return drawSeals(run, [&](SealWriter& seals) {
        // The inner query finds the lowest rowid for each KNO among the rows of CertificateClass,
        // and the join fetches the address from exactly that row. Plain grouping over the address
        // columns would give several seals where the rows of one number differ in spelling.
        if (c.batch) {
            // One seal a certificate number, from its group's first row.
            readSeals(QStringLiteral("SELECT f.POST, f.ADDR1, f.ADDR2, f.KKYANM, g.KNO FROM"
                                     " (SELECT KNO, min(rowid) AS first FROM KEIS_HYO WHERE KEISKB = ? GROUP BY KNO)"
                                     " AS g JOIN KEIS_HYO AS f ON f.rowid = g.first ORDER BY g.KNO"),
                      {CertificateClass}, &certificateSeal, seals);
            return;
        }
        for (const QString& code : c.codeTexts) {
            // Customer codes are texts ("A001" as well as "1001"): only an empty row is passed over.
            if (code.trimmed().isEmpty())
                continue;
            // The code is bound as entered, since trimming serves only the test above. LIMIT 1
            // gives one seal however many rows the customer has, and a code without a row gives
            // none.
            readSeals(QStringLiteral("SELECT POST, ADDR1, ADDR2, KKYANM, KNO FROM KEIS_HYO WHERE KKYACD = ?"
                                     " ORDER BY rowid LIMIT 1"),
                      {code}, &certificateSeal, seals);
        }
    });
}

reports::ReportScreenSpec sealScreen(const char* code, const char16_t* caption)
{
    using namespace reports;
    return ReportScreenSpec{
        .code = code,
        .caption = caption,
        .width = 7000,
        .height = 7000,
        .paper = print::Paper(print::PaperKind::A4),
        .options = {{.key = "select",
                     .options = {{"optSelect(0)", u"一括出力", {575, 1800, 5000, 330}},
                                 {"optSelect(1)", u"個別出力（最大12件まで選択可能）", {575, 2160, 5000, 330}}},
                     .role = OptionRole::Selection}},
        .labels = {{"Label1",
                    u"■対応用紙：A-one 商品番号 28171\n"
                    u"  □A4 １枚12片\n"
                    u"  □1片 90.2mm × 42.3mm\n"
                    u"  □上余白 2.54mm  左余白 16.5mm 片間空白 2.54mm\n"
                    u"■商品番号28171,28172,28721,28661,28662,28738\n"
                    u"  も使用できます。",
                    {570, 120, 5850, 1560},
                    true}},
        .buttons = {{Button::Preview, {2115, 5820, 1200, 735}},
                    {Button::Print, {3375, 5820, 1095, 735}},
                    {Button::Search, {4515, 5820, 1095, 735}},
                    {Button::Close, {5655, 5820, 1095, 735}}},
        // F7 and F12 are the screen's keys; 検索 is pressed or Alt+S.
        .searchKey = widgets::KeyMapping::PassOn,
        .flags = {.searchOffAtLoad = true},
    };
}

// The 12 rows must agree with the limit of 12 named in the caption of the second option in
// sealScreen.
reports::CodeGridSpec sealGrid() { return chosenCustomersGrid({570, 2580, 5850, 3120}, 12); }

}  // namespace

SealWriter::SealWriter(print::PageDocument& vp) : vp_(vp) {}

void SealWriter::add(const AddressSeal& seal)
{
    // Position on the sheet, 0 to 11. With 12 seals already drawn it is 0 again and a new page
    // starts; the test for seals_ > 0 keeps the very first seal from leaving an empty sheet in
    // front. draw reads the same count, so it is raised only afterwards.
    const int onSheet = seals_ % (2 * SealSheet::Rows);
    if (seals_ > 0 && onSheet == 0)
        vp_.NewPage();
    draw(seal, onSheet % 2 == 0 ? SealSheet::LeftColumn : SealSheet::RightColumn);
    ++seals_;
}

void SealWriter::draw(const AddressSeal& seal, double left)
{
    // The document's places start at the printable offset, the stock's at the paper's edge.
    const double offset = print::PageDocument::printableOffset();
    // Two neighbours share a row: for seals_ = 19 the position is 7, which is row 3 counted from
    // 0, and add has chosen the right column.
    const int row = seals_ % (2 * SealSheet::Rows) / 2;
    // Each top is worked out from the first row, not from the seal before, so rounding does not
    // build up down the sheet. Row 2 stands at 1235 + 2 × 2398.1, about 6031 twips from the
    // paper's edge.
    const double top = SealSheet::FirstRowTop + row * SealSheet::RowPitch - offset;
    // A stored line break would leave the seal: each value is one line.
    const std::pair<QString, QString> lines[] = {{QStringLiteral("〒") + print::oneLine(seal.post), QString()},
                                                 {print::oneLine(seal.address1), QString()},
                                                 {print::oneLine(seal.address2), QString()},
                                                 {print::oneLine(seal.name), QStringLiteral(" 様")},
                                                 {print::oneLine(seal.number), QString()}};
    // Size and pitch are taken before any line is fitted. A line that fitted shrinks therefore
    // does not move the ones below it, and the size is put back after each line.
    const double size = vp_.FontSize();
    const double pitch = vp_.TextHeight(QStringLiteral("〒")) + kSpaceBefore;
    for (int i = 0; i < 5; ++i) {
        // Each line's top at its place: the space before a paragraph is taken back.
        vp_.setCurrentY(top + i * pitch - kSpaceBefore);
        vp_.setCurrentX(left - offset);
        vp_.Text(fitted(lines[i].first, lines[i].second) + u'\r');
        vp_.setFontSize(size);
    }
}

QString SealWriter::fitted(const QString& text, const QString& tail)
{
    // Smaller where the line is wider than the seal, half a point at a time.
    const QString whole = text + tail;
    // Counts in half points to keep the steps exact: 12 pt starts at 24, then 23 is 11.5 pt. On
    // return the font is still at the size that fitted, which is what the caller draws with.
    for (int half = int(vp_.FontSize() * 2); half >= int(print::kSmallestPoints * 2); --half) {
        vp_.setFontSize(half / 2.0);
        if (vp_.TextWidth(whole) <= SealSheet::LineWidth)
            return whole;
    }
    // Too wide even so: cut where the seal ends, the tail kept after the mark.
    const QString mark = QStringLiteral("…") + tail;
    const auto fits = [&](qsizetype n) { return vp_.TextWidth(text.left(n) + mark) <= SealSheet::LineWidth; };
    // Binary search for the longest beginning that fits together with the mark. Rounding mid up
    // matters: with keep 3 and hi 4, rounding down would try 3 forever. If not even one character
    // fits, keep stays 0 and the mark and tail stand alone.
    qsizetype keep = 0;
    for (qsizetype hi = text.size(); keep < hi;) {
        const qsizetype mid = (keep + hi + 1) / 2;
        if (fits(mid))
            keep = mid;
        else
            hi = mid - 1;
    }
    if (keep > 0 && text[keep - 1].isHighSurrogate())
        --keep;  // a character is never split
    return text.left(keep) + mark;
}

void setUpSealDocument(print::PageDocument& vp)
{
    vp.setTableBorder(print::BorderNone);
    vp.setFontName(QStringLiteral("ＭＳ明朝"));
    // The size each line starts from; fitted only ever goes down from it.
    vp.setFontSize(12);
    vp.setMarginTop(SealSheet::FirstRowTop);
    vp.setIndentLeft(0);
    vp.setIndentRight(0);
    vp.setSpaceBefore(kSpaceBefore);
    vp.setSpaceAfter(0);
}

const reports::ReportScreenSpec& ksp0060()
{
    // Built once, on the first call, so the returned reference stays valid for the rest of the
    // program.
    static const reports::ReportScreenSpec spec = [] {
        reports::ReportScreenSpec s = sealScreen("KSP0060", u"ＤＭシール出力  【 A4用紙 】");
        reports::CodeGridSpec grid = sealGrid();
        grid.table = reports::CodeTable::CustomerClasses;
        grid.codeCaption = u"顧客分類№";
        grid.codeColumn = {u"分類№", 60, u"", 7};
        grid.nameColumn = {u"顧客分類名", 300};
        grid.picker = reports::PickerList::CustomerClasses;
        grid.pickerCaption = u"顧客分類検索";
        // Classes are numbers: "1" and "01" are one class, on entry as at the lookup.
        grid.compare = reports::CodeCompare::ByValue;
        // The grid is copied into the spec here, so changes to the local grid have to be made
        // above this line.
        s.grid = grid;
        s.documents = {{.report = &printCustomerSeals}};
        return s;
    }();
    return spec;
}

const reports::ReportScreenSpec& ksp0050()
{
    static const reports::ReportScreenSpec spec = [] {
        reports::ReportScreenSpec s = sealScreen("KSP0050",
                                                 u"ＤＭシール出力  【 A4用紙 】   ※工事証明書を発送する顧客用");
        // The customer grid is used unchanged, comparing codes as text, since certificate
        // customers are looked up by KKYACD as typed.
        s.grid = sealGrid();
        s.flags.forcedPreview = true;
        s.flags.forcedPreviewAsks = true;
        s.documents = {{.report = &printCertificateSeals}};
        return s;
    }();
    return spec;
}

}  // namespace evaluation

TAKUCHO_REPORT_SCREEN(KSP0060, evaluation::ksp0060);
TAKUCHO_REPORT_SCREEN(KSP0050, evaluation::ksp0050);
