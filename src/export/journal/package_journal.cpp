#include "export/journal/package_journal.h"

#include "platform/text/csv_writer.h"
#include "platform/text/format.h"
#include "shell/codes.h"
#include "shell/database.h"
#include "shell/period.h"

#include <limits>
#include <stdexcept>

namespace exports::journal {

namespace {

const QString kSettingsSql = QStringLiteral("SELECT KCODE1, KCODE2, KCODE3, KAIKEIO FROM CONS_MST");

QString whole(double value) { return text::Format(value, QStringLiteral("#0")); }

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
    rs.Edit();
    rs["KCODE1"] = settings.constructionPayable;
    rs["KCODE2"] = settings.otherPayable;
    rs["KCODE3"] = settings.inputTax;
    rs["KAIKEIO"] = settings.package;
    rs.Update();
    return true;
}

PackageAccounts readPackageAccounts()
{
    PackageAccounts accounts{};
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT ZAIMCD, ZAIMNM, KCode, HCode FROM ZAIM_MST"),
                         db::ReadOnly);
    for (; !rs.Eof(); rs.MoveNext()) {
        const QVariant code = rs.value(u"ZAIMCD");
        const int slot = accountSlot(code);
        if (slot < 0)
            rejectAccount(code, masterPlace());
        const QVariant packageCode = rs.value(u"KCode");
        const QVariant taxClass = rs.value(u"HCode");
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
    return QStringLiteral(
        "SELECT s.ZAIMCD, s.KINGAKU, s.Tax, s.KAZEI, s.NAIYO, g.GYOSCD AS GYOUSYA, g.GYOSNM, k.BUCD, k.KOJINM,"
        " s.KOJICD"
        " FROM SEIK_HYO s JOIN GYOS_MST g ON g.GYOSCD = s.GYOSCD JOIN KOJI_MST k ON k.KOJICD = s.KOJICD"
        " WHERE s.YMD >= ? AND s.YMD < ? AND s.ZAIMCD <> 0"
        " ORDER BY g.GYOSCD, s.rowid");
}

std::vector<PackageLine> readPackageLines(const QDate& month)
{
    std::vector<PackageLine> lines;
    if (!month.isValid())
        return lines;
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, packageSql(), db::ReadOnly, {month, shell::MonthBound(month)});
    for (; !rs.Eof(); rs.MoveNext()) {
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

qint64 writePackageEntries(text::CsvWriter& out, const PackageRun& run, const PackageAccounts& accounts,
                           const PackageLine& line, qint64 voucher)
{
    const PackageSettings& s = run.settings;
    const PackageAccount& account = accounts[size_t(line.account)];
    const int payable = line.workType < shell::codes::OverheadWorkType ? s.constructionPayable : s.otherPayable;
    const bool taxed = line.taxExempt == 0 && line.tax != 0;
    const int rate = taxed || s.package == Kaikeio3 ? run.rate : 0;
    const QString taxCode = !taxed                  ? QStringLiteral("3")
                            : s.package == Kaikeio3 ? QStringLiteral("1")
                                                    : QStringLiteral("0");
    const int year = run.journalDate / 10000, month = run.journalDate / 100 % 100, day = run.journalDate % 100;
    const QString zero = QStringLiteral("0");
    auto number = [](qint64 n) {
        if (n > std::numeric_limits<qint32>::max())
            throw std::runtime_error(QStringLiteral("伝票№が 2147483647 を超えるため、作成できません。\n"
                                                    "開始伝票№を確かめてから、もう一度実行してください。")
                                         .toStdString());
        return QString::number(n);
    };

    if (s.package == Kaikeio3) {
        const QString vendor = line.vendorName.left(5);
        out.text(number(voucher))
            .text(QString::number(year))
            .text(QString::number(month))
            .text(QString::number(day))
            .text(QStringLiteral("1"))
            .text(taxCode)
            .text(whole(qint64(rate)))
            .text(whole(qint64(account.code)))
            .text(zero)
            .text(zero)
            .text(whole(qint64(account.taxClass)))
            .text(whole(qint64(payable)))
            .text(zero)
            .text(zero)
            .text(zero)
            .text(whole(line.amount))
            .text(whole(line.tax))
            .text(whole(line.amount + line.tax))
            .text(zero)
            .text(zero)
            .text(vendor + line.projectName.left(10 - vendor.size()))
            .text(line.text.left(10))
            .text(QString());
        out.endLine();
        return voucher + 1;
    }

    const QString remark = line.text + u' ' + line.projectName;
    if (s.package == KaikeioDX) {
        out.bare(number(voucher))
            .bare(QStringLiteral("1"))
            .text(text::Format(run.journalDate, QStringLiteral("00000000")))
            .bare(whole(qint64(account.code)))
            .bare(zero)
            .bare(zero)
            .bare(whole(qint64(account.taxClass)))
            .bare(zero)
            .bare(taxCode)
            .bare(whole(qint64(rate)))
            .bare(whole(line.amount))
            .bare(whole(line.tax))
            .bare(whole(qint64(payable)))
            .bare(zero)
            .bare(zero)
            .bare(QString())
            .bare(zero)
            .bare(QStringLiteral("3"))
            .bare(zero)
            .bare(whole(line.amount + line.tax))
            .bare(zero)
            .text(remark.left(40));
        out.endLine();
        return voucher + 1;
    }

    // Layout 3: each side is account, an empty place, tax class, rate and
    // five places more; a negative amount swaps the sides.
    struct Side {
        int account, taxClass, rate;
    };
    const QString yyyy = QString::number(year).rightJustified(4, u'0');
    const QString mm = QString::number(month).rightJustified(2, u'0');
    const QString dd = QString::number(day).rightJustified(2, u'0');
    const QString text24 = remark.left(24);
    auto entry = [&](qint64 n, double amount, Side first, Side second) {
        const QString value = whole(amount);
        out.bare(yyyy).bare(mm).bare(dd).bare(number(n)).bare(value);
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
    const bool credit = line.amount < 0;
    if (!credit)
        entry(voucher, line.amount, {account.code, 0, 0}, {payable, 0, 0});
    else
        entry(voucher, -line.amount, {payable, 0, 0}, {account.code, account.taxClass, 0});
    ++voucher;
    if (line.tax != 0) {
        if (!credit)
            entry(voucher, line.tax, {s.inputTax, account.taxClass, rate}, {payable, 0, 0});
        else
            entry(voucher, -line.tax, {payable, 0, 0}, {s.inputTax, account.taxClass, rate});
        ++voucher;
    }
    return voucher;
}

}  // namespace exports::journal
