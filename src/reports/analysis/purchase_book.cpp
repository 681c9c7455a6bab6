// The purchase book: the range's lines read and put in order, the vendor
// breaks as the lines pass, names from one set of lookups for the run, SIIRE.CSV
// line by line beside the document.
#include "reports/analysis/purchase_book.h"

#include "platform/db/batches.h"
#include "platform/db/db.h"
#include "platform/print/list_head.h"
#include "platform/print/page_document.h"
#include "platform/text/csv_writer.h"
#include "platform/text/format.h"
#include "reports/analysis/analysis_screens.h"
#include "reports/document/report_values.h"
#include "shell/database.h"
#include "shell/lookups.h"
#include "shell/menu.h"
#include "shell/period.h"

#include <algorithm>
#include <optional>

namespace reports::analysis {

namespace {

const QString kTitle = QStringLiteral("仕入帳");
const QString kFormat = QStringLiteral("^+1008|<+4320|<+1152|<+1152|>+864|^+864|>+1440|>+1440|>+1440|<+1008;");
// The first head stands between line ends; the others with it, so that
// they all read on the middle line of the head row.
const QString kHeader = QStringLiteral("\r日付\r|\r品名\r|\r工事CD\r|\r財務科目\r|\r数量\r|\r単位\r|\r単価\r|\r金額\r|"
                                       "\r消費税\r|\r課税区分\r;");
// Lines a page holds; the next opens another.
constexpr int kLinesPerPage = 35;

double valueOf(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

QString yen(double v)
{
    static const text::Pattern pattern(u"#,##0");
    return pattern(v);
}

// A line of the query's recordset.
PurchaseLine readPurchaseLine(const db::Recordset& rs)
{
    PurchaseLine l;
    l.vendor = int(codeOf(rs.value(u"GYOSCD"), &l.vendorText));
    l.month = monthText(rs.value(u"YMD"));
    l.text = db::NzText(rs.value(u"NAIYO"));
    l.project = codeOf(rs.value(u"KOJICD"), &l.projectText);
    l.account = int(valueOf(rs.value(u"ZAIMCD")));
    l.quantity = valueOf(rs.value(u"Suryo"));
    l.unit = db::NzText(rs.value(u"TANI"));
    l.price = valueOf(rs.value(u"TANKA"));
    l.amount = valueOf(rs.value(u"KINGAKU"));
    l.tax = valueOf(rs.value(u"Tax"));
    l.taxClass = int(valueOf(rs.value(u"KAZEI")));
    return l;
}

}  // namespace

QString purchaseLinesSql(const QString& batch)
{
    // A batch of vendors in the order of their codes, each vendor's months
    // of the range searched in the index that leads with the vendor and
    // then the date. PurchaseLines puts each batch's lines in their order
    // (by vendor, none counting as 0, then date (one stored with blanks
    // before it by its day), pay day and line number,
    // so that one vendor's lines of a month keep their slip order), at a
    // fraction of what the engine's sorter takes. A date stored with blanks
    // before it is a part of its own, merged in the vendor's order.
    const QString part = QStringLiteral("SELECT GYOSCD, YMD, NAIYO, KOJICD, ZAIMCD, Suryo, TANI, TANKA, KINGAKU, Tax,"
                                        " KAZEI, HARAIBI, GYONO, rowid FROM SEIK_HYO WHERE %1 AND %2");
    return part.arg(shell::DateRangeSql(u"YMD", u"?1", u"?2"), batch) + QStringLiteral(" UNION ALL ")
           + part.arg(shell::BlankLedDateSql(u"YMD", u"?1", u"?2"), batch) + QStringLiteral(" ORDER BY GYOSCD");
}

const db::CodeIndex& purchaseCodes()
{
    static const db::CodeIndex codes{QStringLiteral("GYOSCD"), QStringLiteral("GYOSCD"), QStringLiteral("SEIK_HYO"),
                                     QStringLiteral("GYOSCD")};
    return codes;
}

PurchaseLines::PurchaseLines(const QDate& from, const QString& end)
    : batches_(rangeBatches(purchaseCodes(), &purchaseLinesSql, from, end))
{}

bool PurchaseLines::next(std::deque<PurchaseLine>& read)
{
    db::Recordset rs;
    if (!batches_.next(rs))
        return false;
    db::StoredOrder<4> order;
    const int vendor = rs.FieldIndex(u"GYOSCD"), ymd = rs.FieldIndex(u"YMD"), payDay = rs.FieldIndex(u"HARAIBI"),
              lineNo = rs.FieldIndex(u"GYONO"), rowid = rs.FieldIndex(u"rowid");
    for (; !rs.Eof(); rs.MoveNext()) {
        db::StoredValue code = rs.stored(vendor);
        order.add({code.isNull() ? db::StoredValue::integer(0) : std::move(code), storedDateKey(rs.stored(ymd)),
                   rs.stored(payDay), rs.stored(lineNo)},
                  rs.stored(rowid).integerValue());
        read.push_back(readPurchaseLine(rs));
    }
    order.arrange(read);
    return true;
}

PurchaseNames::PurchaseNames()
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT ZAIMCD, ZAIMNM FROM ZAIM_MST"), db::ReadOnly);
    for (; !rs.Eof(); rs.MoveNext()) {
        if (rs.value(u"ZAIMCD").isNull())
            continue;
        const int code = rs.value(u"ZAIMCD").toInt();
        if (code >= 0 && code < int(accounts_.size()))
            accounts_[size_t(code)] = db::NzText(rs.value(u"ZAIMNM"));
    }
}

QString PurchaseNames::account(int code) const
{
    return code >= 0 && code < int(accounts_.size()) ? accounts_[size_t(code)] : QString();
}

QString PurchaseNames::taxClass(int code)
{
    return code == 0 ? QStringLiteral("課税") : code == 1 ? QStringLiteral("非課税") : QString();
}

QStringList purchaseRow(const PurchaseLine& l, const QString& accountName)
{
    static const text::Pattern project(u"######0.00"), quantity(u"###0.00");
    return {l.month,
            l.text,
            l.projectText.isNull() ? project(l.project) : l.projectText,
            accountName,
            quantity(l.quantity),
            l.unit,
            yen(l.price),
            yen(l.amount),
            yen(l.tax),
            PurchaseNames::taxClass(l.taxClass)};
}

void writeSiireCaptions(text::CsvWriter& csv)
{
    for (const char16_t* c : {u"仕入先CD", u"仕入先名", u"日付", u"品名", u"工事CD", u"工事名", u"科目CD", u"科目名",
                              u"数量", u"単位", u"単価", u"金額", u"消費税", u"課税区分CD", u"課税区分"})
        csv.text(QString::fromUtf16(c));
}

void writeSiireLine(text::CsvWriter& csv, const PurchaseLine& l, const QString& vendorName, const QString& projectName,
                    const QString& accountName)
{
    writeCode(csv, l.vendor, l.vendorText);
    csv.text(vendorName).text(l.month).text(l.text);
    writeCode(csv, l.project, l.projectText);
    csv.text(projectName).number(l.account).text(accountName).number(l.quantity, kCsvDigits);
    csv.text(l.unit).number(l.price, kCsvDigits).number(l.amount, kCsvDigits).number(l.tax, kCsvDigits);
    csv.number(l.taxClass).text(PurchaseNames::taxClass(l.taxClass));
}

bool writePurchaseBook(print::PageDocument& vp, const RangeRequest& request, DataFile* file, const QDateTime& start)
{
    const PurchaseNames names;
    // Opened once there are lines to name.
    std::optional<shell::Lookups> lookups;
    const auto lookup = [&]() -> shell::Lookups& { return lookups ? *lookups : lookups.emplace(); };
    PurchaseLines lines(request.from(), request.end());
    const PurchaseBookReader reader{
        [&](std::deque<PurchaseLine>& batch) { return lines.next(batch); },
        [&](const QVariant& vendor) { return lookup().GetGyosText(vendor, shell::NameKind::Full); },
        [&](const QVariant& project) { return lookup().GetKojiName(project, shell::NameKind::Short); }};
    return drawPurchaseBook(vp, request, file, start, names, reader);
}

bool drawPurchaseBook(print::PageDocument& vp, const RangeRequest& request, DataFile* file, const QDateTime& start,
                      const PurchaseNames& names, const PurchaseBookReader& reader)
{
    vp.setPaper(print::Paper(print::PaperKind::A4, print::Landscape));
    vp.setTableBorder(print::BorderBelow);
    vp.StartDoc();

    // A batch of whole vendors at a time, each line let go once drawn.
    std::deque<PurchaseLine> lines;
    // The next batch once the lines held are drawn: false when none is left.
    const auto refill = [&] {
        while (lines.empty())
            if (!reader.lines(lines))
                return false;
        return true;
    };
    if (!refill())
        return false;
    if (file && file->open())
        file->line([](text::CsvWriter& csv) { writeSiireCaptions(csv); });

    const PageHead head{request.title(kTitle), print::stampText(start), kFormat, kHeader, print::BorderAll};
    int page = 0;
    bool drew = false;
    // A vendor's lines are those of its stored code, a text too.
    const auto sameVendor = [&](int vendor, const QString& text) {
        return !lines.empty() && lines.front().vendor == vendor && lines.front().vendorText == text;
    };
    while (refill()) {
        const int vendor = lines.front().vendor;
        const QString vendorText = lines.front().vendorText;
        if (!request.selects(vendor, vendorText)) {
            while (sameVendor(vendor, vendorText))
                lines.pop_front();
            continue;
        }
        const QString name = reader.vendorName(codeValue(vendor, vendorText));
        const QString heading = QString(10, u' ') + (vendorText.isNull() ? QString::number(vendor) : vendorText) + u':'
                                + name;
        double amount = 0, tax = 0;
        int onPage = 0;
        for (; sameVendor(vendor, vendorText); lines.pop_front()) {
            const PurchaseLine& l = lines.front();
            const QString account = names.account(l.account);
            if (onPage == 0) {
                if (page > 0)
                    vp.NewPage();
                drawPageHead(vp, head, ++page, heading);
                onPage = 1;
            }
            if (file && file->writing())
                file->line([&](text::CsvWriter& csv) {
                    writeSiireLine(csv, l, name, reader.projectName(codeValue(l.project, l.projectText)), account);
                });
            amount += l.amount;
            tax += l.tax;
            vp.setTableBorder(print::BorderAll);
            vp.AddTable(kFormat, kHeader, purchaseRow(l, account), 0, 0, true);
            if (++onPage > kLinesPerPage)
                onPage = 0;
        }
        // A vendor whose amounts cancel out still shows the tax it was billed.
        if (amount != 0 || tax != 0) {
            vp.setTableBorder(print::BorderBox);
            vp.AddTable(kFormat, kHeader,
                        {QString(), QStringLiteral("【計】"), QString(), QString(), QString(), QString(), QString(),
                         amountText(amount), amountText(tax)},
                        0, 0, true);
            vp.setTableBorder(print::BorderAll);
        }
        drew = true;
    }
    return drew;
}

bool printPurchaseBook(ReportRun& run) { return printRangeReport(run, kTitle, &writePurchaseBook); }

const ReportScreenSpec& kjp0300()
{
    static const ReportScreenSpec spec = analysisScreen("KJP0300", {&printPurchaseBook});
    return spec;
}

}  // namespace reports::analysis

TAKUCHO_REPORT_SCREEN(KJP0300, reports::analysis::kjp0300);
