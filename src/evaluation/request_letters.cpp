/*
 * Prints the certificate request letters, one customer to a page, and describes the screen that
 * starts them. The report frame calls printLetters through the documents entry of ksp0020; it
 * gathers the sender, the stored body and the customers, then hands them to WriteRequestLetters,
 * which does layout only and reads no table. Customers come from KEIS_HYO by one of two routes,
 * the whole certificate class or the codes typed in the grid, and both yield the same
 * RequestLetter list.
 */
#include "evaluation/request_letters.h"

#include "evaluation/chosen_customers.h"
#include "evaluation/evaluation_table.h"
#include "evaluation/forced_preview.h"
#include "evaluation/letter_text.h"
#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/text/bytetext.h"
#include "platform/widgets/numberformat.h"
#include "shell/database.h"
#include "shell/menu.h"

namespace evaluation {

namespace {

// The query must return columns named KNO and KKYANM; its row order becomes the page order. KNO
// stays a QVariant so that a Null number remains Null until it is formatted.
std::vector<RequestLetter> readLetters(const QString& sql, const QVariantList& params)
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, sql, db::ReadOnly, params);
    std::vector<RequestLetter> letters;
    for (; !rs.Eof(); rs.MoveNext())
        letters.push_back({rs.value(u"KNO"), db::NzText(rs.value(u"KKYANM"))});
    return letters;
}

// One text of the letter in its font and alignment, then its line breaks.
void line(print::PageDocument& vp, const QString& text, int align, int breaks, bool bold = false,
          bool underline = false)
{
    // Size, weight, underline and alignment are all set on each call, so the bold of the name line
    // cannot carry into the next. Two breaks end the line and leave one blank line below it; zero
    // adds nothing after the text.
    vp.setFontSize(12);
    vp.setFontBold(bold);
    vp.setFontUnderline(underline);
    vp.setTextAlign(align);
    vp.Text(text + QString(breaks, u'\r'));
}

bool printLetters(reports::ReportRun& run)
{
    // Has to be a named local: it lives until run.document has returned, where a temporary would
    // be gone before the document is run.
    const PrintKeyInPreview printKey;
    const reports::ReportConditions& c = run.conditions();
    shell::ReportDescription report = run.describe(QStringLiteral("工事証明願い"));
    return run.document(report, [&](shell::ReportPages& pages) {
        print::PageDocument& vp = pages.document();
        // Indents and spacing are set once here; WriteRequestLetters does not set them and relies
        // on its caller for them.
        vp.setIndentLeft(2000);
        vp.setIndentRight(1000);
        vp.setSpaceBefore(200);
        vp.setSpaceAfter(0);
        const LetterSender sender = ReadLetterSender();
        const QString body = LoadLetterText();
        const std::vector<RequestLetter> letters = c.batch ? CertificateCustomerLetters()
                                                           : ChosenCustomerLetters(c.codeTexts);
        // Reached when the class has no rows, or when each chosen code is blank or unmatched; it
        // returns before anything is written to the document.
        if (letters.empty())
            return false;
        WriteRequestLetters(vp, letters, sender, body, c.from);
        return true;
    });
}

}  // namespace

// The inner query finds the lowest rowid of each KNO, and the join fetches the name from that very
// row: rows 3 and 7 sharing one number give one letter, named from row 3. Joining on rowid rather
// than KNO also keeps a group whose number is Null, as Null never compares equal.
std::vector<RequestLetter> CertificateCustomerLetters()
{
    // A group's first row is the one the build or the editor wrote first.
    return readLetters(QStringLiteral("SELECT f.KNO, f.KKYANM FROM (SELECT min(rowid) AS first, KNO FROM KEIS_HYO"
                                      " WHERE KEISKB = ? GROUP BY KNO) AS g"
                                      " JOIN KEIS_HYO AS f ON f.rowid = g.first ORDER BY g.KNO"),
                       {CertificateClass});
}

// One query per code keeps the letters in the order of the codes, and a code given twice yields
// two letters. The code is trimmed only for the blank test; the query compares it as given.
std::vector<RequestLetter> ChosenCustomerLetters(const QStringList& codes)
{
    std::vector<RequestLetter> letters;
    for (const QString& code : codes) {
        // Customer codes are texts ("A001" as well as "1001"): only an empty row is passed over.
        if (code.trimmed().isEmpty())
            continue;
        db::Database database;
        db::Recordset rs;
        shell::OpenDataQuery(database, rs,
                             QStringLiteral("SELECT KNO, KKYANM FROM KEIS_HYO WHERE KKYACD = ? ORDER BY rowid LIMIT 1"),
                             db::ReadOnly, {code});
        if (!rs.Eof())
            letters.push_back({rs.value(u"KNO"), db::NzText(rs.value(u"KKYANM"))});
    }
    return letters;
}

LetterSender ReadLetterSender()
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT ADDRESS, KAISYANM, DAIHYO FROM CONS_MST"), db::ReadOnly);
    // An empty sender still prints its three lines, so the body starts at the same height on the
    // page.
    if (rs.Eof())
        return {};
    return {db::NzText(rs.value(u"ADDRESS")), db::NzText(rs.value(u"KAISYANM")), db::NzText(rs.value(u"DAIHYO"))};
}

void WriteRequestLetters(print::PageDocument& vp, const std::vector<RequestLetter>& letters, const LetterSender& sender,
                         const QString& body, const QDate& issued)
{
    using text::PadBytes;
    const QString L = QStringLiteral("L"), R = QStringLiteral("R"), M = QStringLiteral("M");
    const QString asIs = QStringLiteral("@");
    constexpr int Left = 0, Right = 2;
    bool first = true;
    for (const RequestLetter& letter : letters) {
        // The break comes before each letter but the first, so three letters make two breaks and
        // no blank page follows the last.
        if (!first)
            vp.NewPage();
        first = false;
        vp.setTableBorder(print::BorderNone);
        vp.setFontName(QStringLiteral("ＭＳ明朝"));
        line(vp, PadBytes(6, R, letter.number, QStringLiteral("#0")), Right, 2, false, true);
        line(vp, PadBytes(22, M, issued, QStringLiteral("ggge年m月d日")), Right, 2);
        // The stored names and address each on their line; the body keeps its breaks.
        using print::oneLine;
        // The honorific is joined after oneLine has flattened the name, so it stays on the name's
        // line, and it counts towards the 50 given to PadBytes.
        line(vp, PadBytes(50, L, oneLine(letter.name) + QStringLiteral("　様"), asIs), Left, 1, true);
        line(vp, PadBytes(50, R, oneLine(sender.address), asIs), Right, 1);
        line(vp, PadBytes(50, R, oneLine(sender.company), asIs), Right, 1);
        line(vp, PadBytes(50, R, oneLine(sender.representative), asIs), Right, 2);
        line(vp, body, Left, 0);
    }
}

const reports::ReportScreenSpec& ksp0020()
{
    using namespace reports;
    // Built on the first call and shared by later ones. ImDate is the From box, which printLetters
    // receives as c.from, the issue date. The 10 given to chosenCustomersGrid matches the limit
    // stated in the optSelect(1) caption, so change both together.
    static const ReportScreenSpec spec{
        .code = "KSP0020",
        .caption = u"工事証明のお願い  【 A4用紙 】",
        .width = 7000,
        .height = 7000,
        .paper = print::Paper(print::PaperKind::A4),
        .boxes = {{.name = "fraDate",
                   .caption = u"",
                   .place = {0, 0, 7000, 1100},
                   .boxes = {{"ImDate",
                              BoxKind::From,
                              {1995, 400, 3000, 400},
                              BoxStart::Empty,
                              EnterRule::MovesOn,
                              UpRule::PassedOn,
                              true,
                              u"発行日付"}},
                   .bare = true}},
        .options = {{.key = "select",
                     .options = {{"optSelect(0)", u"一括出力", {575, 1215, 5000, 330}},
                                 {"optSelect(1)", u"個別出力（最大１０件まで選択可能）", {575, 1620, 5000, 330}}},
                     .role = OptionRole::Selection}},
        .labels = {{"Label1", u"発行日付", {600, 400, 1335, 375}}},
        .grid = chosenCustomersGrid({570, 2100, 5850, 3330}, 10),
        .buttons = {{Button::Preview, {2115, 5655, 1200, 735}},
                    {Button::Print, {3375, 5655, 1095, 735}},
                    {Button::Search, {4515, 5655, 1095, 735}},
                    {Button::Close, {5655, 5655, 1095, 735}}},
        // F7 and F12 are the screen's keys; 検索 is pressed or Alt+S.
        .searchKey = widgets::KeyMapping::PassOn,
        .flags = {.forcedPreview = true, .forcedPreviewAsks = true, .searchOffAtLoad = true, .homeAfterRun = "ImDate"},
        .documents = {{.report = &printLetters}},
    };
    return spec;
}

}  // namespace evaluation

TAKUCHO_REPORT_SCREEN(KSP0020, evaluation::ksp0020);
