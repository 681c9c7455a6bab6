/*
 * Moves projects between KOJI_MST and the rows of an editable sheet, and guards against
 * overwriting changes made elsewhere. SheetRowOf builds a row of texts from a record.
 * KeepLoadedRow and the second ReadProject remember, under the code in hundredths, the cells as
 * shown and a print of the stored record. UpdateSheetRows later compares both with the present
 * state, writes the changed rows in one transaction and returns the codes it no longer found,
 * which ShowVanishedProjects can report.
 */
#include "projects/project_sheet.h"

#include "masters/recordmaster/record_store.h"
#include "platform/db/db.h"
#include "projects/project_record.h"
#include "projects/yearly_list_store.h"
#include "shell/database.h"
#include "shell/lookups.h"
#include "shell/messages.h"
#include "shell/pickerlists.h"
#include "shell/shared.h"

namespace projects {

using namespace SheetCol;

std::vector<ListColumn> SheetColumns(const QList<int>& editable)
{
    using widgets::LengthUnit;
    const int off = widgets::ImeMode::Off;
    const int hira = widgets::ImeMode::Hiragana;
    // The entries must stand in the order of the SheetCol numbers, because cells and editable
    // columns are picked by those numbers. The three columns with length 0 show names looked up
    // from a code; UpdateSheetRows doesn't write them.
    std::vector<ListColumn> columns{
        {QStringLiteral("工事№"), 80, 0, 10, LengthUnit::Characters, QStringLiteral("######0.00"), off, false},
        {QStringLiteral("工事名(略)"), 120, 0, ShortNameBytes, LengthUnit::Bytes, {}, hira, false},
        {QStringLiteral("関連工事№"), 80, 0, 10, LengthUnit::Characters, QStringLiteral("######0.00"), off, false},
        {QStringLiteral("部№"), 80, 0, 2, LengthUnit::Characters, {}, off, false},
        {QStringLiteral("契約金   "), 95, 0, 11, LengthUnit::Characters, {}, off, true},
        {QStringLiteral("実行予算  "), 95, 0, 11, LengthUnit::Characters, {}, off, true},
        {QStringLiteral("担当№"), 60, 0, 4, LengthUnit::Bytes, {}, off, false},
        {QStringLiteral("担当名"), 90, 0, 0, LengthUnit::Characters, {}, off, false},
        {QStringLiteral("延面積"), 70, 0, 8, LengthUnit::Characters, QStringLiteral("#####0.0"), off, false},
        {QStringLiteral("年度"), 80, 0, 4, LengthUnit::Characters, {}, off, false},
        {QStringLiteral("工事名"), 200, 0, FullNameBytes, LengthUnit::Bytes, {}, hira, false},
        {QStringLiteral("部名"), 80, 0, 0, LengthUnit::Characters, {}, off, false},
        {QStringLiteral("消費税   "), 95, 0, 11, LengthUnit::Characters, {}, off, true},
        {QStringLiteral("    工期"), 95, 0, KoukiBytes, LengthUnit::Bytes, {}, off, false},
        {QStringLiteral("顧客№"), 60, 0, 7, LengthUnit::Bytes, {}, off, false},
        {QStringLiteral("顧客名"), 90, 0, 0, LengthUnit::Characters, {}, off, false},
        {QStringLiteral("完成月"), 70, 0, 7, LengthUnit::Characters, {}, off, false},
    };
    for (int c : editable)
        columns[static_cast<size_t>(c)].style = widgets::ColStyle::Text;
    return columns;
}

QStringList SheetRowOf(const QVariantMap& project, shell::Lookups& names)
{
    // Field names are compared without regard to case, so "Tax" also finds "TAX". A missing field
    // gives an invalid value, which the number cells show as "0".
    const auto field = [&](const char* name) {
        for (auto it = project.cbegin(); it != project.cend(); ++it)
            if (it.key().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return it.value();
        return QVariant();
    };
    const auto num = [&](const char* name) { return PlainNumber(NumberOf(field(name))); };
    const auto text = [&](const char* name) { return db::NzText(field(name)); };
    QStringList r;
    // The row needs all its cells first, since the assignments below go to existing positions.
    for (int c = 0; c < Count; ++c)
        r << QString();
    r[Code] = num("KOJICD");
    r[ShortName] = text("KOJINM");
    r[GroupCode] = num("KANKOJICD");
    r[WorkType] = num("BUCD");
    r[Amount] = num("KINGAKU");
    r[Budget] = num("ZIKKOKIN");
    r[Manager] = text("TANTOCD");
    // Uses the code cell filled just above, so the order matters; the work type and customer names
    // depend on their code cells in the same way.
    r[ManagerName] = names.GetSyaiName(r[Manager]);
    r[Area] = num("MENSEKI");
    r[Year] = num("NENDO");
    r[FullName] = text("KOJINAME");
    r[WorkTypeName] = names.GetBumeName(int(AmountOfText(r[WorkType])));
    r[Tax] = num("Tax");
    r[Kouki] = text("KOUKI");
    r[Customer] = text("KKYACD");
    r[CustomerName] = names.GetKkyaName(r[Customer]);
    r[Completion] = MonthText(StoredDate(field("KANSEIYM")));
    return r;
}

QVariant StoredSheetValue(const QVariantMap& project, int col)
{
    // The column must be ShortName, FullName or Kouki, as any other number would read KOUKI.
    const QLatin1String name(col == ShortName ? "KOJINM" : col == FullName ? "KOJINAME" : "KOUKI");
    for (auto it = project.cbegin(); it != project.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return db::asStored(it.value());
    return db::asStored(QVariant());
}

std::optional<QVariantMap> ReadProject(double code)
{
    return masters::ReadRecord(kProjectTable, QStringLiteral("KOJICD"), ProjectCode(code));
}

qint64 SheetKey(const QStringList& row)
{
    // Whole hundredths make an exact map key, which a double would not reliably be: "12.5" and
    // "12.50" both give 1250.
    return std::llround(ProjectCode(AmountOfText(row.value(Code))) * 100);
}

void KeepLoadedRow(masters::LoadedCodes& loaded, const QStringList& row)
{
    // Rows without a positive code have no project to compare with. For the others only the cells
    // are replaced; a stored print already held under the key stays.
    if (!row.value(Code).trimmed().isEmpty() && AmountOfText(row.value(Code)) > 0)
        loaded[SheetKey(row)].cells = {row};
}

std::optional<QVariantMap> ReadProject(double code, masters::LoadedCodes& loaded)
{
    db::Database database = shell::OpenDatabase();
    const db::ReadSnapshot snapshot(database);
    std::optional<QVariantMap> project = ReadProject(code);
    const masters::CodeTable table = ProjectCodes();
    const qint64 key = std::llround(ProjectCode(code) * 100);
    // Starts again from an empty print, so nothing of an earlier load remains in it. The cells are
    // left alone and are set by KeepLoadedRow.
    loaded[key].stored = shell::RowsPrint();
    masters::ReadCodePrints(database, table, table.match, {table.bound(key)}, loaded);
    return project;
}

// Works in two passes: the first finds rows that need no writing and projects changed elsewhere,
// the second writes. Without loaded the first pass is skipped and each row with a positive code is
// written.
QList<double> UpdateSheetRows(const SheetRows& rows, SheetFields fields, const std::vector<QVariantList>& kept,
                              const masters::LoadedCodes* loaded)
{
    // Both statements begin with the same four fields and end with the code, so the parameters
    // below can be built in one sequence with the other nine put in between.
    const bool shown = fields == SheetFields::Shown;
    const QString sql = shown ? QStringLiteral("UPDATE KOJI_MST SET KINGAKU = ?, ZIKKOKIN = ?, Tax = ?, KANSEIYM = ?, "
                                               "KOJINM = ?, KANKOJICD = ?, BUCD = ?, TANTOCD = ?, MENSEKI = ?, "
                                               "NENDO = ?, KOJINAME = ?, KOUKI = ?, KKYACD = ? WHERE KOJICD = ?")
                              : QStringLiteral("UPDATE KOJI_MST SET KINGAKU = ?, ZIKKOKIN = ?, Tax = ?, KANSEIYM = ? "
                                               "WHERE KOJICD = ?");
    const auto cell = [](const QStringList& row, int col) { return col < row.size() ? row[col] : QString(); };
    QList<double> vanished;
    // Opened before the check, so that the comparison and the writes belong to the same
    // transaction.
    shell::ScopedTransaction tx;
    db::Database database = db::Database::Open(shell::DatabasePath());
    // The rows to write: changed since the load, each project still as loaded.
    const masters::CodeTable table = ProjectCodes();
    const QString select = QStringLiteral("SELECT * FROM KOJI_MST WHERE %1").arg(table.match);
    // Rows start as to be written; one whose project has no loaded entry stays so and is written
    // without a comparison.
    std::vector<bool> write(rows.size(), true);
    QStringList changedElsewhere;
    for (size_t i = 0; loaded && i < rows.size(); ++i) {
        const QStringList& row = rows[i];
        if (row.value(Code).trimmed().isEmpty() || AmountOfText(row.value(Code)) <= 0)
            continue;
        const qint64 key = SheetKey(row);
        const auto l = loaded->find(key);
        if (l == loaded->end())
            continue;
        // An untouched row is left out before its project is compared. A change made elsewhere to
        // that project therefore neither stops the save nor gets overwritten with old cells.
        if (!l->second.cells.empty() && l->second.cells.front() == row) {
            write[i] = false;
            continue;
        }
        shell::RowsPrint now;
        now.addRows(database, select, {table.bound(key)});
        // One gone since is told as gone, below.
        if (now.rows() > 0 && !(now == l->second.stored))
            changedElsewhere << table.name(key);
    }
    // Thrown after all rows are checked and before the first update, so the message names every
    // conflicting project and none of the rows has been written.
    if (!changedElsewhere.isEmpty())
        throw shell::ChangedElsewhere(changedElsewhere.join(u'、'));
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!write[i])
            continue;
        const QStringList& row = rows[i];
        const auto name = [&](int col, int bytes) {
            // A valid kept value is written back exactly as it is, without trimming or cutting.
            // The kept list may be shorter than the rows or lack the column; the cell text is then
            // fitted to its byte limit, 20 bytes for the short name.
            const QVariant stored = i < kept.size() ? kept[i].value(col) : QVariant();
            return stored.isValid() ? stored : QVariant(FitName(cell(row, col), bytes));
        };
        const double number = AmountOfText(cell(row, Code));
        if (cell(row, Code).trimmed().isEmpty() || number <= 0)
            continue;
        const double code = ProjectCode(number);
        // Stored as the first of the month: "2005/04/17" becomes 2005-04-01. Empty or unreadable
        // text gives an invalid date, and the field is set to Null.
        const QDate month = MonthStart(DateOfText(cell(row, Completion)));
        db::Params params{AmountOfText(cell(row, Amount)), AmountOfText(cell(row, Budget)),
                          AmountOfText(cell(row, Tax)), month.isValid() ? QVariant(month) : QVariant()};
        if (shown) {
            const double group = AmountOfText(cell(row, GroupCode));
            // A project without a related code becomes its own group: code 12.5 with an empty cell
            // stores 12.5 in KANKOJICD.
            params << name(ShortName, ShortNameBytes) << (group == 0 ? code : ProjectCode(group))
                   << qint64(std::nearbyint(AmountOfText(cell(row, WorkType)))) << cell(row, Manager).trimmed()
                   << AmountOfText(cell(row, Area)) << qint64(std::nearbyint(AmountOfText(cell(row, Year))))
                   << name(FullName, FullNameBytes) << name(Kouki, KoukiBytes) << cell(row, Customer).trimmed();
        }
        // Has to be added last, as it fills the question mark of the WHERE clause.
        params << code;
        // A missing project doesn't stop the save; the other rows are still written and committed.
        if (database.Execute(sql, params) == 0)
            vanished << code;
    }
    database.Close();
    tx.Commit();
    return vanished;
}

void ShowVanishedProjects(const QList<double>& codes)
{
    // Lets a caller pass on the result of UpdateSheetRows unchecked, with no message when nothing
    // vanished.
    if (codes.isEmpty())
        return;
    QStringList texts;
    for (double code : codes)
        texts << shell::ProjectCodeText(code);
    shell::ShowMessage(QStringLiteral("MSG0060"), shell::MsgOk,
                       QStringLiteral("工事№ %1").arg(texts.join(QStringLiteral("、"))));
}

}  // namespace projects
