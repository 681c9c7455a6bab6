// The payment breakdown through the shared database procedures.
#include "entry/slips/payment_breakdown_store.h"

#include "entry/entry_values.h"
#include "entry/line_check.h"
#include "shell/codes.h"
#include "shell/database.h"

#include <cmath>
#include <set>
#include <utility>

namespace entry::slips {

namespace {

using db::intOf;
using db::numberOf;

// HARAIBI keyed in SQL: the month end under either spelling.
#define PAYDAY_KEY(col) "CASE " col " WHEN 0 THEN 99 ELSE " col " END"

}  // namespace

namespace {

// The headers of the keys, each key once, in key order.
shell::RowsPrint headersPrint(db::Database& database, const QDate& month, std::set<std::pair<int, int>> keys)
{
    const QString select = QStringLiteral("SELECT * FROM SIHA_HYO") + SlipWhere();
    shell::RowsPrint print;
    for (const auto& [vendor, pay] : keys)
        print.addRows(database, select, SlipParams({month, vendor, pay}));
    return print;
}

}  // namespace

shell::StoredSet StoredPayments(const QDate& month, const std::vector<PayKey>& loaded,
                                const std::vector<PaymentRow>& rows)
{
    std::set<std::pair<int, int>> keys;
    for (const PayKey& k : loaded)
        keys.insert({k.vendor, shell::codes::PayDayKey(k.payDay)});
    for (const PaymentRow& r : rows)
        if (IsSavedRow(r))
            keys.insert({r.vendor, shell::codes::PayDayKey(r.payDay)});
    db::Database database = shell::OpenDatabase();
    return {headersPrint(database, month, std::move(keys)),
            QStringLiteral("%1 の支払内訳").arg(monthOf(month).first.toString(QStringLiteral("yyyy/MM")))};
}

LoadedPayments LoadPayments(const QDate& month)
{
    const MonthRange m = monthOf(month);
    LoadedPayments out;
    db::Database database = shell::OpenDatabase();
    const db::ReadSnapshot snapshot(database);
    db::Recordset rs;
    // The month's lines summed once per vendor and pay day, joined to the
    // headers: one grouped query, not a sum per row.
    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT h.GYOSCD, " PAYDAY_KEY(
                             "h.HARAIBI") " AS PD, g.GYOSNM, s.SKIN, s.STAX,"
                                          " h.TEGATA, h.KESSAIBI, h.ANZEN, h.KAIHI2, h.TATEKAE, h.HOUHOU"
                                          " FROM SIHA_HYO h"
                                          " LEFT JOIN GYOS_MST g ON g.GYOSCD = h.GYOSCD"
                                          " LEFT JOIN (SELECT GYOSCD, " PAYDAY_KEY(
                                              "HARAIBI") " AS PD,"
                                                         "   sum(KINGAKU) AS SKIN, sum(Tax) AS STAX FROM SEIK_HYO"
                                                         "   WHERE YMD >= ? AND YMD < ? GROUP BY GYOSCD, PD) s"
                                                         "   ON s.GYOSCD = h.GYOSCD AND s.PD = " PAYDAY_KEY(
                                                             "h.HARAIBI") ""
                                                                          " WHERE h.YMD >= ? AND h.YMD < ?"
                                                                          " ORDER BY h.GYOSCD, PD"),
                         db::ReadOnly, {m.first, m.end, m.first, m.end});
    for (; !rs.Eof(); rs.MoveNext()) {
        PaymentRow r;
        r.row = int(out.rows.size());
        r.vendor = intOf(rs.value(u"GYOSCD"));
        r.payDay = intOf(rs.value(u"PD"));
        r.vendorName = db::NzText(rs.value(u"GYOSNM"));
        r.invoiced = numberOf(rs.value(u"SKIN")) + numberOf(rs.value(u"STAX"));
        r.tegata = numberOf(rs.value(u"TEGATA"));
        const QDate settlement = rs.value(u"KESSAIBI").toDate();
        r.settlementText = settlement.isValid() ? settlement.toString(QStringLiteral("yyyy/MM/dd")) : QString();
        r.anzen = numberOf(rs.value(u"ANZEN"));
        r.kaihi2 = numberOf(rs.value(u"KAIHI2"));
        r.tatekae = numberOf(rs.value(u"TATEKAE"));
        const int method = intOf(rs.value(u"HOUHOU"));
        r.method = method == shell::codes::PayTransfer ? shell::codes::PayTransfer : shell::codes::PayCollected;
        // Two stored spellings of one key (0 and 99) show as one row.
        const PayKey key{r.vendor, r.payDay};
        if (!out.keys.empty() && out.keys.back() == key)
            continue;
        out.keys.push_back(key);
        out.rows.push_back(std::move(r));
    }
    rs.Close();
    std::set<std::pair<int, int>> keys;
    for (const PayKey& k : out.keys)
        keys.insert({k.vendor, k.payDay});
    out.print = headersPrint(database, month, std::move(keys));
    return out;
}

double VendorPayTotal(const QDate& month, int vendor, int payDay)
{
    const MonthRange m = monthOf(month);
    const int pay = shell::codes::PayDayKey(payDay);
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT sum(KINGAKU) AS SKIN, sum(Tax) AS STAX FROM SEIK_HYO"
                                        " WHERE YMD >= ? AND YMD < ? AND GYOSCD = ? AND HARAIBI IN (?, ?)"),
                         db::ReadOnly, {m.first, m.end, vendor, pay, OtherPayDaySpelling(pay)});
    return rs.Eof() ? 0.0 : numberOf(rs.value(u"SKIN")) + numberOf(rs.value(u"STAX"));
}

bool IsPayDay(double value)
{
    return value == std::floor(value) && value >= 0 && (value <= 31 || value == shell::codes::MonthEndPayDay);
}

void ResolvePayDays(std::vector<PaymentRow>& rows)
{
    for (PaymentRow& r : rows) {
        if (!IsSavedRow(r) || r.payDay >= 0)
            continue;
        if (const std::optional<Vendor> v = ReadVendor(r.vendor))
            r.payDay = v->payDay;
    }
}

std::optional<CellFault> CheckPayments(std::vector<PaymentRow>& rows)
{
    ResolvePayDays(rows);
    db::Database database = shell::OpenDatabase();
    LineCheck check(database);
    std::set<std::pair<int, int>> seen;
    for (const PaymentRow& r : rows) {
        if (!IsSavedRow(r))
            continue;
        const QString vendorTitle = QStringLiteral("業者№");
        const QString methodTitle = QStringLiteral("支払方法");
        check.line(r.row)
            .onFile(shell::master::Gyos, r.vendor, kPaymentFaults["GYOSCD"], vendorTitle)
            .refuseIf(r.payDay < 0, kPaymentFaults["GYOSCD"], "MSG0060", vendorTitle)
            .refuseIf(!IsPayDay(r.payDay), kPaymentFaults["HARAIBI"], "MSG0110", QStringLiteral("支払日"))
            .refuseIf(!r.settlementText.trimmed().isEmpty() && !ParseDateText(r.settlementText).isValid(),
                      kPaymentFaults["KESSAIBI"], "MSG0105")
            // An empty 支払 is looked up as 0: not on file, unless SKUB_MST holds 0.
            .onFile(shell::master::Skub, r.method, kPaymentFaults["HOUHOU"], methodTitle)
            .refuseIf(r.method != shell::codes::PayCollected && r.method != shell::codes::PayTransfer,
                      kPaymentFaults["HOUHOU"], "MSG0110", methodTitle);
        const std::pair<const char*, double> amounts[] = {{kPaymentFaults["TEGATA"], r.tegata},
                                                          {kPaymentFaults["ANZEN"], r.anzen},
                                                          {kPaymentFaults["KAIHI2"], r.kaihi2},
                                                          {kPaymentFaults["TATEKAE"], r.tatekae}};
        for (const auto& [field, value] : amounts)
            check.refuseIf(!FitsYen(value), field, "MSG0030", QStringLiteral("金額"));
        if (check.fault())
            return check.fault();
        if (!seen.insert({r.vendor, shell::codes::PayDayKey(r.payDay)}).second)
            return FieldFault(r.row, kPaymentFaults["GYOSCD"], "MSG0130", QStringLiteral("業者№と支払日"));
    }
    return std::nullopt;
}

void SavePayments(const QDate& month, const std::vector<PayKey>& loaded, const std::vector<PaymentRow>& rows)
{
    shell::ScopedTransaction tx;
    for (const PayKey& k : loaded)
        DeleteHeader({month, k.vendor, k.payDay});
    for (const PaymentRow& r : rows) {
        if (!IsSavedRow(r))
            continue;
        PaymentHeader h;
        h.tegata = r.tegata;
        h.anzen = r.anzen;
        h.tatekae = r.tatekae;
        h.kaihi2 = r.kaihi2;
        h.settlement = ParseDateText(r.settlementText);
        h.method = r.method;
        PutHeader({month, r.vendor, r.payDay}, h);
    }
    tx.Commit();
}

}  // namespace entry::slips
