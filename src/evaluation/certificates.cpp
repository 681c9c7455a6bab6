// The certificates and their customer copies: reading, grouping and pages.
#include "evaluation/certificates.h"

#include "evaluation/evaluation_table.h"
#include "platform/print/page_document.h"
#include "platform/text/bytetext.h"
#include "platform/text/format.h"
#include "shell/database.h"

namespace evaluation {

namespace {

// The widths add up to 11000, as do those of kTotalFormat. There the first cell is 5600, the 5000
// and 600 of the first two columns together, so the totals stand under their amount columns.
// Change both formats together.
const QString kRowFormat = QStringLiteral("<+5000|^+600|>+1400|>+1200|>+1400|<+1400;");
const QString kTotalFormat = QStringLiteral("^+5600|>+1400|>+1200|>+1400|<+1400;");
const QString kHeader = QStringLiteral("\r工事内訳\r|種類|金　額|消費税|合計|着工年月\r………………\r完成年月;");

// Writes a date as era, year and month: April 2010 becomes 平成22年4月.
QString eraMonth(const QVariant& date) { return text::Format(date, QStringLiteral("ggge年m月")); }

// The format's backslash is the yen mark of the fonts it was made for; the
// fonts here draw a backslash, so the yen sign takes its one place.
QString yen(const QString& padded)
{
    // Applied after padding and one character for one, so the length that PadBytes produced does
    // not change.
    QString t = padded;
    return t.replace(u'\\', QChar(0x00A5));
}

// Builds a row in one of four shapes: an empty place, a project with an amount, one with only a
// number, and one with neither. The line breaks in the first cell are there in each shape, so the
// blank places keep their height too.
QStringList projectCells(const CertificateProject* p, CertificateKind kind)
{
    if (!p)
        return {QStringLiteral("\r\r")};
    const QString head = p->name + QStringLiteral("\r\r");
    if (p->amount != 0) {
        const QString amount = QStringLiteral("##,###,##0");
        return {head + text::Format(p->number, QStringLiteral("(#0.00)")),
                p->abbreviation,
                text::Format(p->amount, amount),
                text::Format(p->tax, QStringLiteral("#,###,##0")),
                text::Format(p->amount + p->tax, amount),
                eraMonth(p->start) + QStringLiteral("\r………………\r") + eraMonth(p->end)};
    }
    // A Null number, or a text that is not a number, converts to 0 and goes on to the last case,
    // which prints no parentheses.
    if (p->number.toDouble() != 0) {
        // KOJI is shown whole on the certificate and KOJICD with two decimals on the copy: 1234
        // gives "(1234)" or "(1234.00)".
        const QString pattern = kind == CertificateKind::Certificate ? QStringLiteral("(#0)")
                                                                     : QStringLiteral("(#0.00)");
        return {head + text::Format(p->number, pattern), p->abbreviation};
    }
    return {head, p->abbreviation};
}

void table(print::PageDocument& vp, CertificateKind kind, const CertificateGroup& g, size_t first)
{
    vp.setTableBorder(print::BorderAll);
    vp.AddTable(kRowFormat, kHeader, QString(), 0, 0);
    // The number of rows is fixed per page, whatever the group holds. With 8 projects on
    // certificates, the second page has first = 6: places 6 and 7 are filled and 8 to 11 are drawn
    // empty.
    const size_t places = size_t(certificatePlaces(kind));
    for (size_t i = first; i < first + places; ++i) {
        vp.setTableBorder(print::BorderAll);
        vp.AddTable(kRowFormat, kHeader, projectCells(i < g.projects.size() ? &g.projects[i] : nullptr, kind), 0, 0,
                    true);
    }
    // The totals are those of the whole group, repeated on each of its pages, not a subtotal of
    // the rows above.
    const QString whole = QStringLiteral("#,##0");
    vp.setTableBorder(print::BorderAll);
    vp.AddTable(kTotalFormat, kHeader,
                {QStringLiteral("\r計\r"), text::Format(g.amountTotal, whole), text::Format(g.taxTotal, whole),
                 text::Format(g.amountTotal + g.taxTotal, whole)},
                0, 0, true);
}

void underlined(print::PageDocument& vp, const QString& caption, const QString& value, bool underline = true,
                const QString& end = QStringLiteral("\r\r"))
{
    // The caption is written plain and the value in the chosen style. The underline stays as the
    // value left it, so callers switch it off before writing plain text of their own.
    vp.setFontUnderline(false);
    vp.Text(caption);
    vp.setFontUnderline(underline);
    vp.Text(value + end);
}

void companyBlock(print::PageDocument& vp, const CertificateGroup& g, const Company& c)
{
    const QString at = QStringLiteral("@");
    underlined(vp, QStringLiteral("　注  文  者  名  "), text::PadBytes(40, QStringLiteral("M"), g.customer, at));
    underlined(vp, QStringLiteral("　請  負  者  名　    所  在  地    "),
               text::PadBytes(40, QStringLiteral("L"), c.address, at));
    underlined(vp, QStringLiteral(" 　            　    名       称    "),
               text::PadBytes(40, QStringLiteral("L"), c.name, at), false);
    underlined(vp, QStringLiteral("  　           　                   "),
               text::PadBytes(40, QStringLiteral("L"), c.representative, at));
}

// The title (the copy marked as such), the certificate number on the
// right, then 10 pt on the left for the first caption.
void titleAndNumber(print::PageDocument& vp, const CertificateGroup& g, CertificateKind kind)
{
    // Sets size, weight, alignment and underline outright, because the page before may have ended
    // in another state. The copy's extra line must come before bold is switched off, to match the
    // title.
    vp.setFontSize(20);
    vp.setFontBold(true);
    vp.setTextAlign(print::AlignCenter);
    vp.setText(QStringLiteral("工事請負契約内容証明書\r"));
    vp.setFontSize(12);
    if (kind == CertificateKind::CustomerCopy)
        vp.setText(QStringLiteral("（お客様控え）\r"));
    vp.setFontBold(false);
    vp.setTextAlign(print::AlignRight);
    vp.setFontUnderline(true);
    vp.Text(text::PadBytes(8, QStringLiteral("R"), g.number, QStringLiteral("#0")) + QStringLiteral("\r\r"));
    vp.setFontSize(10);
    vp.setTextAlign(print::AlignLeft);
    vp.setFontUnderline(false);
}

void certificatePage(print::PageDocument& vp, const CertificateGroup& g, size_t first, const Company& c,
                     const QString& era)
{
    titleAndNumber(vp, g, CertificateKind::Certificate);
    vp.Text(QStringLiteral("  請負金額               "));
    vp.setFontSize(12);
    vp.setFontUnderline(true);
    // The string holds two backslashes, of which the pattern prints one as a literal. An amount of
    // 1100000 comes out as \1,100,000, and yen then turns the backslash into the yen sign.
    const QString money = QStringLiteral("\\\\#,##0");
    vp.Text(yen(text::PadBytes(20, QStringLiteral("M"), g.amountTotal + g.taxTotal, money)) + QStringLiteral("\r\r"));
    vp.setFontSize(10);
    vp.setTextAlign(print::AlignLeft);
    vp.setFontUnderline(false);
    vp.Text(QStringLiteral("  うち取引に係る消費税   "));
    vp.setFontUnderline(true);
    vp.Text(yen(text::PadBytes(21, QStringLiteral("M"), g.taxTotal, money)) + QStringLiteral("\r\r"));
    vp.setFontSize(10);
    vp.setFontUnderline(false);
    vp.setTextAlign(print::AlignCenter);
    table(vp, CertificateKind::Certificate, g, first);
    vp.setTextAlign(print::AlignLeft);
    vp.Text(QStringLiteral("\r\r"));
    companyBlock(vp, g, c);
    vp.setFontUnderline(false);
    vp.Text(QString(54, QChar(0x2026)) + QStringLiteral("\r\r"));
    vp.Text(QStringLiteral("　上記の通り証明致します。\r\r"));
    // The era of the day the certificate is drawn.
    vp.Text(QStringLiteral("　  ") + era + QStringLiteral("　　年　　月　　日\r\r"));
    // A single space padded to 40 gives the underline its length with nothing on it, which leaves
    // a line to write the address on.
    underlined(vp, QStringLiteral("　　　（発注者）　　住　　所　　　"),
               text::PadBytes(40, QStringLiteral("L"), QStringLiteral(" "), QStringLiteral("@")), true,
               QStringLiteral("\r\r\r"));
    // Padding on the other side puts 印 at the right end, leaving the line before it free for the
    // name.
    underlined(vp, QStringLiteral("　　　　　　　　　　氏　　名　　　"),
               text::PadBytes(40, QStringLiteral("R"), QStringLiteral("印"), QStringLiteral("@")));
    vp.setFontUnderline(false);
}

// Needs a group with at least one project, because front() on an empty list is undefined. The page
// loop in WriteCertificates draws no page for an empty group.
void copyPage(print::PageDocument& vp, const CertificateGroup& g, size_t first, const Company& c)
{
    titleAndNumber(vp, g, CertificateKind::CustomerCopy);
    vp.Text(QStringLiteral("  工事名  "));
    vp.setFontSize(12);
    vp.setFontUnderline(true);
    // Every page names the group's first project.
    vp.Text(text::PadBytes(50, QStringLiteral("M"), g.projects.front().name, QStringLiteral("@")) + u'\r');
    vp.setFontUnderline(false);
    vp.Text(QStringLiteral("\r\r"));
    vp.setFontSize(10);
    vp.setTextAlign(print::AlignCenter);
    table(vp, CertificateKind::CustomerCopy, g, first);
    vp.setTextAlign(print::AlignLeft);
    vp.Text(QStringLiteral("\r\r"));
    companyBlock(vp, g, c);
    vp.setFontUnderline(false);
}

}  // namespace

QString certificateLimitText(CertificateKind kind)
{
    return kind == CertificateKind::Certificate
               ? QStringLiteral("一人の顧客に工事が100件を超えました。予期せぬ事ですので、処理を中止します")
               : QStringLiteral("一件の工事が100件を超えました。予期せぬ事ですので、処理を中止します");
}

// Relies on the rows coming sorted by KNO: a group is closed as soon as another number appears, so
// unsorted rows would split one certificate into several groups.
CertificateData ReadCertificateGroups(CertificateKind kind)
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(
        database, rs,
        QStringLiteral("SELECT KNO, KKYANM, KOJI, KOJICD, KOJINAME, RYAKU, KINGAKU, TAX, STARTYM, ENDYM"
                       " FROM KEIS_HYO WHERE KEISKB = ? ORDER BY KNO, BUCD, KOJI"),
        db::ReadOnly, {CertificateClass});
    CertificateData data;
    // Takes the rows that come before the first nonzero number, with a blank customer name.
    // Numbers 0, 0, 5, 5, 7 give three groups of 2, 2 and 1 projects.
    CertificateGroup group{QVariant(0), QString(), {}, 0, 0};
    qint64 previous = 0;
    const char* numberField = kind == CertificateKind::Certificate ? "KOJI" : "KOJICD";
    for (; !rs.Eof(); rs.MoveNext()) {
        // A row without a number joins the group before it.
        const QVariant number = rs.value("KNO");
        if (!number.isNull() && number.toLongLong() != previous) {
            // The starting group is still empty when the first row has a number of its own; it is
            // then replaced without being kept.
            if (!group.projects.empty())
                data.groups.push_back(std::move(group));
            previous = number.toLongLong();
            group = CertificateGroup{number, rs.value("KKYANM").toString(), {}, 0, 0};
        }
        // The reference holds only until the list grows again, so it is not used beyond this pass
        // of the loop.
        CertificateProject& p = group.projects.emplace_back();
        p.number = rs.value(numberField);
        p.name = db::NzText(rs["KOJINAME"]);
        p.abbreviation = db::NzText(rs["RYAKU"]);
        p.amount = rs.value("KINGAKU").toDouble();
        p.tax = rs.value("TAX").toDouble();
        p.start = rs.value("STARTYM");
        p.end = rs.value("ENDYM");
        group.amountTotal += p.amount;
        group.taxTotal += p.tax;
        // The 101st project is already stored and added to the totals when this stops the whole
        // reading, later groups included. The groups read so far are kept and printed, with the
        // note that WriteCertificates adds.
        if (int(group.projects.size()) > kCertificateGroupLimit) {
            data.stopped = true;
            break;
        }
    }
    // No further number comes to close the last group, so it is stored here; after an empty result
    // there is nothing to store.
    if (!group.projects.empty())
        data.groups.push_back(std::move(group));
    return data;
}

Company ReadCompany()
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT ADDRESS, KAISYANM, DAIHYO FROM CONS_MST"), db::ReadOnly);
    Company c;
    if (!rs.Eof()) {
        c.address = rs.value(u"ADDRESS").toString();
        c.name = rs.value(u"KAISYANM").toString();
        c.representative = rs.value(u"DAIHYO").toString();
    }
    return c;
}

shell::ReportWritten WriteCertificates(print::PageDocument& vp, CertificateKind kind, const CertificateData& data,
                                       const Company& company, const QDate& today)
{
    shell::ReportWritten written;
    // Leaves before StartDoc, so without groups no document is begun and drew keeps its initial
    // value.
    if (data.groups.empty())
        return written;
    if (data.stopped)
        written.plainNotes << certificateLimitText(kind);
    // Paper and orientation are set before StartDoc opens the first page.
    vp.setPaperSize(print::PaperA4);
    vp.setOrientation(print::Portrait);
    vp.StartDoc();
    const QString era = text::Format(today, QStringLiteral("ggg"));
    const size_t places = size_t(certificatePlaces(kind));
    // StartDoc already provides the first page. The flag is shared by all groups, so each later
    // group begins on a new page.
    bool firstPage = true;
    for (const CertificateGroup& g : data.groups) {
        // Steps from page to page within a group: 13 projects on certificates give first = 0, 6
        // and 12, so three pages. On the copy, 0 and 10 give two.
        for (size_t first = 0; first < g.projects.size(); first += places) {
            if (!firstPage)
                vp.NewPage();
            firstPage = false;
            if (kind == CertificateKind::Certificate)
                certificatePage(vp, g, first, company, era);
            else
                copyPage(vp, g, first, company);
        }
        // Counts projects, not groups or pages.
        written.rows += int(g.projects.size());
    }
    written.drew = true;
    written.sent = vp.EndDoc();
    written.pages = vp.PageCount();
    return written;
}

}  // namespace evaluation
