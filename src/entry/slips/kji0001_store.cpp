// The slip by vendor through the shared database procedures.
#include "entry/slips/kji0001_store.h"

#include "entry/entry_values.h"
#include "platform/text/bytetext.h"
#include "shell/codes.h"
#include "shell/database.h"

#include <cmath>

namespace entry::slips {

namespace {

// SEIK_HYO.NAIYO is TEXT(30).
constexpr int RemarkBytes = 30;

// The slip's rows of a table: month range, vendor, and the pay day with its
// other spelling (0 beside 99).
const QString kSlipWhere =
    QStringLiteral(" WHERE YMD >= ? AND YMD < ? AND GYOSCD = ? AND HARAIBI IN (?, ?)");

// Binds in the order of the placeholders in kSlipWhere; the line query in LoadSlip spells out the
// same condition with a table alias, so a change here must be made in both. The month is a
// half-open range: any day in May 2024 selects YMD from 1 May up to, but not including, 1 June.
db::Params slipParams(const SlipKey& key)
{
    const MonthRange m = monthOf(key.month);
    const int pay = shell::codes::PayDayKey(key.payDay);
    // A pay day of 0 or 99 binds 99 and 0. Any other day has one spelling and is bound twice, 25
    // giving IN (25, 25), so the statement always has its five values.
    const int other = pay == shell::codes::MonthEndPayDay ? 0 : pay;
    return {m.first, m.next, key.vendor, pay, other};
}

int intOf(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }
double numberOf(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// Only whether a row comes back matters, so the statement may select a constant. It must hold
// exactly one placeholder, for the key.
bool exists(db::Database& database, const QString& sql, const QVariant& key)
{
    db::Recordset rs(database, sql, db::ReadOnly, {key});
    return !rs.Eof();
}

}  // namespace

QString SlipWhere() { return kSlipWhere; }

QVariantList SlipParams(const SlipKey& key) { return slipParams(key); }

std::optional<Vendor> ReadVendor(int code)
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT GYOSNAME, GYOSNM, HARAIBI, HOUHOU, ZAIMCD, MITUCD FROM GYOS_MST WHERE GYOSCD = ?"),
                         db::ReadOnly, {code});
    if (rs.Eof())
        return std::nullopt;
    Vendor v;
    // Taken before NzText, after which a Null name and an empty one look the same.
    v.nameNull = rs.value(0).isNull();
    v.fullName = db::NzText(rs.value(0));
    v.shortName = db::NzText(rs.value(1));
    // A Null pay day becomes 0 in intOf and then the month-end key, so callers never meet the
    // second spelling.
    v.payDay = shell::codes::PayDayKey(intOf(rs.value(2)));
    const int method = intOf(rs.value(3));
    v.method = method == shell::codes::PayTransfer ? shell::codes::PayTransfer : shell::codes::PayCollected;
    v.account = intOf(rs.value(4));
    v.costItem = intOf(rs.value(5));
    return v;
}

// Runs two queries with the same key values, lines first and then the header. The left joins keep
// a line whose project, account or tax class has no master row; its name just comes back blank.
LoadedSlip LoadSlip(const SlipKey& key)
{
    LoadedSlip slip;
    db::Database database;
    db::Recordset rs;
    // One query with the names beside each line, not three lookups a line.
    shell::OpenDataQuery(
        database, rs,
        QStringLiteral("SELECT s.KOJICD, k.KOJINM, s.ZAIMCD, z.ZAIMNM, s.KINGAKU, s.Tax, s.NAIYO, s.KAZEI, c.KAZEINM,"
                       " s.Suryo, s.TANI, s.TANKA, s.MITUCD, s.TATEKAE, s.YOSANCD"
                       " FROM SEIK_HYO s"
                       " LEFT JOIN KOJI_MST k ON k.KOJICD = ifnull(s.KOJICD, 0)"
                       " LEFT JOIN ZAIM_MST z ON z.ZAIMCD = ifnull(s.ZAIMCD, 0)"
                       " LEFT JOIN KAZE_MST c ON c.KAZEICD = ifnull(s.KAZEI, 0)"
                       " WHERE s.YMD >= ? AND s.YMD < ? AND s.GYOSCD = ? AND s.HARAIBI IN (?, ?)"
                       " ORDER BY s.GYONO, s.rowid"),
        db::ReadOnly, slipParams(key));
    // Values are read by position, so the indexes below must follow the column order of the
    // SELECT.
    for (; !rs.Eof(); rs.MoveNext()) {
        SlipLine line;
        // Numbered by position, not from GYONO: lines stored as 1 and 4 load as rows 0 and 1, and
        // are written as 1 and 2 if saved with those rows.
        line.row = int(slip.lines.size());
        line.project = numberOf(rs.value(0));
        line.projectName = db::NzText(rs.value(1));
        line.account = intOf(rs.value(2));
        line.accountName = db::NzText(rs.value(3));
        line.amount = numberOf(rs.value(4));
        line.tax = numberOf(rs.value(5));
        line.remark = db::NzText(rs.value(6));
        line.taxClass = intOf(rs.value(7));
        line.taxClassName = db::NzText(rs.value(8));
        // Kept as raw variants so that Null survives the round trip. The amount goes in last as
        // the baseline SaveSlip compares with, so it must already be read.
        line.stored = StoredLine{rs.value(9), rs.value(10), rs.value(11), rs.value(12),
                                 rs.value(13), rs.value(14), line.amount};
        slip.lines.push_back(std::move(line));
    }
    rs.Close();

    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT ANZEN, TATEKAE, TEGATA, KAIHI2, KESSAIBI, HOUHOU FROM SIHA_HYO") +
                             kSlipWhere + QStringLiteral(" ORDER BY HARAIBI DESC"),
                         db::ReadOnly, slipParams(key));
    // Only the first row is used. With the descending order a header stored under 99 wins over one
    // stored under 0; with no row the header stays unset.
    if (!rs.Eof()) {
        SlipHeader h;
        h.anzen = numberOf(rs.value(0));
        h.tatekae = numberOf(rs.value(1));
        h.tegata = numberOf(rs.value(2));
        h.kaihi2 = numberOf(rs.value(3));
        h.settlement = rs.value(4).toDate();
        h.method = intOf(rs.value(5));
        slip.header = h;
    }
    return slip;
}

// For example 1234.567 becomes 123456.7, rounds to 123457 and is stored as 1234.57.
double StoredProjectCode(double code) { return std::round(code * 100.0) / 100.0; }

bool IsSavedLine(const SlipLine& line) { return line.project > 0; }

// Adds up the same lines and figures as SaveSlip does, so a caller can tell beforehand whether the
// total is 0 and the stored header would be kept.
double SlipTotal(const std::vector<SlipLine>& lines)
{
    double total = 0;
    for (const SlipLine& line : lines)
        if (IsSavedLine(line))
            total += line.amount + line.tax;
    return total;
}

// Stops at the first fault, and reports the line's own grid row rather than its index in the
// vector, as the two differ when rows are left out. An empty list passes.
std::optional<CellFault> CheckSlip(const std::vector<SlipLine>& lines)
{
    db::Database database;
    db::Recordset none;
    // One Database serves the lookups of every line, instead of one for each call of exists.
    shell::OpenDataQuery(database, none, QString(), 0);
    for (const SlipLine& line : lines) {
        if (!IsSavedLine(line))
            continue;
        if (!exists(database, QStringLiteral("SELECT 1 FROM KOJI_MST WHERE KOJICD = ?"), line.project))
            return CellFault{line.row, LineCol::Project, QStringLiteral("MSG0060"), QStringLiteral("工事№")};
        if (!exists(database, QStringLiteral("SELECT 1 FROM ZAIM_MST WHERE ZAIMCD = ?"), line.account))
            return CellFault{line.row, LineCol::Account, QStringLiteral("MSG0060"), QStringLiteral("財務№")};
        // One of the two is enough: amount 0 with tax 50 passes.
        if (line.amount == 0 && line.tax == 0)
            return CellFault{line.row, LineCol::Amount, QStringLiteral("MSG0050"), QString()};
        // The sum is tested too, because an amount and a tax can each fit while their total does
        // not; that fault is shown on the amount cell.
        if (!FitsYen(line.amount) || !FitsYen(line.amount + line.tax))
            return CellFault{line.row, LineCol::Amount, QStringLiteral("MSG0030"), QStringLiteral("支払金額")};
        if (!FitsYen(line.tax))
            return CellFault{line.row, LineCol::Tax, QStringLiteral("MSG0030"), QStringLiteral("消費税")};
    }
    return std::nullopt;
}

HeaderWrite SaveSlip(const SlipKey& key, const std::vector<SlipLine>& lines, const SlipHeader& header)
{
    const db::Params where = slipParams(key);
    const QDate month = monthOf(key.month).first;
    // Lines and header are written under this one spelling, even where the rows they replace were
    // stored under the other.
    const int payDay = shell::codes::PayDayKey(key.payDay);

    // Must open before the first DELETE: the old lines are gone before the new ones are written,
    // and an error on the way has to bring them back.
    shell::ScopedTransaction tx;
    // The count is needed below to tell a slip that has just been emptied from one that had no
    // lines before.
    const int removed = shell::ExecuteSql(QStringLiteral("DELETE FROM SEIK_HYO") + kSlipWhere, where);
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT GYOSCD, YMD, HARAIBI, GYONO, KOJICD, NAIYO, ZAIMCD, Suryo, TANI, TANKA,"
                                        " KINGAKU, Tax, MITUCD, TATEKAE, YOSANCD, KAZEI FROM SEIK_HYO"),
                         db::AppendOnly);
    int saved = 0;
    double total = 0;
    for (const SlipLine& line : lines) {
        if (!IsSavedLine(line))
            continue;
        rs.AddNew();
        rs.setValue(u"GYOSCD", key.vendor);
        rs.setValue(u"YMD", month);
        rs.setValue(u"HARAIBI", payDay);
        // Skipped rows leave gaps: with grid row 1 blank, rows 0 and 2 are stored as 1 and 3.
        rs.setValue(u"GYONO", line.row + 1);
        rs.setValue(u"KOJICD", StoredProjectCode(line.project));
        rs.setValue(u"NAIYO", text::TruncateBytes(line.remark, RemarkBytes));
        rs.setValue(u"ZAIMCD", line.account);
        if (line.stored) {
            const StoredLine& s = *line.stored;
            // Quantity × price must not contradict an amount changed here.
            const bool amountChanged = line.amount != s.amount;
            // A line loaded as 10 × 500 = 5000 and changed to 6000 is stored as 1 × 6000; with the
            // amount untouched it keeps 10 and 500.
            rs.setValue(u"Suryo", amountChanged ? QVariant(1.0) : s.quantity);
            rs.setValue(u"TANI", s.unit);
            rs.setValue(u"TANKA", amountChanged ? QVariant(line.amount) : s.unitPrice);
            rs.setValue(u"MITUCD", s.costItem);
            rs.setValue(u"TATEKAE", s.advance);
            rs.setValue(u"YOSANCD", s.budgetClass);
        } else {
            rs.setValue(u"Suryo", 1.0);
            rs.setValue(u"TANI", QString());
            rs.setValue(u"TANKA", line.amount);
            rs.setValue(u"MITUCD", 0);
            rs.setValue(u"TATEKAE", 0.0);
            rs.setValue(u"YOSANCD", 0);
        }
        rs.setValue(u"KINGAKU", line.amount);
        rs.setValue(u"Tax", line.tax);
        rs.setValue(u"KAZEI", line.taxClass);
        rs.Update();
        ++saved;
        total += line.amount + line.tax;
    }
    rs.Close();

    // Stands when neither branch applies: no lines before or after, or lines that cancel out, such
    // as 1000 and -1000.
    HeaderWrite result = HeaderWrite::Kept;
    if (saved == 0 && removed > 0) {
        // No line left: no deductions or bill may stay behind for the reports.
        shell::ExecuteSql(QStringLiteral("DELETE FROM SIHA_HYO") + kSlipWhere, where);
        result = HeaderWrite::Deleted;
    } else if (saved > 0 && total != 0) {
        // Removes both spellings first, so the insert leaves exactly one header for the key; with
        // none stored it simply deletes nothing.
        shell::ExecuteSql(QStringLiteral("DELETE FROM SIHA_HYO") + kSlipWhere, where);
        shell::OpenDataQuery(database, rs,
                             QStringLiteral("SELECT GYOSCD, HARAIBI, YMD, TEGATA, ANZEN, TATEKAE, KAIHI2, KESSAIBI,"
                                            " HOUHOU FROM SIHA_HYO"),
                             db::AppendOnly);
        rs.AddNew();
        rs.setValue(u"GYOSCD", key.vendor);
        rs.setValue(u"HARAIBI", payDay);
        rs.setValue(u"YMD", month);
        rs.setValue(u"TEGATA", header.tegata);
        rs.setValue(u"ANZEN", header.anzen);
        rs.setValue(u"TATEKAE", header.tatekae);
        rs.setValue(u"KAIHI2", header.kaihi2);
        rs.setValue(u"KESSAIBI", header.settlement.isValid() ? QVariant(header.settlement) : QVariant());
        // Anything but PayCollected is written as PayTransfer, including the 0 that LoadSlip gives
        // for Null. ReadVendor falls back the other way.
        rs.setValue(u"HOUHOU", header.method == shell::codes::PayCollected ? shell::codes::PayCollected
                                                                           : shell::codes::PayTransfer);
        rs.Update();
        rs.Close();
        result = HeaderWrite::Replaced;
    }
    database.Close();
    // The result is returned only once this has succeeded, so a caller never hears of a header
    // change that was not stored.
    tx.Commit();
    return result;
}

// Unlike saving an empty list, this removes the header even when the slip had no lines.
void DeleteSlip(const SlipKey& key)
{
    const db::Params where = slipParams(key);
    shell::ScopedTransaction tx;
    shell::ExecuteSql(QStringLiteral("DELETE FROM SEIK_HYO") + kSlipWhere, where);
    shell::ExecuteSql(QStringLiteral("DELETE FROM SIHA_HYO") + kSlipWhere, where);
    tx.Commit();
}

}  // namespace entry::slips
