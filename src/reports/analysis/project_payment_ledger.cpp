// The per-project payment ledger: one query over the range, its lines put
// in the ledger's order, the project and month breaks as they pass, the
// rows through the ledger document (its month subtotals are rows like the
// lines), KMEISAI.CSV line by line beside it.
#include "reports/analysis/project_payment_ledger.h"

#include "platform/db/batches.h"
#include "platform/db/db.h"
#include "platform/print/page_document.h"
#include "platform/text/csv_writer.h"
#include "platform/text/format.h"
#include "reports/analysis/analysis_screens.h"
#include "reports/document/ledger_document.h"
#include "reports/document/report_values.h"
#include "shell/database.h"
#include "shell/menu.h"
#include "shell/period.h"

#include <cmath>
#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace reports::analysis {

namespace {

const QString kTitle = QStringLiteral("工事別支払明細台帳");
const QString kFormat = QStringLiteral(
    "^+1008|>+720|<+1872|<+2880|>+1152|>+1152|>+1152|>+1152|>+1152|>+1152|>+1296|>+1152|>+1440;");

// The major accounts with a column, in column order.
constexpr std::array<int, 6> kColumns{1, 2, 3, 5, 6, 7};

double valueOf(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

QString yen(double v)
{
    static const text::Pattern pattern(u"#,##0");
    return pattern(v);
}

// Sums by major account (slots 1 to 7), of the amounts (10), of the tax
// (11) and of both (12).
struct Totals {
    std::array<double, 13> slot{};
    void add(int major, double amount, double tax)
    {
        slot[size_t(major)] += amount;
        slot[10] += amount;
        slot[11] += tax;
        slot[12] += tax + amount;
    }
};

QStringList totalsRow(const QString& label, const Totals& t)
{
    QStringList cells{QString(), QString(), label, QString()};
    for (const int c : kColumns)
        cells << yen(t.slot[size_t(c)]);
    return cells << yen(t.slot[10]) << yen(t.slot[11]) << yen(t.slot[12]);
}

// The pay day after the slip month: "末" for the month's end (stored 0).
QString payDayText(const QVariant& payDay)
{
    if (payDay.isNull())
        return QString();
    static const text::Pattern day(u"00");
    return payDay.toInt() == 99 ? QStringLiteral("末") : day(payDay.toInt());
}

QStringList lineRow(const PaymentLedgerLine& l)
{
    static const text::Pattern month(u"yy/mm");
    QStringList cells{month(l.ymd) + u'/' + payDayText(l.payDay),
                      l.vendorText.isNull() ? QString::number(l.vendor) : l.vendorText, l.vendorName, l.text};
    for (const int c : kColumns)
        cells << (c == l.major ? yen(l.amount) : QString());
    return cells << yen(l.amount) << yen(l.tax) << yen(l.amount + l.tax);
}

void writeCsvLine(text::CsvWriter& csv, const PaymentLedgerLine& l)
{
    writeCode(csv, l.project, l.projectText);
    csv.text(l.storedProjectName);
    static const text::Pattern month(u"yyyy/mm");
    csv.text(month(l.ymd) + u'/' + payDayText(l.payDay));
    writeCode(csv, l.vendor, l.vendorText);
    csv.text(l.storedVendorName).text(l.text);
    for (const int c : kColumns)
        csv.number(c == l.major ? l.amount : 0.0, kCsvDigits);
    const double total = l.amount + l.tax;
    // The last field stands between blanks, the sign taking the first.
    const QString t = text::numberText(total, kCsvDigits);
    csv.number(l.amount, kCsvDigits).number(l.tax, kCsvDigits).bare((total < 0 ? t : u' ' + t) + u' ');
}

// The program's reader of the query: the lines of a batch of projects
// read and let go of the file (db::CodeBatches), then handed out in the
// ledger's order, each let go as it is handed out, before the next batch.
class RecordsetRows final : public PaymentLedgerRows {
public:
    explicit RecordsetRows(const RangeRequest& request)
        : batches_(rangeBatches(projectLedgerCodes(), &projectLedgerSql, request.from(), request.end()))
    {}
    bool next(PaymentLedgerLine& l, bool forFile) override
    {
        while (lines_.empty())
            if (!readBatch(forFile))
                return false;
        // Moved out whole, so that what l held goes with the line.
        l = PaymentLedgerLine(std::move(lines_.front().line));
        header_ = lines_.front().header;
        lines_.pop_front();
        return true;
    }
    QString headerLine() override
    {
        const Header& h = headers_[header_];
        return projectHeaderLine(h.code, h.name, h.contract, h.contractTax, h.completed, h.workType, h.start, h.end);
    }

private:
    // The project's fields of a line: the same for every line of one
    // project code, which joins the project and its work type (a REAL
    // column holds each number in one form).
    struct Header {
        QVariant code, name, contract, contractTax, completed, workType, start, end;
    };
    struct Read {
        PaymentLedgerLine line;
        quint32 header;  // into headers_
    };
    struct SameCode {
        bool operator()(const db::StoredValue& a, const db::StoredValue& b) const
        {
            return db::compareStored(a, b) < 0;
        }
    };

    // The next batch's lines in their order; false when none is left.
    bool readBatch(bool forFile)
    {
        db::Recordset rs;
        if (!batches_.next(rs))
            return false;
        // A batch holds whole projects: their headers are not needed again.
        headers_.clear();
        const int project = rs.FieldIndex(u"KOJICD"), ymd = rs.FieldIndex(u"YMD"), payDay = rs.FieldIndex(u"PAYDAY"),
                  vendor = rs.FieldIndex(u"GYOSCD"), storedPayDay = rs.FieldIndex(u"HARAIBI"),
                  lineNo = rs.FieldIndex(u"GYONO"), rowid = rs.FieldIndex(u"rowid");
        db::StoredOrder<6> order;
        std::map<db::StoredValue, quint32, SameCode> headerOfCode;
        for (; !rs.Eof(); rs.MoveNext()) {
            PaymentLedgerLine l;
            l.project = codeOf(rs.value(project), &l.projectText);
            // A date column by its type: another tool may have stored a time of day.
            l.ymd = storedDay(rs.value(ymd));
            l.payDay = rs.value(payDay);
            l.vendor = int(codeOf(rs.value(vendor), &l.vendorText));
            l.vendorName = db::NzText(rs.value(u"GYOSNM"));
            l.text = db::NzText(rs.value(u"NAIYO"));
            l.major = int(valueOf(rs.value(u"DAICD")));
            l.amount = valueOf(rs.value(u"AMOUNT"));
            l.tax = valueOf(rs.value(u"TAX"));
            if (forFile) {
                l.storedProjectName = rs.value(u"KOJINM").toString();
                l.storedVendorName = rs.value(u"GYOSNM").toString();
            }
            db::StoredValue code = rs.stored(project);
            auto [header, added] = headerOfCode.try_emplace(code, quint32(headers_.size()));
            if (added)
                headers_.push_back({rs.value(project), rs.value(u"KOJINM"), rs.value(u"CONTRACT"),
                                    rs.value(u"CONTRACTTAX"), storedDay(rs.value(u"KANSEIYM")), rs.value(u"BUNM"),
                                    storedDay(rs.value(u"Startym")), storedDay(rs.value(u"Endym"))});
            // The statement's keys: ifnull(S.KOJICD, 0), S.YMD (as read), the pay day
            // with the month's end as 99 (PAYDAY), S.GYOSCD, S.HARAIBI, S.GYONO.
            order.add({code.isNull() ? db::StoredValue::integer(0) : std::move(code), storedDateKey(rs.stored(ymd)),
                       rs.stored(payDay), rs.stored(vendor), rs.stored(storedPayDay), rs.stored(lineNo)},
                      rs.stored(rowid).integerValue());
            lines_.push_back({std::move(l), header->second});
        }
        order.arrange(lines_);
        return true;
    }

    db::CodeBatches batches_;
    std::deque<Read> lines_;
    std::vector<Header> headers_;
    quint32 header_ = 0;  // of the line last handed out
};

}  // namespace

const db::CodeIndex& projectLedgerCodes()
{
    static const db::CodeIndex codes{QStringLiteral("S.KOJICD"), QStringLiteral("KOJICD"), QStringLiteral("SEIK_HYO"),
                                     QStringLiteral("KOJICD")};
    return codes;
}

QString projectLedgerSql(const QString& batch)
{
    // A batch of projects in the order of their codes, each project's
    // months of the range searched in the index that leads with the code
    // and then the date; the reader puts each batch's lines in their
    // order, at a fraction of what the engine's sorter takes. PAYDAY is the pay day of that order: a
    // month-end pay day (0) comes after every real day. A date stored with
    // blanks before it is a part of its own, merged in the code's order.
    const QString part = QStringLiteral(
        "SELECT S.KOJICD, K.KOJINM, K.KINGAKU AS CONTRACT, K.Tax AS CONTRACTTAX, K.KANSEIYM, B.BUNM, K.Startym,"
        " K.Endym, S.YMD, CASE WHEN S.HARAIBI = 0 THEN 99 ELSE S.HARAIBI END AS PAYDAY, S.GYOSCD, G.GYOSNM,"
        " S.NAIYO, Z.DAICD, S.KINGAKU AS AMOUNT, S.Tax AS TAX, S.HARAIBI, S.GYONO, S.rowid"
        " FROM SEIK_HYO S LEFT JOIN GYOS_MST G ON S.GYOSCD = G.GYOSCD LEFT JOIN KOJI_MST K ON S.KOJICD = K.KOJICD"
        " LEFT JOIN BUME_MST B ON K.BUCD = B.BUCD LEFT JOIN ZAIM_MST Z ON S.ZAIMCD = Z.ZAIMCD"
        " WHERE (Z.DAICD BETWEEN 1 AND 3 OR Z.DAICD BETWEEN 5 AND 7) AND %1 AND %2");
    return part.arg(shell::DateRangeSql(u"S.YMD", u"?1", u"?2"), batch) + QStringLiteral(" UNION ALL ")
           + part.arg(shell::BlankLedDateSql(u"S.YMD", u"?1", u"?2"), batch) + QStringLiteral(" ORDER BY S.KOJICD");
}

MajorAccountNames readMajorAccountNames()
{
    MajorAccountNames names;
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT DAICD, DAINM FROM ZDAI_MST"), db::ReadOnly);
    for (; !rs.Eof(); rs.MoveNext()) {
        if (rs.value(u"DAICD").isNull())
            continue;
        const double code = rs.value(u"DAICD").toDouble();
        if (code >= 0 && code <= 9 && code == std::floor(code))
            names[size_t(code)] = rs.value(u"DAINM").toString();
    }
    return names;
}

QString projectHeaderLine(const QVariant& code, const QVariant& name, const QVariant& contract,
                          const QVariant& contractTax, const QVariant& completed, const QVariant& workType,
                          const QVariant& start, const QVariant& end)
{
    return QStringLiteral("    工事:") + text::Format(code, QStringLiteral("########.00")).leftJustified(11, u' ', true)
           + QStringLiteral("  工事名:") + name.toString() + QStringLiteral("  契約金:")
           + text::Format(contract, QStringLiteral("#,##0")) + QStringLiteral("  消費税:")
           + text::Format(contractTax, QStringLiteral("#,##0")) + QStringLiteral("          着工:")
           + text::Format(start, QStringLiteral("yyyy/mm/dd")) + QStringLiteral("  完工:")
           + text::Format(end, QStringLiteral("yyyy/mm/dd")) + QStringLiteral("    完成月:")
           + text::Format(completed, QStringLiteral("yyyy/mm")) + QStringLiteral("    工種:") + workType.toString();
}

bool writeProjectLedger(print::PageDocument& vp, const RangeRequest& request, DataFile* file, const QDateTime& start)
{
    std::optional<RecordsetRows> rows;
    return drawProjectLedger(vp, request, file, start, readMajorAccountNames(),
                             [&]() -> PaymentLedgerRows& { return rows.emplace(request); });
}

bool drawProjectLedger(print::PageDocument& vp, const RangeRequest& request, DataFile* file, const QDateTime& start,
                       const MajorAccountNames& names, const std::function<PaymentLedgerRows&()>& open)
{
    QStringList heads{QStringLiteral("年月日"), QStringLiteral("No"), QStringLiteral("支払先"),
                      QStringLiteral("支払内容（備考）")};
    for (const int c : kColumns)
        heads << names[size_t(c)];
    heads << QStringLiteral("合計") << QStringLiteral("消費税") << QStringLiteral("総合計");
    LedgerDocument doc(vp, request.title(kTitle), kFormat, ledgerHead(heads), start);
    doc.setRules({.groupRowsOpenPages = true, .totalsBorder = print::BorderAll});
    doc.begin();
    PaymentLedgerRows& rows = open();
    PaymentLedgerLine l;
    bool more = rows.next(l, file != nullptr);
    if (!more)
        return false;
    if (file && file->open())
        file->line([&](text::CsvWriter& csv) {
            for (const QString& c :
                 {QStringLiteral("工事CD"), QStringLiteral("工事名"), QStringLiteral("年月日"), QStringLiteral("No"),
                  QStringLiteral("支払先"), QStringLiteral("支払内容（備考）")})
                csv.text(c);
            for (const int c : kColumns)
                csv.text(names[size_t(c)]);
            csv.text(QStringLiteral("合計")).text(QStringLiteral("消費税")).text(QStringLiteral("総合計"));
        });
    bool drew = false;
    while (more) {
        const double project = l.project;
        const QString projectText = l.projectText;
        // A project's lines are those of its stored code, a text too.
        const auto sameProject = [&] { return l.project == project && l.projectText == projectText; };
        if (!request.selects(project, projectText)) {
            while (more && sameProject())
                more = rows.next(l, file != nullptr);
            continue;
        }
        doc.setHeading(rows.headerLine());
        doc.breakPage();
        Totals projectTotals, monthTotals;
        // Months are told apart by year and month; the label names the month.
        QString month;
        auto monthRow = [&] {
            return totalsRow(QStringLiteral("*  ") + QString::number(month.mid(5, 2).toInt())
                                 + QStringLiteral("月小計  *"),
                             monthTotals);
        };
        for (; more && sameProject(); more = rows.next(l, file != nullptr)) {
            const QString m = monthText(l.ymd);
            if (m != month) {
                if (!month.isNull())
                    doc.groupRow(monthRow());
                month = m;
                monthTotals = {};
            }
            if (file)
                file->line([&](text::CsvWriter& csv) { writeCsvLine(csv, l); });
            projectTotals.add(l.major, l.amount, l.tax);
            monthTotals.add(l.major, l.amount, l.tax);
            doc.detailRow(lineRow(l));
        }
        doc.closingRow(monthRow());
        doc.closingRow(totalsRow(QStringLiteral("*** 合  計 ***"), projectTotals));
        drew = true;
    }
    doc.end();
    return drew;
}

bool printProjectPaymentLedger(ReportRun& run) { return printRangeReport(run, kTitle, &writeProjectLedger); }

const ReportScreenSpec& kjp0310()
{
    static const ReportScreenSpec spec = analysisScreen("KJP0310", {&printProjectPaymentLedger});
    return spec;
}

}  // namespace reports::analysis

TAKUCHO_REPORT_SCREEN(KJP0310, reports::analysis::kjp0310);
