/*
 * Reads the projects of a listing into rows of cell text, checks the edited rows and writes the
 * changed ones back. LoadYearList also hands out the stored names and, for each code, the cells
 * and fingerprints that SaveYearList later compares against. Codes are matched as whole hundredths
 * throughout, so equal codes meet whatever their spelling. CheckYearList has to run before
 * SaveYearList in the same transaction, because the save itself does not look for duplicates or
 * missing masters.
 */
#include "projects/yearly_list_store.h"

#include "platform/db/db.h"
#include "projects/project_list.h"
#include "projects/project_record.h"
#include "shell/codes.h"
#include "shell/database.h"
#include "shell/lookups.h"
#include "shell/pickerlists.h"
#include "shell/wildcards.h"

#include <QHash>

#include <cmath>

namespace projects {

namespace {

// The listing as a condition on KOJI_MST, its values appended to params.
QString listingCondition(const ProjectListing& listing, db::Params& params)
{
    // A year above 0 wins over a name; with neither, the condition is the constant 1 and every
    // project matches. The condition has at most one placeholder, and its value goes to the end of
    // params, so a caller with placeholders before it must have put its own values in first.
    if (listing.year > 0) {
        params << listing.year;
        return QStringLiteral("NENDO = ?");
    }
    if (!listing.nameText.isEmpty()) {
        // The typed part is matched as literal text: wildcard characters in it are escaped, which
        // is why the condition names an escape character.
        params << shell::LiteralContainsPattern(listing.nameText);
        return QStringLiteral("KOJINM LIKE ? ESCAPE '\\'");
    }
    return QStringLiteral("1");
}

// A row shorter than the column number reads as an empty cell instead of running past its end.
QString cell(const QStringList& row, int col) { return col < row.size() ? row[col] : QString(); }

double number(const QStringList& row, int col) { return AmountOfText(cell(row, col)); }

// A project code as the save files it: in hundredths, as it is stored.
qint64 codeKey(double code) { return std::llround(ProjectCode(code) * 100); }

QVariant storedDay(const QString& text)
{
    // Text that reads as no date is stored as Null. CheckYearList refuses such text in the
    // completion month beforehand, so there only an empty cell becomes Null.
    const QDate d = MonthStart(DateOfText(text));
    return d.isValid() ? QVariant(d) : QVariant();
}

}  // namespace

// Decides which rows count as projects. The load, the check and the save all ask it, so blank rows
// at the end of the grid, with just a year and zeros, are neither refused nor stored.
bool RowHasCode(const QStringList& row)
{
    return !cell(row, YearCol::Code).trimmed().isEmpty() && number(row, YearCol::Code) > 0;
}

// Tells the shared code-by-code save how KOJI_MST is keyed. A stored code becomes whole hundredths
// and is turned back for the query: 1234.5 is keyed as 123450 and bound as 1234.5. Whole numbers
// compare exactly where doubles might not. A Null code has no key.
masters::CodeTable ProjectCodes()
{
    masters::CodeTable t;
    t.table = QStringLiteral("KOJI_MST");
    t.codeField = QStringLiteral("KOJICD");
    t.match = QStringLiteral("KOJICD = ?");
    t.codeOf = [](const QVariant& stored) -> std::optional<qint64> {
        if (stored.isNull())
            return std::nullopt;
        return codeKey(NumberOf(stored));
    };
    t.bound = [](qint64 code) { return QVariant(double(code) / 100); };
    t.name = [](qint64 code) { return QStringLiteral("工事№ %1").arg(PlainNumber(double(code) / 100)); };
    return t;
}

// Returns one row of cell text per stored project, in code order. `stored` and `codes` may be
// null; when given, they are appended to, so the caller passes them empty. Entry i of `stored`
// belongs to row i of the result.
YearListRows LoadYearList(const ProjectListing& listing, masters::KeptCells* stored, masters::LoadedCodes* codes)
{
    db::Params params;
    const QString where = listingCondition(listing, params);
    db::Database database = shell::OpenDatabase();
    // The rows and their fingerprints as of one moment.
    db::ReadSnapshot snapshot(database);
    db::Recordset rs;
    // Just the fixed condition text is put into the statement; the year or the name goes in as a
    // parameter.
    shell::OpenDataQuery(database, rs, QStringLiteral("SELECT * FROM KOJI_MST WHERE %1 ORDER BY KOJICD").arg(where),
                         db::ReadOnly, params);
    shell::Lookups names;
    const auto num = [&](const char* field) { return PlainNumber(NumberOf(rs.value(field))); };
    const auto text = [&](const char* field) { return db::NzText(rs.value(field)); };
    YearListRows rows;
    for (; !rs.Eof(); rs.MoveNext()) {
        QStringList r;
        r.reserve(YearCol::Count);
        // All cells exist from the start, so the assignments below can go by column number in any
        // order.
        for (int c = 0; c < YearCol::Count; ++c)
            r << QString();
        r[YearCol::Code] = num("KOJICD");
        r[YearCol::ShortName] = text("KOJINM");
        r[YearCol::GroupCode] = num("KANKOJICD");
        r[YearCol::WorkType] = num("BUCD");
        r[YearCol::Contract] = num("KEISKB");
        r[YearCol::Amount] = num("KINGAKU");
        r[YearCol::Budget] = num("ZIKKOKIN");
        r[YearCol::Customer] = text("KKYACD");
        r[YearCol::Manager] = text("TANTOCD");
        r[YearCol::Year] = num("NENDO");
        r[YearCol::Completion] = MonthText(StoredDate(rs.value("KANSEIYM")));
        r[YearCol::FullName] = text("KOJINAME");
        r[YearCol::Site] = num("BASYOCD");
        r[YearCol::Subcontract] = num("UKEKB");
        r[YearCol::Tax] = num("Tax");
        r[YearCol::PC] = num("PC");
        r[YearCol::Start] = DateText(StoredDate(rs.value("Startym")));
        r[YearCol::End] = DateText(StoredDate(rs.value("Endym")));
        r[YearCol::Sales] = text("EIGYOCD");
        r[YearCol::Area] = num("MENSEKI");
        r[YearCol::Kouki] = text("KOUKI");
        r[YearCol::WorkTypeName] = names.GetBumeName(int(AmountOfText(r[YearCol::WorkType])));
        r[YearCol::ContractName] = names.GetKkubName(int(AmountOfText(r[YearCol::Contract])));
        r[YearCol::CustomerName] = names.GetKkyaName(r[YearCol::Customer]);
        r[YearCol::ManagerName] = names.GetSyaiName(r[YearCol::Manager]);
        r[YearCol::SiteName] = names.GetBasyoName(int(AmountOfText(r[YearCol::Site])));
        r[YearCol::SubcontractName] = names.GetUkkbName(int(AmountOfText(r[YearCol::Subcontract])));
        r[YearCol::SalesName] = names.GetSyaiName(r[YearCol::Sales]);
        if (stored) {
            // Keeps the three names exactly as stored beside their displayed text, so that the
            // save can put an untouched name back unchanged.
            QVariantList values(YearCol::Count);
            values[YearCol::ShortName] = rs.asStored("KOJINM");
            values[YearCol::FullName] = rs.asStored("KOJINAME");
            values[YearCol::Kouki] = rs.asStored("KOUKI");
            stored->push_back(std::move(values));
        }
        rows.push_back(std::move(r));
    }
    rs.Close();
    // Files the loaded cells under their code; several stored rows with one code are collected in
    // the same entry. The query for the prints contains the condition once, so the same params fit
    // it.
    if (codes) {
        for (const QStringList& row : rows)
            if (RowHasCode(row))
                (*codes)[codeKey(number(row, YearCol::Code))].cells.push_back(row);
        // Each listed code's rows wherever they stand: the save replaces them all.
        ReadCodePrints(database, ProjectCodes(),
                       QStringLiteral("KOJICD IN (SELECT KOJICD FROM KOJI_MST WHERE %1)").arg(where), params,
                       *codes);
    }
    return rows;
}

// True when the code is also stored on a row that the listing does not show. In a listing of 2024,
// a code stored under 2023 counts, while one stored under 2024 does not, as the save replaces that
// one. In a listing of every project the condition is 1 and nothing is outside. ifnull makes a row
// with a Null year count as outside; without it, NOT Null would drop the row.
bool CodeOutsideListing(const ProjectListing& listing, double code)
{
    // The code's placeholder stands first in the statement, so its value has to be in params
    // before listingCondition() appends its own.
    db::Params params{ProjectCode(code)};
    const QString where = listingCondition(listing, params);
    db::Database database;
    db::Recordset rs;
    shell::OpenDataQuery(
        database, rs,
        QStringLiteral("SELECT count(*) AS OUTSIDE FROM KOJI_MST WHERE KOJICD = ? AND NOT ifnull(%1, 0)").arg(where),
        db::ReadOnly, params);
    return rs.value(u"OUTSIDE").toInt() > 0;
}

// Returns the first fault found, going row by row from the top, with the cell to show and the
// message; no value means that the rows may be saved. It reads the database, so it belongs in the
// save's transaction.
std::optional<masters::CellFault> CheckYearList(const ProjectListing& listing, const YearListRows& rows)
{
    const auto refusal = [](int row, int col, const char* id, const QString& param) {
        return masters::CellFault{row, col, QString::fromLatin1(id), param};
    };
    QHash<qint64, int> firstRow;
    const int n = static_cast<int>(rows.size());
    // Rows without a code keep -1, which no real key can equal, so they never match as duplicates.
    std::vector<qint64> codes(static_cast<size_t>(n), -1);
    for (int r = 0; r < n; ++r) {
        if (!RowHasCode(rows[static_cast<size_t>(r)]))
            continue;
        const qint64 key = std::llround(ProjectCode(number(rows[static_cast<size_t>(r)], YearCol::Code)) * 100);
        codes[static_cast<size_t>(r)] = key;
        if (!firstRow.contains(key))
            firstRow.insert(key, r);
    }
    const QString codeParam = QStringLiteral("工事№");
    for (int r = 0; r < n; ++r) {
        const QStringList& row = rows[static_cast<size_t>(r)];
        if (!RowHasCode(row))
            continue;
        const qint64 key = codes[static_cast<size_t>(r)];
        // Reports the other row of a pair. With one code on rows 3 and 7, the pass for row 3 finds
        // row 7 and the fault points there, at the later entry.
        for (int o = 0; o < n; ++o)
            if (o != r && codes[static_cast<size_t>(o)] == key)
                return refusal(o, YearCol::Code, "MSG0130", codeParam);
        const double code = number(row, YearCol::Code);
        if (code > MaxProjectCode)
            return refusal(r, YearCol::Code, "MSG0110", codeParam);
        if (CodeOutsideListing(listing, code))
            return refusal(r, YearCol::Code, "MSG0130", codeParam);
        if (number(row, YearCol::Year) == 0)
            return refusal(r, YearCol::Year, "MSG0010", QStringLiteral("年度"));
        // Work type is mandatory: an empty or unknown one is refused, unlike the codes below,
        // which may be left empty.
        if (!shell::MasterName(shell::master::Bume, number(row, YearCol::WorkType)))
            return refusal(r, YearCol::WorkType, "MSG0010", QStringLiteral("工種№"));
        struct Coded {
            int col;
            const shell::MasterTable& master;
            const char16_t* param;
        };
        for (const Coded& c : {Coded{YearCol::Manager, shell::master::Syai, u"担当№"},
                               Coded{YearCol::Customer, shell::master::Kkya, u"顧客№"},
                               Coded{YearCol::Sales, shell::master::Syai, u"営業№"}}) {
            // Trimmed as the save trims it, so the code looked up is the one that gets stored. An
            // empty code passes.
            const QString t = cell(row, c.col).trimmed();
            const bool text = c.master.textCodes();
            // A class or site of 0 (a Null as loaded) names nothing.
            if (t.isEmpty() || (!text && AmountOfText(t) == 0))
                continue;
            const QVariant key = text ? QVariant(t) : QVariant(AmountOfText(t));
            if (!shell::MasterName(c.master, key))
                return refusal(r, c.col, "MSG0060", QString::fromUtf16(c.param));
        }
        const QString month = cell(row, YearCol::Completion).trimmed();
        // Unreadable text is refused here because storedDay() would otherwise turn it into Null
        // and the month would be lost silently.
        if (!month.isEmpty() && !DateOfText(month).isValid())
            return refusal(r, YearCol::Completion, "MSG0100", QStringLiteral("完成月"));
    }
    return std::nullopt;
}

void SaveYearList(const ProjectListing&, const YearListRows& rows, const masters::KeptCells& kept,
                  const masters::LoadedCodes& loaded)
{
    // Maps each code to its grid row. A second row with the same code would replace the first
    // here, which is why the duplicate check must come before.
    masters::CodeRows now;
    for (size_t i = 0; i < rows.size(); ++i)
        if (RowHasCode(rows[i]))
            now[codeKey(number(rows[i], YearCol::Code))] = masters::CodeRow{int(i), rows[i]};
    // The callback gets the index of a row to write and adds a complete new record rather than
    // editing the old one. Every field has to be set here, those of the hidden columns included,
    // or its value would be lost with the record it replaces.
    masters::SaveChangedCodes(ProjectCodes(), loaded, now, [&](db::Recordset& rs, int r) {
        const size_t i = size_t(r);
        const QStringList& row = rows[i];
        const auto name = [&](int col, int bytes) {
            // A valid kept value means that the name is to go back as stored; otherwise the cell's
            // text is cut to the field's bytes.
            const QVariant stored = i < kept.size() ? kept[i].value(col) : QVariant();
            return stored.isValid() ? stored : QVariant(FitName(cell(row, col), bytes));
        };
        const double code = ProjectCode(number(row, YearCol::Code));
        const double group = number(row, YearCol::GroupCode);
        rs.AddNew();
        rs.setValue("KOJICD", code);
        rs.setValue("KOJINM", name(YearCol::ShortName, ShortNameBytes));
        // A group of 0 is stored as the project's own code, as codeRule() fills it in the grid.
        rs.setValue("KANKOJICD", group == 0 ? code : ProjectCode(group));
        // Class, site and year codes are stored as whole numbers, so the cell's value is rounded
        // first.
        rs.setValue("BUCD", qint64(std::nearbyint(number(row, YearCol::WorkType))));
        rs.setValue("KEISKB", qint64(std::nearbyint(number(row, YearCol::Contract))));
        rs.setValue("KINGAKU", number(row, YearCol::Amount));
        rs.setValue("ZIKKOKIN", number(row, YearCol::Budget));
        rs.setValue("KKYACD", cell(row, YearCol::Customer).trimmed());
        rs.setValue("TANTOCD", cell(row, YearCol::Manager).trimmed());
        rs.setValue("NENDO", qint64(std::nearbyint(number(row, YearCol::Year))));
        rs.setValue("KANSEIYM", storedDay(cell(row, YearCol::Completion)));
        rs.setValue("KOJINAME", name(YearCol::FullName, FullNameBytes));
        rs.setValue("BASYOCD", qint64(std::nearbyint(number(row, YearCol::Site))));
        rs.setValue("UKEKB", qint64(std::nearbyint(number(row, YearCol::Subcontract))));
        rs.setValue("Tax", number(row, YearCol::Tax));
        rs.setValue("PC", number(row, YearCol::PC));
        rs.setValue("Startym", storedDay(cell(row, YearCol::Start)));
        rs.setValue("Endym", storedDay(cell(row, YearCol::End)));
        rs.setValue("EIGYOCD", cell(row, YearCol::Sales).trimmed());
        rs.setValue("MENSEKI", number(row, YearCol::Area));
        rs.setValue("KOUKI", name(YearCol::Kouki, KoukiBytes));
        rs.Update();
    });
}

}  // namespace projects
