#include "entry/deposits/deposits_store.h"

#include "entry/deposits/deposit_arithmetic.h"
#include "entry/entry_values.h"
#include "entry/line_check.h"
#include "platform/text/format.h"
#include "shell/database.h"

namespace entry::deposits {

namespace {

const QString kColumns = QStringLiteral("n.KOJICD, n.YMD, n.NYUKB, n.KINGAKU, n.Tax, n.NYUYMD");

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

QVariant dateOrNull(const QDate& date) { return date.isValid() ? QVariant(date) : QVariant(); }

// The figures both screens test once the row's own key has passed.
constexpr FaultFields<4> kFigures{{"NYUKB", "KINGAKU", "Tax", "NYUYMD"}};
static_assert(kMonthDepositFaults.includes(kFigures) && kProjectDepositFaults.includes(kFigures));

const std::optional<CellFault>& checkFigures(LineCheck& check, const Deposit& d)
{
    return check.refuseIf(!IsDepositKind(d.kind), kFigures["NYUKB"], "MSG0110", QStringLiteral("入金区分"))
        .nonZero(d.amount, d.tax, kFigures["KINGAKU"])
        .heldAsYen(d.amount, d.tax, kFigures["KINGAKU"], QStringLiteral("入金額"), kFigures["Tax"])
        .refuseIf(!d.receivedText.trimmed().isEmpty() && !ParseDateText(d.receivedText).isValid(), kFigures["NYUYMD"],
                  "MSG0100", QStringLiteral("入金日"))
        .fault();
}

void appendDeposits(const QDate& month, double project, const std::vector<Deposit>& rows, bool byMonth)
{
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT YMD, GYONO, KOJICD, NYUKB, KINGAKU, Tax, NYUYMD FROM NYUK_HYO"),
                         db::AppendOnly);
    int n = 0;
    for (const Deposit& d : rows) {
        if (byMonth ? !IsMonthRow(d) : !IsProjectRow(d))
            continue;
        rs.AddNew();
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

// The rows each save deletes, by the same conditions.
const QString kMonthRows = QStringLiteral("NYUK_HYO WHERE YMD >= ? AND YMD < ?");
const QString kProjectRows = QStringLiteral("NYUK_HYO WHERE KOJICD = ?");

shell::RowsPrint monthPrint(db::Database& database, const QDate& month)
{
    const MonthRange range = monthOf(month);
    shell::RowsPrint print;
    print.addRows(database, QStringLiteral("SELECT * FROM ") + kMonthRows, {range.first, range.end});
    return print;
}

shell::RowsPrint projectPrint(db::Database& database, double project)
{
    shell::RowsPrint print;
    print.addRows(database, QStringLiteral("SELECT * FROM ") + kProjectRows, {StoredProjectCode(project)});
    return print;
}

}  // namespace

shell::StoredSet StoredMonthDeposits(const QDate& month)
{
    db::Database database = shell::OpenDatabase();
    return {monthPrint(database, month),
            QStringLiteral("%1 の入金").arg(monthOf(month).first.toString(QStringLiteral("yyyy/MM")))};
}

shell::StoredSet StoredProjectDeposits(double project)
{
    db::Database database = shell::OpenDatabase();
    return {projectPrint(database, project),
            QStringLiteral("工事№ %1 の入金").arg(NumberText(StoredProjectCode(project)))};
}

std::vector<Deposit> LoadMonthDeposits(const QDate& month, shell::RowsPrint* print)
{
    const MonthRange range = monthOf(month);
    db::Database database = shell::OpenDatabase();
    const db::ReadSnapshot snapshot(database);
    db::Recordset rs;
    shell::OpenDataQuery(database, rs,
                         QStringLiteral("SELECT ") + kColumns
                             + QStringLiteral(", k.KOJINAME FROM NYUK_HYO n"
                                              " LEFT JOIN KOJI_MST k ON k.KOJICD = n.KOJICD"
                                              " WHERE n.YMD >= ? AND n.YMD < ? ORDER BY n.GYONO, n.rowid"),
                         db::ReadOnly, {range.first, range.end});
    std::vector<Deposit> out;
    for (; !rs.Eof(); rs.MoveNext()) {
        Deposit d = depositOf(rs);
        d.projectName = db::NzText(rs.value(u"KOJINAME"));
        d.row = int(out.size());
        out.push_back(std::move(d));
    }
    rs.Close();
    if (print)
        *print = monthPrint(database, month);
    return out;
}

std::vector<Deposit> LoadProjectDeposits(double project, shell::RowsPrint* print)
{
    db::Database database = shell::OpenDatabase();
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
    return ProjectHead{rs.value(u"KOJINAME"), rs.value(u"KINGAKU")};
}

bool IsMonthRow(const Deposit& d) { return d.project > 0; }

bool IsProjectRow(const Deposit& d)
{
    return !d.monthText.trimmed().isEmpty() || d.kind != 0 || d.amount != 0 || d.tax != 0
           || !d.receivedText.trimmed().isEmpty();
}

std::optional<CellFault> CheckMonthDeposits(const std::vector<Deposit>& rows)
{
    db::Database database = shell::OpenDatabase();
    LineCheck check(database);
    for (const Deposit& d : rows) {
        if (!IsMonthRow(d)) {
            if (d.loaded)
                return FieldFault(d.row, kMonthDepositFaults["KOJICD"], "MSG0010", QStringLiteral("工事№"));
            continue;
        }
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
        check.line(d.row).refuseIf(AmountValue(d.monthText) <= 0 || !ParseMonthText(d.monthText).isValid(),
                                   kProjectDepositFaults["YMD"], "MSG0100", QStringLiteral("処理日"));
        if (const auto& fault = checkFigures(check, d))
            return fault;
    }
    return std::nullopt;
}

void SaveMonthDeposits(const QDate& month, const std::vector<Deposit>& rows)
{
    const MonthRange range = monthOf(month);
    shell::ScopedTransaction tx;
    shell::ExecuteSql(QStringLiteral("DELETE FROM ") + kMonthRows, {range.first, range.end});
    appendDeposits(range.first, 0, rows, true);
    tx.Commit();
}

void SaveProjectDeposits(double project, const std::vector<Deposit>& rows)
{
    shell::ScopedTransaction tx;
    shell::ExecuteSql(QStringLiteral("DELETE FROM ") + kProjectRows, {StoredProjectCode(project)});
    appendDeposits(QDate(), project, rows, false);
    tx.Commit();
}

}  // namespace entry::deposits
