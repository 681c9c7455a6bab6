// The payment breakdown through the shared database procedures.
#include "entry/slips/payment_breakdown_store.h"

#include "entry/entry_values.h"
#include "entry/line_check.h"
#include "platform/text/format.h"
#include "shell/codes.h"
#include "shell/database.h"

#include <algorithm>
#include <cmath>
#include <map>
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

using Key = std::pair<int, int>;  // vendor, keyed pay day

// The headers of one key, under both spellings of its pay day.
shell::RowsPrint keyPrint(db::Database& database, const MonthRange& m, const Key& key)
{
    // Stands for the stored state of one key. Comparing two prints with == tells whether its
    // headers changed in between, and rows() tells how many there are.
    shell::RowsPrint print;
    print.addRows(database, SlipHeadersSql(), SlipParams(m, key.first, key.second));
    return print;
}

// Both spellings of the month end give one key: vendor 12 with day 0 and vendor 12 with day 99
// both become (12, 99).
Key keyOf(const PaymentRow& r) { return {r.vendor, shell::codes::PayDayKey(r.payDay)}; }

// A stored method as the screen shows it: any but 振込 as 集金.
int shownMethod(int stored)
{
    return stored == shell::codes::PayTransfer ? shell::codes::PayTransfer : shell::codes::PayCollected;
}

bool sameSettlement(const PaymentRow& a, const PaymentRow& b)
{
    // The blank test is needed beside the date comparison, because a blank and an unreadable text
    // both parse to an invalid date and would otherwise count as equal. Two spellings of one date
    // do count as equal.
    return a.settlementText.trimmed().isEmpty() == b.settlementText.trimmed().isEmpty()
           && ParseDateText(a.settlementText) == ParseDateText(b.settlementText);
}

bool sameHeader(const PaymentRow& a, const PaymentRow& b)
{
    // Vendor and pay day are left out because callers have already matched the rows by key. Name
    // and invoiced total are left out because they are looked up or summed, not part of what is
    // typed into a header.
    return a.tegata == b.tegata && a.anzen == b.anzen && a.kaihi2 == b.kaihi2 && a.tatekae == b.tatekae
           && a.method == b.method && sameSettlement(a, b);
}

std::map<Key, const PaymentRow*> savedRows(const std::vector<PaymentRow>& rows)
{
    // The map points into rows, so the vector must outlive it and must not grow meanwhile. Of two
    // rows with one key emplace keeps the first; CheckPayments() refuses such duplicates before a
    // save.
    std::map<Key, const PaymentRow*> out;
    for (const PaymentRow& r : rows)
        if (IsSavedRow(r))
            out.emplace(keyOf(r), &r);
    return out;
}

std::map<Key, size_t> keysAt(const LoadedPayments& loaded)
{
    // Gives the index shared by the keys, rows and prints of loaded. The pay days there were
    // already keyed by the query, so they need no PayDayKey().
    std::map<Key, size_t> out;
    for (size_t i = 0; i < loaded.keys.size(); ++i)
        out.emplace(Key{loaded.keys[i].vendor, loaded.keys[i].payDay}, i);
    return out;
}

QString keyName(const Key& key) { return QStringLiteral("業者№ %1 支払日 %2").arg(key.first).arg(key.second); }

// A header's figures as the clerk reads them.
const std::vector<QString>& figureCaptions()
{
    // The order must match figuresOf() entry for entry, or a figure would appear under another
    // one's caption.
    static const std::vector<QString> captions{QStringLiteral("支払手形"), QStringLiteral("手形決済日"),
                                               QStringLiteral("安全会費"), QStringLiteral("会費Ⅱ"),
                                               QStringLiteral("立替金"),   QStringLiteral("支払")};
    return captions;
}

std::vector<QString> figuresOf(const PaymentRow& x)
{
    // The date is parsed and written out again, so one date typed in two ways reads the same on
    // both sides.
    const QString settlement = DateText(ParseDateText(x.settlementText));
    const auto yen = [](double v) { return text::Format(v, QStringLiteral("#,##0")); };
    return {yen(x.tegata),  settlement.isEmpty() ? QStringLiteral("なし") : settlement,
            yen(x.anzen),   yen(x.kaihi2),
            yen(x.tatekae), QString::number(x.method)};
}

// The header to write for the row: the figures it changed since `base` (all
// without one) over the header stored now, the others as stored.
PaymentHeader headerToWrite(const SlipKey& key, const PaymentRow& row, const PaymentRow* base)
{
    PaymentHeader h;
    // Example of the merge: loaded with Tegata 1000 and Anzen 50, changed here to 1200 and 50,
    // stored meanwhile as 1000 and 80. Only Tegata differs from base, so the header written has
    // 1200 and 80.
    const std::optional<PaymentHeader> now = base ? ReadHeader(key) : std::nullopt;
    if (now) {
        h = *now;
        h.method = shownMethod(h.method);  // left alone, written as shown
    }
    // Without a base nothing is read, so now is empty and all is true. The conditions below test
    // all first and therefore never dereference a null base.
    const bool all = !now;
    if (all || row.tegata != base->tegata)
        h.tegata = row.tegata;
    if (all || row.anzen != base->anzen)
        h.anzen = row.anzen;
    if (all || row.tatekae != base->tatekae)
        h.tatekae = row.tatekae;
    if (all || row.kaihi2 != base->kaihi2)
        h.kaihi2 = row.kaihi2;
    if (all || !sameSettlement(row, *base))
        h.settlement = ParseDateText(row.settlementText);
    if (all || row.method != base->method)
        h.method = row.method;
    return h;
}

}  // namespace

LoadedPayments LoadPayments(const QDate& month)
{
    // The month runs from m.first up to, but not including, m.end. The pair is bound twice, first
    // for the invoice sums and then for the headers.
    const MonthRange m = monthOf(month);
    LoadedPayments out;
    db::Database database = shell::OpenDatabase();
    // Rows and prints have to describe the same moment. If a header changed between the query and
    // its print, the print would already contain that change and a later save would not notice it.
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
                                                                          " ORDER BY h.GYOSCD, PD, h.HARAIBI DESC"),
                         db::ReadOnly, {m.first, m.end, m.first, m.end});
    for (; !rs.Eof(); rs.MoveNext()) {
        PaymentRow r;
        // Taken from the rows kept so far, so a header skipped below leaves no gap in the
        // numbering.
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
        r.method = shownMethod(intOf(rs.value(u"HOUHOU")));
        // Two stored spellings of one key (0 and 99) show as one row, the
        // header of 99: the one the slip shows and a save keeps the figures of.
        const PayKey key{r.vendor, r.payDay};
        // Comparing with the last key is enough because the query sorts by vendor and keyed day.
        // Within a key HARAIBI runs downwards, so of 99 and 0 the header of 99 comes first and is
        // kept.
        if (!out.keys.empty() && out.keys.back() == key)
            continue;
        out.keys.push_back(key);
        out.rows.push_back(std::move(r));
    }
    rs.Close();
    // One print for each key, in the same order, so that keys, rows and prints share an index. A
    // print covers both spellings, so a change to a header folded into another's row is noticed
    // too.
    out.prints.reserve(out.keys.size());
    for (const PayKey& k : out.keys)
        out.prints.push_back(keyPrint(database, m, {k.vendor, k.payDay}));
    return out;
}

double VendorPayTotal(const QDate& month, int vendor, int payDay)
{
    const MonthRange m = monthOf(month);
    // Lines may carry the month end as 0 or as 99, so the query asks for two values of HARAIBI.
    // This matches the total LoadPayments() gets by grouping on the keyed day.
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
    // 0, 15, 31 and 99 pass; -1, 15.5, 32 and the 1000 set by gridRows() do not.
    return value == std::floor(value) && value >= 0 && (value <= 31 || value == shell::codes::MonthEndPayDay);
}

void ResolvePayDays(std::vector<PaymentRow>& rows)
{
    for (PaymentRow& r : rows) {
        // Only a negative day is filled in; a 1000 is kept for the check to refuse. If the vendor
        // can't be read the day stays negative, and CheckPayments() reports it as a fault of the
        // vendor.
        if (!IsSavedRow(r) || r.payDay >= 0)
            continue;
        if (const std::optional<Vendor> v = ReadVendor(r.vendor))
            r.payDay = v->payDay;
    }
}

std::optional<CellFault> CheckPayments(std::vector<PaymentRow>& rows)
{
    // Has to come first: the checks of day and duplicates below need the final days. The caller's
    // own rows are changed, so the save that follows uses the same days that were checked.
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
        // The cell rule leaves an amount that is too large as typed, so its range is enforced
        // here, before anything is stored.
        const std::pair<const char*, double> amounts[] = {{kPaymentFaults["TEGATA"], r.tegata},
                                                          {kPaymentFaults["ANZEN"], r.anzen},
                                                          {kPaymentFaults["KAIHI2"], r.kaihi2},
                                                          {kPaymentFaults["TATEKAE"], r.tatekae}};
        for (const auto& [field, value] : amounts)
            check.refuseIf(!FitsYen(value), field, "MSG0030", QStringLiteral("金額"));
        // Asked after each row, so the topmost faulty row is the one reported.
        if (check.fault())
            return check.fault();
        // Compared by keyed day, so vendor 12 with day 0 and vendor 12 with day 99 clash, although
        // their cells may differ. Vendor 12 with days 20 and 99 is allowed.
        if (!seen.insert({r.vendor, shell::codes::PayDayKey(r.payDay)}).second)
            return FieldFault(r.row, kPaymentFaults["GYOSCD"], "MSG0130", QStringLiteral("業者№と支払日"));
    }
    return std::nullopt;
}

void SavePayments(const QDate& month, const LoadedPayments& loaded, const std::vector<PaymentRow>& rows)
{
    // Comparing and writing share one transaction. All keys are compared before the first write,
    // so a conflict is thrown with nothing written.
    shell::ScopedTransaction tx;
    db::Database database = shell::OpenDatabase();
    const std::map<Key, const PaymentRow*> grid = savedRows(rows);
    const std::map<Key, size_t> loadedAt = keysAt(loaded);
    struct Write {
        Key key;
        const PaymentRow* row;   // null: deleted
        const PaymentRow* base;  // the header as loaded; null: typed here
        qint64 stored;           // headers stored under the key now
    };
    std::vector<Write> writes;
    QStringList gone;
    const MonthRange m = monthOf(month);
    for (size_t i = 0; i < loaded.keys.size(); ++i) {
        const Key key{loaded.keys[i].vendor, loaded.keys[i].payDay};
        const auto g = grid.find(key);
        // A header not changed here is neither compared nor written, so another computer's change
        // to it does not block this save and is not overwritten by it.
        if (g != grid.end() && sameHeader(loaded.rows[i], *g->second))
            continue;
        const shell::RowsPrint now = keyPrint(database, m, key);
        // An unchanged print means the stored header is still the one loaded. It may then be
        // written, or deleted if the grid no longer has its key.
        if (now == loaded.prints[i])
            writes.push_back({key, g == grid.end() ? nullptr : g->second, &loaded.rows[i], now.rows()});
        else if (g != grid.end() || now.rows() > 0)
            gone << keyName(key);  // removed here and deleted there: nothing left to do
    }
    // What remains are keys typed here. A loaded row of (12, 99) retyped as vendor 13 counts
    // twice: the loop above deletes (12, 99), and this one adds (13, 99). A header already stored
    // under the new key is a conflict.
    for (const auto& [key, row] : grid) {
        if (loadedAt.count(key))
            continue;
        const shell::RowsPrint now = keyPrint(database, m, key);
        if (now.rows() > 0)
            gone << keyName(key);
        else
            writes.push_back({key, row, nullptr, 0});
    }
    // Thrown after both loops, so the message names all the conflicting keys at once.
    if (!gone.isEmpty())
        throw shell::ChangedElsewhere(
            QStringLiteral("%1 の支払内訳（%2）")
                .arg(monthOf(month).first.toString(QStringLiteral("yyyy/MM")), gone.join(QStringLiteral("、"))));

    for (const Write& w : writes) {
        const SlipKey key{month, w.key.first, w.key.second};
        if (!w.row) {
            DeleteHeader(key);
            continue;
        }
        // Only the figures changed here: the others keep what is stored.
        const PaymentHeader h = headerToWrite(key, *w.row, w.stored > 0 ? w.base : nullptr);
        // A count of 0 is a new header; a count above one means several stored under one key, such
        // as days 0 and 99 side by side. Both go to PutHeader().
        if (w.stored == 1)
            UpdateHeader(key, h);  // its month and pay day as stored
        else
            PutHeader(key, h);
    }
    tx.Commit();
}

PaymentsMet MeetOthersPayments(const QDate& month, const LoadedPayments& loaded, const std::vector<PaymentRow>& rows)
{
    PaymentsMet met;
    // The month is read afresh with its prints, and this reading later becomes the new baseline or
    // supplies the prints to save over.
    met.now = LoadPayments(month);
    const std::map<Key, const PaymentRow*> grid = savedRows(rows);
    const std::map<Key, size_t> loadedAt = keysAt(loaded);
    const std::map<Key, size_t> nowAt = keysAt(met.now);
    std::vector<shell::SharedPart> parts;
    // Each call appends one entry to met.parts and one to parts. They have to stay in step,
    // because contested(p) and takesStored(p) are later asked with the index into met.parts. An
    // index of -1 means not loaded, or not stored now.
    const auto add = [&](const Key& key, int loadedIndex, const PaymentRow* mine, bool there) {
        const auto n = nowAt.find(key);
        const PaymentRow* stored = n == nowAt.end() ? nullptr : &met.now.rows[n->second];
        met.parts.push_back({PayKey{key.first, key.second}, loadedIndex, n == nowAt.end() ? -1 : int(n->second)});
        // Of a header changed on both, the figures this screen changed: what a save over it writes.
        const shell::RowSides sides = shell::RowFigures(
            figureCaptions(), mine, stored, loadedIndex >= 0 ? &loaded.rows[size_t(loadedIndex)] : nullptr, figuresOf);
        parts.push_back({.name = keyName(key), .here = true, .there = there, .mine = sides.mine, .stored = sides.stored});
    };
    for (size_t i = 0; i < loaded.keys.size(); ++i) {
        const Key key{loaded.keys[i].vendor, loaded.keys[i].payDay};
        const auto g = grid.find(key);
        // The same keys are passed over as in SavePayments(), so the parts listed are the headers
        // this screen wants to write or delete.
        if (g != grid.end() && sameHeader(loaded.rows[i], *g->second))
            continue;
        const auto n = nowAt.find(key);
        if (g == grid.end() && n == nowAt.end())
            continue;  // removed here and deleted there
        // Counts as changed there when the header has gone or its print differs from the loaded
        // one. A null row means it was removed here.
        add(key, int(i), g == grid.end() ? nullptr : g->second,
            n == nowAt.end() || !(met.now.prints[n->second] == loaded.prints[i]));
    }
    // For a key typed here there is no loaded state to compare with; that a header exists now is
    // enough to count as changed there.
    for (const auto& [key, row] : grid)
        if (!loadedAt.count(key))
            add(key, -1, row, nowAt.count(key) > 0);
    met.changes = shell::OthersChanges(
        QStringLiteral("%1 の支払内訳").arg(monthOf(month).first.toString(QStringLiteral("yyyy/MM"))),
        shell::Meeting::Changed, std::move(parts));
    return met;
}

void OverwriteOthersPayments(const PaymentsMet& met, LoadedPayments& loaded)
{
    std::vector<size_t> dropped;
    for (size_t p = 0; p < met.parts.size(); ++p) {
        // Saves nothing itself: it alters the baseline in loaded so that the next SavePayments()
        // finds no conflict in the contested parts. Uncontested parts already match and are left
        // alone.
        if (!met.changes.contested(p))
            continue;
        const PaymentsMet::Part& part = met.parts[p];
        if (part.loaded >= 0 && part.now >= 0) {
            // Saved over as it stands now: the header as this screen loaded
            // it stays the base, so that only the figures changed here are
            // written and the others keep what the other computer stored.
            loaded.prints[size_t(part.loaded)] = met.now.prints[size_t(part.now)];
        } else if (part.loaded >= 0) {
            // Deleted there: the screen's row is a header of its own again.
            dropped.push_back(size_t(part.loaded));
        } else if (part.now >= 0) {
            // Typed here and stored there too: saved over the stored one.
            loaded.keys.push_back(part.key);
            // The stored row becomes the base, so the save writes the typed figures that differ
            // from it. Without the key in loaded, the save would take the row as new and report
            // the same conflict again.
            loaded.rows.push_back(met.now.rows[size_t(part.now)]);
            loaded.prints.push_back(met.now.prints[size_t(part.now)]);
        }
    }
    // Erased from the highest index down, since each erase shifts what follows. With 1 and 3 to
    // drop, erasing 1 first would move the other to 2. Waiting until the loop has ended keeps the
    // part.loaded indexes valid while it runs.
    std::sort(dropped.rbegin(), dropped.rend());
    for (size_t i : dropped) {
        // The three vectors share their index, so an entry is removed from all of them together.
        loaded.keys.erase(loaded.keys.begin() + qsizetype(i));
        loaded.rows.erase(loaded.rows.begin() + qsizetype(i));
        loaded.prints.erase(loaded.prints.begin() + qsizetype(i));
    }
}

std::vector<PaymentRow> TakeOthersPayments(const QDate& month, const PaymentsMet& met, LoadedPayments& loaded,
                                           const std::vector<PaymentRow>& rows, int* named)
{
    const std::map<Key, const PaymentRow*> grid = savedRows(rows);
    // Starts from the rows as stored now and lays this screen's changes over them, except where
    // the stored side is taken.
    std::vector<PaymentRow> shown = met.now.rows;
    std::vector<bool> removed(shown.size(), false);
    std::vector<PaymentRow> added;
    for (size_t p = 0; p < met.parts.size(); ++p) {
        // Written elsewhere too, or this screen's: the rule says which.
        if (met.changes.takesStored(p))
            continue;
        const PaymentsMet::Part& part = met.parts[p];
        const Key key{part.key.vendor, part.key.payDay};
        const auto g = grid.find(key);
        if (part.loaded < 0) {
            if (g == grid.end())
                continue;
            PaymentRow a = *g->second;
            a.added = true;
            // The keyed day, so a row typed with 0 comes back as 99.
            a.payDay = key.second;
            if (const std::optional<Vendor> v = ReadVendor(a.vendor))
                a.vendorName = v->shortName;
            // Summed again, because the invoice lines may have changed since the row was typed.
            a.invoiced = VendorPayTotal(month, a.vendor, a.payDay);
            added.push_back(std::move(a));
            continue;
        }
        if (part.now < 0)
            continue;
        if (g == grid.end()) {
            // Marked instead of erased, so that part.now still points at the right row for the
            // parts that follow.
            removed[size_t(part.now)] = true;
            continue;
        }
        // Only the typed figures are carried over; vendor name and invoiced total stay as just
        // read.
        PaymentRow& r = shown[size_t(part.now)];
        r.tegata = g->second->tegata;
        r.settlementText = g->second->settlementText;
        r.anzen = g->second->anzen;
        r.kaihi2 = g->second->kaihi2;
        r.tatekae = g->second->tatekae;
        r.method = g->second->method;
    }
    // The first part the box named that still has a header of the file.
    int firstNamed = -1;
    // Stops at the first contested part that is still stored; parts deleted elsewhere have no row
    // to go to.
    for (size_t p = 0; p < met.parts.size() && firstNamed < 0; ++p)
        if (met.changes.contested(p) && met.parts[p].now >= 0)
            firstNamed = met.parts[p].now;
    std::vector<PaymentRow> out;
    if (named)
        *named = -1;
    for (size_t j = 0; j < shown.size(); ++j) {
        if (removed[j])
            continue;
        // Turns an index into shown into one of the final list. If row 4 is named and rows 1 and 2
        // were removed, it becomes 2. If the named row was itself removed, the result stays -1.
        if (named && int(j) == firstNamed)
            *named = int(out.size());
        out.push_back(std::move(shown[j]));
    }
    for (PaymentRow& a : added)
        out.push_back(std::move(a));
    // Removed and appended rows have upset the numbering, and showRows() places each row in the
    // grid by this number.
    for (size_t r = 0; r < out.size(); ++r)
        out[r].row = int(r);
    // The baseline is what is stored, not what is shown. A row removed here is still among its
    // keys and so is deleted at the next save, an added row is missing from them and so is written
    // as new, and changed figures still differ.
    loaded = met.now;
    return out;
}

}  // namespace entry::slips
