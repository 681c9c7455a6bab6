/*
 * Reads, checks and saves the deposits of NYUK_HYO for the two screens. A project is saved by
 * deleting its rows and storing the grid's anew; a month is saved deposit by deposit, each
 * compared with how it was loaded. For that, workOf pairs the grid rows with the loaded deposits,
 * standingOf finds where each touched one stands in the file now, and SaveMonthDeposits either
 * writes or throws. After a throw, MeetOthersDeposits describes both sides, and
 * OverwriteOthersDeposits or TakeOthersDeposits adjusts the loaded list so that the next save can
 * pass.
 */
#include "entry/deposits/deposits_store.h"

#include "entry/deposits/deposit_arithmetic.h"
#include "entry/entry_values.h"
#include "entry/line_check.h"
#include "platform/text/format.h"
#include "shell/database.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace entry::deposits {

namespace {

using db::numberOf;

const QString kColumns = QStringLiteral("n.KOJICD, n.YMD, n.NYUKB, n.KINGAKU, n.Tax, n.NYUYMD");
const QString kYen = QStringLiteral("#,##0");

// Null numbers are read as 0. The place in the grid and the project's name are left to the caller.
Deposit depositOf(const db::Recordset& rs)
{
    Deposit d;
    d.project = db::NzValue(rs.value(u"KOJICD")).toDouble();
    d.monthText = text::Format(rs.value(u"YMD").toDate(), QStringLiteral("yyyy/mm"));
    d.kind = db::NzValue(rs.value(u"NYUKB")).toInt();
    d.amount = db::NzValue(rs.value(u"KINGAKU")).toDouble();
    d.tax = db::NzValue(rs.value(u"Tax")).toDouble();
    d.receivedText = text::Format(rs.value(u"NYUYMD").toDate(), QStringLiteral("yyyy/mm/dd"));
    return d;
}

// A blank received date is stored as null.
QVariant dateOrNull(const QDate& date) { return date.isValid() ? QVariant(date) : QVariant(); }

// The figures both screens test once the row's own key has passed.
constexpr FaultFields<4> kFigures{{"NYUKB", "KINGAKU", "Tax", "NYUYMD"}};
// Both screens look up their cell by these names, so a figure added to kFigures has to be in both
// fault lists or the build stops.
static_assert(kMonthDepositFaults.includes(kFigures) && kProjectDepositFaults.includes(kFigures));

// Callers do not look at the result of their key test before coming here, so a key refused on the
// same line comes back through this fault too. The reference is not to be kept beyond `check`.
const std::optional<CellFault>& checkFigures(LineCheck& check, const Deposit& d)
{
    // A received date may be blank, but one that is typed has to be a real date.
    return check.refuseIf(!IsDepositKind(d.kind), kFigures["NYUKB"], "MSG0110", QStringLiteral("入金区分"))
        .nonZero(d.amount, d.tax, kFigures["KINGAKU"])
        .heldAsYen(d.amount, d.tax, kFigures["KINGAKU"], QStringLiteral("入金額"), kFigures["Tax"])
        .refuseIf(!d.receivedText.trimmed().isEmpty() && !ParseDateText(d.receivedText).isValid(), kFigures["NYUYMD"],
                  "MSG0100", QStringLiteral("入金日"))
        .fault();
}

// The rows numbered after `last`, in order.
void appendDeposits(const QDate& month, double project, const std::vector<Deposit>& rows, bool byMonth, int last = 0)
{
    // Both callers hold a transaction open around this, so the rows are stored together with their
    // deletes and updates or not at all.
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD FROM NYUK_HYO"),
                         db::AppendOnly);
    // Only rows that are stored take a number: after last = 7, a deposit, a blank row and another
    // deposit get 8 and 9.
    int n = last;
    for (const Deposit& d : rows) {
        if (byMonth ? !IsMonthRow(d) : !IsProjectRow(d))
            continue;
        rs.AddNew();
        // The two screens supply opposite halves of the key: by month the date is given and the
        // project comes from the row, by project the other way round. The date stored is the first
        // of the month.
        rs.setValue(u"YMD", byMonth ? month : monthOf(ParseMonthText(d.monthText)).first);
        rs.setValue(u"GYONO", ++n);
        rs.setValue(u"KOJICD", StoredProjectCode(byMonth ? d.project : project));
        rs.setValue(u"NYUKB", d.kind);
        rs.setValue(u"KINGAKU", d.amount);
        rs.setValue(u"Tax", d.tax);
        rs.setValue(u"NYUYMD", dateOrNull(ParseDateText(d.receivedText)));
        rs.Update();
    }
}

// The rows the project's save deletes, by the same condition.
const QString kProjectRows = QStringLiteral("NYUK_HYO WHERE KOJICD = ?");

shell::RowsPrint projectPrint(db::Database& database, double project)
{
    shell::RowsPrint print;
    // With every column selected, a change in a column these screens do not show alters the print
    // as well.
    print.addRows(database, QStringLiteral("SELECT * FROM ") + kProjectRows, {StoredProjectCode(project)});
    return print;
}

// The six stored values a deposit is told by, each as its kind and its bytes.
#define IDENTITY_OF(col) "typeof(n." col ") || ':' || hex(n." col ")"
// SQLite's typeof keeps an integer 1 apart from a text '1': integer:31 against text:31. A null
// gives "null:" with nothing after it, since hex of null is an empty text, so one null column does
// not turn the whole identity null. GYONO and rowid stay out, because a project save can change
// both without changing the deposit.
const QString kIdentity = QStringLiteral(IDENTITY_OF("YMD") " || ',' || " IDENTITY_OF("KOJICD") " || ',' || " IDENTITY_OF(
    "NYUKB") " || ',' || " IDENTITY_OF("KINGAKU") " || ',' || " IDENTITY_OF("Tax") " || ',' || " IDENTITY_OF("NYUYMD"));
#undef IDENTITY_OF

std::vector<StoredDeposit> readMonth(db::Database& database, const QDate& month)
{
    // The end of the range is excluded, so a date on any day of the month is found.
    const MonthRange range = monthOf(month);
    db::Recordset rs;
    // The left join keeps a deposit whose project is not in the master; its name is then blank.
    // Numbers can repeat within a month, since each project save counts from 1, so rowid settles
    // the order among equals.
    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT n.rowid AS RID, n.GYONO, ") + kIdentity + QStringLiteral(" AS IDENT, ")
                             + kColumns
                             + QStringLiteral(", k.KOJINAME FROM NYUK_HYO n"
                                              " LEFT JOIN KOJI_MST k ON k.KOJICD = n.KOJICD"
                                              " WHERE n.YMD >= ? AND n.YMD < ? ORDER BY n.GYONO, n.rowid"),
                         db::ReadOnly, {range.first, range.end});
    std::vector<StoredDeposit> out;
    for (; !rs.Eof(); rs.MoveNext()) {
        StoredDeposit s;
        s.identity = db::NzText(rs.value(u"IDENT")).toLatin1();
        s.rowid = rs.value(u"RID").toLongLong();
        s.gyono = numberOf(rs.value(u"GYONO"));
        s.shown = depositOf(rs);
        s.shown.projectName = db::NzText(rs.value(u"KOJINAME"));
        // `row` is the place in the grid and may move; `stored` is the place in this list and ties
        // the row to its loaded deposit for the whole edit.
        s.shown.row = int(out.size());
        s.shown.stored = int(out.size());
        out.push_back(std::move(s));
    }
    return out;
}

bool sameDate(const QString& a, const QString& b)
{
    // Compared as dates, so another spelling of the same day is no change. The blank test comes
    // first because a blank and an unreadable text would both parse to no date and look equal.
    return a.trimmed().isEmpty() == b.trimmed().isEmpty() && ParseDateText(a) == ParseDateText(b);
}

// What the row changed of its loaded deposit, field by field.
struct Changes {
    bool project = false, kind = false, amount = false, tax = false, received = false;
    bool any() const { return project || kind || amount || tax || received; }
};

Changes changesOf(const Deposit& was, const Deposit& now)
{
    // Project codes are compared in the form they are stored in; a difference that
    // StoredProjectCode drops does not count as a change.
    return {StoredProjectCode(was.project) != StoredProjectCode(now.project), was.kind != now.kind,
            was.amount != now.amount, was.tax != now.tax, !sameDate(was.receivedText, now.receivedText)};
}

// What the screen did to each loaded deposit.
struct Work {
    // Both lists point into the rows given to workOf, so those rows have to outlive the Work.
    std::vector<const Deposit*> rowOf;  // per loaded deposit, the row showing it; null once removed
    std::vector<const Deposit*> added;  // the month rows typed, in grid order
};

// Pairs by `stored`, not by position. With three deposits loaded and grid rows whose `stored` is
// 0, 2 and -1, rowOf is {row 0, null, row 1} and row 2 is added. A second row claiming the same
// deposit is added as a new one, and an unpaired row without a project is dropped.
Work workOf(const std::vector<StoredDeposit>& loaded, const std::vector<Deposit>& rows)
{
    Work w;
    w.rowOf.assign(loaded.size(), nullptr);
    for (const Deposit& d : rows) {
        // A deposit deleted elsewhere that the clerk chose to save is stored anew.
        if (d.stored >= 0 && size_t(d.stored) < loaded.size() && !loaded[size_t(d.stored)].gone
            && !w.rowOf[size_t(d.stored)])
            w.rowOf[size_t(d.stored)] = &d;
        else if (IsMonthRow(d))
            w.added.push_back(&d);
    }
    return w;
}

bool touched(const Work& w, const std::vector<StoredDeposit>& loaded, size_t i)
{
    // A deposit marked gone has no row left to update or delete, so it counts as untouched; its
    // grid row is already among the added ones.
    return !loaded[i].gone && (!w.rowOf[i] || changesOf(loaded[i].shown, *w.rowOf[i]).any());
}

// For each loaded deposit the screen changed or removed, the row of `now`
// still stored as it was loaded (-1: none is left). Alike rows are counted:
// each stored row answers for one loaded deposit, the same row first, then
// one of the same number.
std::vector<int> matchTouched(const std::vector<StoredDeposit>& loaded, const Work& w,
                              const std::vector<StoredDeposit>& now)
{
    // Keyed by identity, because a project save on another computer stores the same deposit under
    // a new row: the rowid alone would report it as deleted.
    std::multimap<QByteArray, size_t> pool;
    for (size_t j = 0; j < now.size(); ++j)
        pool.emplace(now[j].identity, j);
    std::vector<int> match(loaded.size(), -1);
    for (size_t i = 0; i < loaded.size(); ++i) {
        if (!touched(w, loaded, i))
            continue;
        // Looked up afresh for each deposit, since a row handed out is erased from the pool. Two
        // alike deposits removed here with one stored row left give one match and one -1.
        const auto [first, last] = pool.equal_range(loaded[i].identity);
        auto best = last;
        for (auto it = first; it != last; ++it) {
            const StoredDeposit& s = now[it->second];
            if (s.rowid == loaded[i].rowid) {
                best = it;
                break;
            }
            // The first candidate is taken, then replaced by one with the loaded number: for a
            // loaded GYONO of 3 and candidates 5 and 3, the second wins. A matching rowid ends the
            // search at once.
            if (best == last || (s.gyono == loaded[i].gyono && now[best->second].gyono != loaded[i].gyono))
                best = it;
        }
        if (best == last)
            continue;
        match[i] = int(best->second);
        pool.erase(best);
    }
    return match;
}

// Where a loaded deposit the screen changed or removed stands in the file
// now: still stored as loaded (`same`), or, when not, its row of the file
// holding other values (`changed`: changed there); neither: deleted there.
struct Standing {
    // Both are positions in the newly read month, and at most one of them is set.
    int same = -1;
    int changed = -1;
};

std::vector<Standing> standingOf(const std::vector<StoredDeposit>& loaded, const Work& w,
                                 const std::vector<StoredDeposit>& now)
{
    // All exact matches are settled before any row is called changed; otherwise a row that answers
    // for one deposit could also be reported as the altered form of another.
    const std::vector<int> match = matchTouched(loaded, w, now);
    std::vector<bool> taken(now.size(), false);
    for (int j : match)
        if (j >= 0)
            taken[size_t(j)] = true;
    // Holds this month's rows only, so a deposit moved to another month elsewhere stands as
    // deleted.
    std::map<qint64, size_t> byRowid;
    for (size_t j = 0; j < now.size(); ++j)
        byRowid.emplace(now[j].rowid, j);
    std::vector<Standing> out(loaded.size());
    for (size_t i = 0; i < loaded.size(); ++i) {
        out[i].same = match[i];
        if (match[i] >= 0 || !touched(w, loaded, i))
            continue;
        // A month save updates a deposit in place: its row is its rowid.
        if (const auto it = byRowid.find(loaded[i].rowid); it != byRowid.end() && !taken[it->second]) {
            out[i].changed = int(it->second);
            taken[it->second] = true;
        }
    }
    return out;
}

// Removed here and deleted there: nothing left to do.
bool goneOnBoth(const Work& w, const Standing& s, size_t i) { return !w.rowOf[i] && s.same < 0 && s.changed < 0; }

// A deposit's figures as the clerk reads them.
const std::vector<QString>& figureCaptions()
{
    // In the order figuresOf returns its texts; the two have to be changed together.
    static const std::vector<QString> captions{QStringLiteral("工事№"), QStringLiteral("入金区分"),
                                               QStringLiteral("入金額"), QStringLiteral("消費税"),
                                               QStringLiteral("入金日")};
    return captions;
}

std::vector<QString> figuresOf(const Deposit& x)
{
    const QString received = DateText(ParseDateText(x.receivedText));
    return {NumberText(StoredProjectCode(x.project)), QString::number(x.kind), text::Format(x.amount, kYen),
            text::Format(x.tax, kYen), received.isEmpty() ? QStringLiteral("なし") : received};
}

QString depositName(const StoredDeposit& loaded, const Deposit* row)
{
    // Names the deposit by the project and amount it was loaded with, even when the row now shows
    // others. Grid rows count from 0, so row 2 is told as 3 行目; a removed deposit has no row to
    // name.
    const QString what
        = QStringLiteral("工事№ %1 入金額 %2")
              .arg(NumberText(StoredProjectCode(loaded.shown.project)), text::Format(loaded.shown.amount, kYen));
    return row ? QStringLiteral("%1 行目 %2").arg(row->row + 1).arg(what) : QStringLiteral("削除した行 ") + what;
}

QString monthName(const QDate& month)
{
    return QStringLiteral("%1 の入金").arg(monthOf(month).first.toString(QStringLiteral("yyyy/MM")));
}

}  // namespace

shell::StoredSet StoredProjectDeposits(double project)
{
    db::Database database = shell::OpenDatabase();
    return {projectPrint(database, project),
            QStringLiteral("工事№ %1 の入金").arg(NumberText(StoredProjectCode(project)))};
}

std::vector<StoredDeposit> LoadMonthDeposits(const QDate& month)
{
    db::Database database = shell::OpenDatabase();
    return readMonth(database, month);
}

std::vector<Deposit> LoadProjectDeposits(double project, shell::RowsPrint* print)
{
    db::Database database = shell::OpenDatabase();
    // Rows and print are read from one state of the file. Without the snapshot, a save on another
    // computer between the two queries would give a print of rows the grid never showed.
    const db::ReadSnapshot snapshot(database);
    db::Recordset rs;
    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT ") + kColumns
                             + QStringLiteral(" FROM NYUK_HYO n WHERE n.KOJICD = ? ORDER BY n.YMD, n.GYONO, n.rowid"),
                         db::ReadOnly, {StoredProjectCode(project)});
    std::vector<Deposit> out;
    for (; !rs.Eof(); rs.MoveNext()) {
        Deposit d = depositOf(rs);
        d.row = int(out.size());
        out.push_back(std::move(d));
    }
    rs.Close();
    if (print)
        *print = projectPrint(database, project);
    return out;
}

std::optional<ProjectHead> ReadProject(double code)
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT KOJINAME, KINGAKU FROM KOJI_MST WHERE KOJICD = ?"),
                         db::ReadOnly, {code});
    if (rs.Eof())
        return std::nullopt;
    // The values are passed on unconverted, so the caller can still tell a null name from an empty
    // one.
    return ProjectHead{rs.value(u"KOJINAME"), rs.value(u"KINGAKU")};
}

// The project alone decides: a typed row with an amount but no project is not a deposit, and the
// save leaves it out.
bool IsMonthRow(const Deposit& d) { return d.project > 0; }

bool IsProjectRow(const Deposit& d)
{
    // Anything typed makes the row count, so an amount without a month is refused by the check
    // rather than dropped by the save.
    return !d.monthText.trimmed().isEmpty() || d.kind != 0 || d.amount != 0 || d.tax != 0
           || !d.receivedText.trimmed().isEmpty();
}

std::optional<CellFault> CheckMonthDeposits(const std::vector<Deposit>& rows)
{
    db::Database database = shell::OpenDatabase();
    LineCheck check(database);
    for (const Deposit& d : rows) {
        if (!IsMonthRow(d)) {
            // A typed row without a project is passed over, but a loaded one is refused: workOf
            // still pairs it with its deposit, and the save would write the empty project over it.
            // A deposit is removed by removing its row.
            if (d.stored >= 0)
                return FieldFault(d.row, kMonthDepositFaults["KOJICD"], "MSG0010", QStringLiteral("工事№"));
            continue;
        }
        // A fault found here is not returned at once; checkFigures hands it back below.
        check.line(d.row).onFile(shell::master::Koji, d.project, kMonthDepositFaults["KOJICD"],
                                 QStringLiteral("工事№"));
        if (const auto& fault = checkFigures(check, d))
            return fault;
    }
    return std::nullopt;
}

std::optional<CellFault> CheckProjectDeposits(const std::vector<Deposit>& rows)
{
    LineCheck check;  // the month and the figures ask nothing of the file
    for (const Deposit& d : rows) {
        if (!IsProjectRow(d))
            continue;
        // A blank month is refused as well, since the row is already known to hold something.
        check.line(d.row).refuseIf(AmountValue(d.monthText) <= 0 || !ParseMonthText(d.monthText).isValid(),
                                   kProjectDepositFaults["YMD"], "MSG0100", QStringLiteral("処理日"));
        if (const auto& fault = checkFigures(check, d))
            return fault;
    }
    return std::nullopt;
}

void SaveMonthDeposits(const QDate& month, const std::vector<StoredDeposit>& loaded,
                       const std::vector<Deposit>& rows)
{
    // The transaction opens before the month is read again, so the comparison and the writes
    // belong together.
    shell::ScopedTransaction tx;
    db::Database database = shell::OpenDatabase();
    // Read anew, because the loaded list may be old by now; the comparison below is between what
    // was loaded and this.
    const std::vector<StoredDeposit> now = readMonth(database, month);
    const Work w = workOf(loaded, rows);
    const std::vector<Standing> standing = standingOf(loaded, w, now);
    QStringList gone;
    // Collects deposits touched here whose stored row was changed or deleted elsewhere. One
    // removed on both sides is no conflict. The throw comes before the first write, so a refused
    // save has altered nothing.
    for (size_t i = 0; i < loaded.size(); ++i)
        if (touched(w, loaded, i) && standing[i].same < 0 && !goneOnBoth(w, standing[i], i))
            gone << depositName(loaded[i], w.rowOf[i]);
    if (!gone.isEmpty())
        throw shell::ChangedElsewhere(QStringLiteral("%1（%2）").arg(monthName(month), gone.join(QStringLiteral("、"))));

    for (size_t i = 0; i < loaded.size(); ++i) {
        // Also passes over the deposits left untouched here, so what another computer stored in
        // them stays.
        if (standing[i].same < 0)
            continue;
        // The rowid comes from the new reading: the matching row may have been stored again since
        // the load.
        const qint64 rowid = now[size_t(standing[i].same)].rowid;
        const Deposit* d = w.rowOf[i];
        if (!d) {
            shell::ExecuteSql(QStringLiteral("DELETE FROM NYUK_HYO WHERE rowid = ?"), {rowid});
            continue;
        }
        // Only the figures changed here: the others keep the form they are stored in.
        const Changes c = changesOf(loaded[i].shown, *d);
        // Each figure is bound as a flag and a value, in the order of the statement. If only the
        // amount changed, just KINGAKU takes its value and the other four are set to themselves.
        // The month and GYONO are not touched.
        shell::ExecuteSql(QStringLiteral("UPDATE NYUK_HYO SET KOJICD = CASE WHEN ? THEN ? ELSE KOJICD END,"
                                         " NYUKB = CASE WHEN ? THEN ? ELSE NYUKB END,"
                                         " KINGAKU = CASE WHEN ? THEN ? ELSE KINGAKU END,"
                                         " Tax = CASE WHEN ? THEN ? ELSE Tax END,"
                                         " NYUYMD = CASE WHEN ? THEN ? ELSE NYUYMD END WHERE rowid = ?"),
                          {c.project, StoredProjectCode(d->project), c.kind, d->kind, c.amount, d->amount, c.tax,
                           d->tax, c.received, dateOrNull(ParseDateText(d->receivedText)), rowid});
    }
    // New rows are numbered after the highest number found in the month, counting rows just
    // deleted: 12 gives 13, and 12.5 is cut to 12 and gives 13 too.
    double last = 0;
    for (const StoredDeposit& s : now)
        last = std::max(last, s.gyono);
    std::vector<Deposit> added;
    for (const Deposit* d : w.added)
        added.push_back(*d);
    appendDeposits(monthOf(month).first, 0, added, true, int(std::floor(last)));
    tx.Commit();
}

DepositsMet MeetOthersDeposits(const QDate& month, const std::vector<StoredDeposit>& loaded,
                               const std::vector<Deposit>& rows)
{
    DepositsMet met;
    {
        db::Database database = shell::OpenDatabase();
        const db::ReadSnapshot snapshot(database);
        // The same reading and standing as in the save, but outside its transaction; the result is
        // kept in `met` so that the clerk's choice is applied to what was shown.
        met.now = readMonth(database, month);
    }
    const Work w = workOf(loaded, rows);
    const std::vector<Standing> standing = standingOf(loaded, w, met.now);
    // Two parallel lists by loaded deposit: its part in the message and its row in met.now. -1
    // means it has no part, or no row is left in the file.
    met.partOf.assign(loaded.size(), -1);
    met.nowOf.assign(loaded.size(), -1);
    std::vector<shell::SharedPart> parts;
    for (size_t i = 0; i < loaded.size(); ++i) {
        if (!touched(w, loaded, i) || goneOnBoth(w, standing[i], i))
            continue;
        const Deposit* mine = w.rowOf[i];
        // Either way the row as it stands now; with neither, the deposit was deleted there and its
        // stored side is empty.
        const int j = standing[i].same >= 0 ? standing[i].same : standing[i].changed;
        const Deposit* stored = j >= 0 ? &met.now[size_t(j)].shown : nullptr;
        met.partOf[i] = int(parts.size());
        met.nowOf[i] = j;
        // Of a row changed on both, the figures this screen changed: what a save over it writes.
        const shell::RowSides sides
            = shell::RowFigures(figureCaptions(), mine, stored, &loaded[i].shown, figuresOf);
        // Every deposit touched here becomes a part, also one nobody else changed; `there` marks
        // those that another computer changed or deleted.
        parts.push_back({.name = depositName(loaded[i], mine),
                         .here = true,
                         .there = standing[i].same < 0,
                         .mine = sides.mine,
                         .stored = sides.stored});
    }
    met.changes = shell::OthersChanges(monthName(month), shell::Meeting::Changed, std::move(parts));
    return met;
}

void OverwriteOthersDeposits(const DepositsMet& met, std::vector<StoredDeposit>& loaded)
{
    for (size_t i = 0; i < loaded.size() && i < met.partOf.size(); ++i) {
        // Uncontested deposits need no new base: the next save matches them as it is.
        if (met.partOf[i] < 0 || !met.changes.contested(size_t(met.partOf[i])))
            continue;
        if (met.nowOf[i] >= 0) {
            // Saved over as it stands now: the row as this screen loaded it
            // stays the base, so that only the figures changed here are
            // written and the others keep what the other computer stored.
            const StoredDeposit& now = met.now[size_t(met.nowOf[i])];
            // With the identity of the present row, matchTouched finds it at the next save and the
            // conflict is gone, unless the row changes once more.
            loaded[i].identity = now.identity;
            loaded[i].rowid = now.rowid;
            loaded[i].gyono = now.gyono;
        } else {
            // Deleted there: its row, if the screen keeps it, is stored anew.
            loaded[i].gone = true;
        }
    }
}

std::vector<Deposit> TakeOthersDeposits(const DepositsMet& met, std::vector<StoredDeposit>& loaded,
                                        const std::vector<Deposit>& rows, int* named)
{
    // Worked out against the old list, before it is replaced at the end; the `stored` values of
    // `rows` count in that one.
    const Work w = workOf(loaded, rows);
    const std::vector<StoredDeposit>& now = met.now;
    // Each row read now, with the screen's figures where it changed that
    // deposit and nobody else did.
    std::vector<const Deposit*> shownAs(now.size(), nullptr);
    std::vector<bool> removed(now.size(), false);
    for (size_t i = 0; i < loaded.size() && i < met.partOf.size(); ++i) {
        const int p = met.partOf[i];
        // Passed over are deposits without a part, those where the stored side wins, and those
        // with no row left in the file. The last simply do not appear, since the result is built
        // from `now`.
        if (p < 0 || met.changes.takesStored(size_t(p)) || met.nowOf[i] < 0)
            continue;
        if (w.rowOf[i])
            shownAs[size_t(met.nowOf[i])] = w.rowOf[i];
        else
            removed[size_t(met.nowOf[i])] = true;
    }
    // The first part the box named (parts go in the loaded order) that still
    // has a row of the file.
    int firstNamed = -1;
    for (size_t i = 0; i < loaded.size() && i < met.partOf.size() && firstNamed < 0; ++i)
        if (met.partOf[i] >= 0 && met.changes.contested(size_t(met.partOf[i])) && met.nowOf[i] >= 0)
            firstNamed = met.nowOf[i];
    std::vector<Deposit> out;
    if (named)
        *named = -1;
    // `named` counts in the result, not in `now`: if the named deposit is at 4 and one before it
    // was removed here, it is 3.
    for (size_t j = 0; j < now.size(); ++j) {
        if (removed[j])
            continue;
        if (named && int(j) == firstNamed)
            *named = int(out.size());
        Deposit d = shownAs[j] ? *shownAs[j] : now[j].shown;
        // Now counts in the new list. A kept row still differs from the deposit there, so the next
        // save finds the clerk's changes again.
        d.stored = int(j);
        out.push_back(std::move(d));
    }
    // Typed rows follow the stored ones and belong to no loaded deposit. Rows once marked gone
    // come along here, so they are still stored anew.
    for (const Deposit* a : w.added) {
        Deposit d = *a;
        d.stored = -1;
        out.push_back(std::move(d));
    }
    // showRows writes each row at this place, so the numbers have to run without gaps.
    for (size_t r = 0; r < out.size(); ++r)
        out[r].row = int(r);
    loaded = now;
    return out;
}

void SaveProjectDeposits(double project, const std::vector<Deposit>& rows)
{
    shell::ScopedTransaction tx;
    // Delete and store share one transaction: a failure between them ends before Commit, and the
    // old rows stay. GYONO then runs from 1 over all the project's months, in grid order, and
    // blank rows take no number.
    shell::ExecuteSql(QStringLiteral("DELETE FROM ") + kProjectRows, {StoredProjectCode(project)});
    appendDeposits(QDate(), project, rows, false);
    tx.Commit();
}

}  // namespace entry::deposits
