#include "entry/deposits/deposits_store.h"

#include "entry/deposits/deposit_arithmetic.h"
#include "entry/entry_values.h"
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

// What both screens test once the row's own key has passed.
std::optional<CellFault> checkFigures(const Deposit& d, int kindCol, int amountCol, int taxCol, int receivedCol)
{
    if (!IsDepositKind(d.kind))
        return CellFault{d.row, kindCol, QStringLiteral("MSG0110"), QStringLiteral("入金区分")};
    if (d.amount == 0 && d.tax == 0)
        return CellFault{d.row, amountCol, QStringLiteral("MSG0050"), QString()};
    if (!FitsYen(d.amount) || !FitsYen(d.amount + d.tax))
        return CellFault{d.row, amountCol, QStringLiteral("MSG0030"), QStringLiteral("入金額")};
    if (!FitsYen(d.tax))
        return CellFault{d.row, taxCol, QStringLiteral("MSG0030"), QStringLiteral("消費税")};
    if (!d.receivedText.trimmed().isEmpty() && !ParseDateText(d.receivedText).isValid())
        return CellFault{d.row, receivedCol, QStringLiteral("MSG0100"), QStringLiteral("入金日")};
    return std::nullopt;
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

}  // namespace

std::vector<Deposit> LoadMonthDeposits(const QDate& month)
{
    const MonthRange range = monthOf(month);
    db::Database database;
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
    return out;
}

std::vector<Deposit> LoadProjectDeposits(double project)
{
    db::Database database;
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
    for (const Deposit& d : rows) {
        if (!IsMonthRow(d)) {
            if (d.loaded)
                return CellFault{d.row, MonthCol::Project, QStringLiteral("MSG0010"), QStringLiteral("工事№")};
            continue;
        }
        db::Recordset rs(database, QStringLiteral("SELECT 1 FROM KOJI_MST WHERE KOJICD = ?"), db::ReadOnly,
                         {d.project});
        if (rs.Eof())
            return CellFault{d.row, MonthCol::Project, QStringLiteral("MSG0060"), QStringLiteral("工事№")};
        if (auto fault = checkFigures(d, MonthCol::Kind, MonthCol::Amount, MonthCol::Tax, MonthCol::Received))
            return fault;
    }
    return std::nullopt;
}

std::optional<CellFault> CheckProjectDeposits(const std::vector<Deposit>& rows)
{
    for (const Deposit& d : rows) {
        if (!IsProjectRow(d))
            continue;
        if (AmountValue(d.monthText) <= 0 || !ParseMonthText(d.monthText).isValid())
            return CellFault{d.row, ProjectCol::Month, QStringLiteral("MSG0100"), QStringLiteral("処理日")};
        if (auto fault = checkFigures(d, ProjectCol::Kind, ProjectCol::Amount, ProjectCol::Tax, ProjectCol::Received))
            return fault;
    }
    return std::nullopt;
}

void SaveMonthDeposits(const QDate& month, const std::vector<Deposit>& rows)
{
    const MonthRange range = monthOf(month);
    shell::ScopedTransaction tx;
    shell::ExecuteSql(QStringLiteral("DELETE FROM NYUK_HYO WHERE YMD >= ? AND YMD < ?"), {range.first, range.end});
    appendDeposits(range.first, 0, rows, true);
    tx.Commit();
}

void SaveProjectDeposits(double project, const std::vector<Deposit>& rows)
{
    shell::ScopedTransaction tx;
    shell::ExecuteSql(QStringLiteral("DELETE FROM NYUK_HYO WHERE KOJICD = ?"), {StoredProjectCode(project)});
    appendDeposits(QDate(), project, rows, false);
    tx.Commit();
}

}  // namespace entry::deposits
