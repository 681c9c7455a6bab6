/*
 * Turns a month's invoice lines into journal entries for an accounting package. The settings pick
 * the layout and the payable accounts, and the account table maps each line's account to the
 * package's code and tax class. The caller reads both, then the lines, and passes each line to
 * writePackageEntries, which works out the values the layouts share and hands them to one of three
 * writers. The voucher number runs through these calls: each returns the next free one, which must
 * go into the following call.
 */
#include "export/journal/package_journal.h"

#include "export/journal/held_read.h"
#include "platform/text/bytetext.h"
#include "platform/text/csv_writer.h"
#include "platform/text/format.h"
#include "shell/codes.h"
#include "shell/database.h"
#include "shell/period.h"

#include <limits>
#include <stdexcept>

namespace exports::journal {

namespace {

// Shared by read and save, so both work on the same first row; the columns read are the ones
// written back.
const QString kSettingsSql = QStringLiteral("SELECT KCODE1, KCODE2, KCODE3, KAIKEIO FROM CONS_MST");

QString whole(double value) { return text::Format(value, QStringLiteral("#0")); }

// An int converts equally well to double and to qint64, so a bare whole(int) is ambiguous and
// would not compile; hence the casts at the calls.
QString whole(qint64 value) { return QString::number(value); }

}  // namespace

PackageSettings readPackageSettings()
{
    PackageSettings s;
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, kSettingsSql, db::ReadOnly);
    if (rs.Eof())
        return s;
    s.constructionPayable = rs.value(u"KCODE1").toInt();
    s.otherPayable = rs.value(u"KCODE2").toInt();
    s.inputTax = rs.value(u"KCODE3").toInt();
    const int package = rs.value(u"KAIKEIO").toInt();
    // Both 0 and 4 become 1, so the layout choice later meets only 1 to 3.
    s.package = package >= Kaikeio3 && package <= EpsonZaimu ? package : Kaikeio3;
    return s;
}

bool savePackageSettings(const PackageSettings& settings)
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, kSettingsSql, db::Dynaset);
    if (rs.Eof())
        return false;
    // The fields are assigned between Edit and Update, which stores them together. The package
    // number is stored as given; its range is checked on reading.
    rs.Edit();
    rs["KCODE1"] = settings.constructionPayable;
    rs["KCODE2"] = settings.otherPayable;
    rs["KCODE3"] = settings.inputTax;
    rs["KAIKEIO"] = settings.package;
    rs.Update();
    return true;
}

// The result is indexed by account number, and an account without a master row keeps code 0 and
// tax class 0. One incomplete account stops the read, even if no line of the month uses it.
PackageAccounts readPackageAccounts()
{
    PackageAccounts accounts{};
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT ZAIMCD, ZAIMNM, KCode, HCode FROM ZAIM_MST"),
                         db::ReadOnly);
    for (; !rs.Eof(); rs.MoveNext()) {
        const QVariant code = rs.value(u"ZAIMCD");
        // A negative slot must never reach the array index below, so the rejection has to throw.
        const int slot = accountSlot(code);
        if (slot < 0)
            rejectAccount(code, masterPlace());
        const QVariant packageCode = rs.value(u"KCode");
        const QVariant taxClass = rs.value(u"HCode");
        // Tested before toInt, which would turn a Null into a 0 that looks like a real code. If
        // both are empty, the message names KCode's field first.
        if (packageCode.isNull() || taxClass.isNull())
            throw std::runtime_error(QStringLiteral("財務科目 %1「%2」の%3が入力されていません。\n"
                                                    "財務科目マスターで入力してから、もう一度実行してください。")
                                         .arg(text::Format(slot, QStringLiteral("00")), db::NzText(rs[u"ZAIMNM"]),
                                              packageCode.isNull() ? QStringLiteral("会計王科目")
                                                                   : QStringLiteral("会計王税区分"))
                                         .toStdString());
        accounts[size_t(slot)] = {packageCode.toInt(), taxClass.toInt()};
    }
    return accounts;
}

QString packageSql()
{
    // The inner joins drop lines whose vendor or project is not on file, and the test against 0
    // drops a Null account too, as a comparison with Null is not true. Sorting by rowid within a
    // vendor keeps voucher numbers the same from run to run on unchanged data.
    return QStringLiteral(
               "SELECT s.ZAIMCD, s.KINGAKU, s.Tax, s.KAZEI, s.NAIYO, g.GYOSCD AS GYOUSYA, g.GYOSNM, k.BUCD, k.KOJINM,"
               " s.KOJICD"
               " FROM %1 JOIN SEIK_HYO s JOIN GYOS_MST g ON g.GYOSCD = s.GYOSCD JOIN KOJI_MST k ON k.KOJICD = s.KOJICD"
               " WHERE %2 AND s.ZAIMCD <> 0"
               " ORDER BY g.GYOSCD, s.rowid")
        .arg(shell::DatePartsSql(u"m"), shell::InDatePartSql(u"s.YMD", u"m", u"?1", u"?2"));
}

// An invalid month gives no lines and does not touch the database.
std::vector<PackageLine> readPackageLines(const QDate& month)
{
    std::vector<PackageLine> lines;
    if (!month.isValid())
        return lines;
    HeldStatement held{packageSql(), {month, shell::MonthBound(month)}, {}};
    holdOneMoment({&held, 1}, nullptr);
    for (db::Recordset& rs = held.rows; !rs.Eof(); rs.MoveNext()) {
        PackageLine l;
        const QVariant account = rs.value(u"ZAIMCD");
        l.account = accountSlot(account);
        if (l.account < 0)
            rejectAccount(account, linePlace(rs.value(u"KOJICD"), rs.value(u"GYOUSYA")));
        l.amount = rs.value(u"KINGAKU").toDouble();
        l.tax = rs.value(u"Tax").toDouble();
        l.taxExempt = rs.value(u"KAZEI").toInt();
        l.text = db::NzText(rs[u"NAIYO"]);
        l.vendorName = db::NzText(rs[u"GYOSNM"]);
        l.workType = rs.value(u"BUCD").toInt();
        l.projectName = db::NzText(rs[u"KOJINM"]);
        lines.push_back(std::move(l));
    }
    return lines;
}

namespace {

// What each layout writes of one line beside the line itself: the accounts
// it is booked to, its tax code and rate, and the journal date.
struct Entry {
    // A reference, so an Entry must not outlive its line; it is built and used within one
    // writePackageEntries call.
    const PackageLine& line;
    PackageAccount account;
    int payable;   // 工事未払金 for a work type below the overheads, else 未払金
    int inputTax;  // 仮払消費税, layout 3
    int rate;
    QString taxCode;
    int date;  // yyyymmdd
    int year, month, day;
};

// 2147483647 is still written and 2147483648 throws. Counting in qint64 lets the number step past
// the limit without overflow, so the error comes only when such a number is to be written.
QString voucherNumber(qint64 n)
{
    if (n > std::numeric_limits<qint32>::max())
        throw std::runtime_error(QStringLiteral("伝票№が 2147483647 を超えるため、作成できません。\n"
                                                "開始伝票№を確かめてから、もう一度実行してください。")
                                     .toStdString());
    return QString::number(n);
}

// Layout 1, 会計王3: one record line, every value a text.
qint64 writeKaikeio3(text::CsvWriter& out, const Entry& e, qint64 voucher)
{
    const QString zero = QStringLiteral("0");
    // Each text one line before it is cut: a break would end the record.
    const QString vendor = text::oneLine(e.line.vendorName).left(5);
    // The order of the 23 values is the record itself, and the zeros and the empty text hold
    // places. Vendor and project share ten characters: a vendor cut to 5 leaves 5 for the project,
    // one of 3 leaves 7. A negative amount keeps its sign here.
    out.text(voucherNumber(voucher))
        .text(QString::number(e.year))
        .text(QString::number(e.month))
        .text(QString::number(e.day))
        .text(QStringLiteral("1"))
        .text(e.taxCode)
        .text(whole(qint64(e.rate)))
        .text(whole(qint64(e.account.code)))
        .text(zero)
        .text(zero)
        .text(whole(qint64(e.account.taxClass)))
        .text(whole(qint64(e.payable)))
        .text(zero)
        .text(zero)
        .text(zero)
        .text(whole(e.line.amount))
        .text(whole(e.line.tax))
        .text(whole(e.line.amount + e.line.tax))
        .text(zero)
        .text(zero)
        .text(vendor + text::oneLine(e.line.projectName).left(10 - vendor.size()))
        .text(text::oneLine(e.line.text).left(10))
        .text(QString());
    out.endLine();
    return voucher + 1;
}

// One line, to be cut to its field.
QString remarkOf(const PackageLine& line) { return text::oneLine(line.text + u' ' + line.projectName); }

// Layout 2, 会計王DX: bare values, the date and the remark quoted.
qint64 writeKaikeioDX(text::CsvWriter& out, const Entry& e, qint64 voucher)
{
    const QString zero = QStringLiteral("0");
    // As in layout 1, position gives each of the 22 values its meaning. The project stands last in
    // the remark, so the cut to 40 characters takes from it first.
    out.bare(voucherNumber(voucher))
        .bare(QStringLiteral("1"))
        .text(text::Format(e.date, QStringLiteral("00000000")))
        .bare(whole(qint64(e.account.code)))
        .bare(zero)
        .bare(zero)
        .bare(whole(qint64(e.account.taxClass)))
        .bare(zero)
        .bare(e.taxCode)
        .bare(whole(qint64(e.rate)))
        .bare(whole(e.line.amount))
        .bare(whole(e.line.tax))
        .bare(whole(qint64(e.payable)))
        .bare(zero)
        .bare(zero)
        .bare(QString())
        .bare(zero)
        .bare(QStringLiteral("3"))
        .bare(zero)
        .bare(whole(e.line.amount + e.line.tax))
        .bare(zero)
        .text(remarkOf(e.line).left(40));
    out.endLine();
    return voucher + 1;
}

// Layout 3, EPSON/財務応援: the amount and then the tax as entries of their
// own. Each side is account, an empty place, tax class, rate and five places
// more; a negative amount swaps the sides.
qint64 writeEpsonZaimu(text::CsvWriter& out, const Entry& e, qint64 voucher)
{
    struct Side {
        int account, taxClass, rate;
    };
    const QString zero = QStringLiteral("0");
    const QString yyyy = QString::number(e.year).rightJustified(4, u'0');
    const QString mm = QString::number(e.month).rightJustified(2, u'0');
    const QString dd = QString::number(e.day).rightJustified(2, u'0');
    const QString text24 = remarkOf(e.line).left(24);
    // Writes one record: date, number and value, then both sides, then the value again with the
    // remark.
    auto entry = [&](qint64 n, double amount, Side first, Side second) {
        const QString value = whole(amount);
        out.bare(yyyy).bare(mm).bare(dd).bare(voucherNumber(n)).bare(value);
        for (const Side& side : {first, second})
            out.bare(whole(qint64(side.account)))
                .bare(QString())
                .bare(whole(qint64(side.taxClass)))
                .bare(whole(qint64(side.rate)))
                .bare(zero)
                .bare(zero)
                .bare(QString())
                .bare(zero)
                .bare(QString());
        out.bare(value).text(text24).bare(zero).bare(zero).bare(zero).bare(zero);
        out.endLine();
    };
    const PackageLine& line = e.line;
    // The sign of the amount sets the sides for the tax entry as well. An amount of -1000 with tax
    // -100 is written as 1000 and 100, with the payable account first both times.
    const bool credit = line.amount < 0;
    if (!credit)
        entry(voucher, line.amount, {e.account.code, 0, 0}, {e.payable, 0, 0});
    else
        entry(voucher, -line.amount, {e.payable, 0, 0}, {e.account.code, e.account.taxClass, 0});
    ++voucher;
    // The tax entry uses a number of its own: starting at 12, a line with tax takes 12 and 13 and
    // returns 14, one without returns 13.
    if (line.tax != 0) {
        if (!credit)
            entry(voucher, line.tax, {e.inputTax, e.account.taxClass, e.rate}, {e.payable, 0, 0});
        else
            entry(voucher, -line.tax, {e.payable, 0, 0}, {e.inputTax, e.account.taxClass, e.rate});
        ++voucher;
    }
    return voucher;
}

}  // namespace

qint64 writePackageEntries(text::CsvWriter& out, const PackageRun& run, const PackageAccounts& accounts,
                           const PackageLine& line, qint64 voucher)
{
    const PackageSettings& s = run.settings;
    const bool taxed = line.taxExempt == 0 && line.tax != 0;
    // line.account must be a valid slot, which readPackageLines has checked. Layout 1 carries the
    // run's rate even on an untaxed line, where the others get 0. An untaxed line has tax code 3;
    // a taxed one has 1 in layout 1 and 0 in layout 2, while layout 3 writes no tax code.
    const Entry e{
        .line = line,
        .account = accounts[size_t(line.account)],
        .payable = line.workType < shell::codes::OverheadWorkType ? s.constructionPayable : s.otherPayable,
        .inputTax = s.inputTax,
        .rate = taxed || s.package == Kaikeio3 ? run.rate : 0,
        .taxCode = !taxed                  ? QStringLiteral("3")
                   : s.package == Kaikeio3 ? QStringLiteral("1")
                                           : QStringLiteral("0"),
        .date = run.journalDate,
        .year = run.journalDate / 10000,
        .month = run.journalDate / 100 % 100,
        .day = run.journalDate % 100,
    };
    switch (s.package) {
    case Kaikeio3: return writeKaikeio3(out, e, voucher);
    case KaikeioDX: return writeKaikeioDX(out, e, voucher);
    default: return writeEpsonZaimu(out, e, voucher);
    }
}

}  // namespace exports::journal
