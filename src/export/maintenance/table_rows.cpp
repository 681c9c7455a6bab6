// A table file's header and records read into the values its table takes.
#include "export/maintenance/table_rows.h"

#include "shell/codes.h"

#include <QDir>

namespace maintenance {

namespace {

// The whole-number fields held in 16 bits (-32768 to 32767); every other
// INTEGER field of these tables holds 32. The database declares both
// INTEGER, so the width is the program's own.
constexpr struct {
    const char* table;
    // Names are split at commas and compared whole, so a space after a comma would keep a field
    // from matching and leave it at 32 bits.
    const char* fields;
} kShortFields[] = {
    {"GYOS_MST", "GYOSCD,MITUCD,ZAIMCD,HOUHOU,SIHAKB,KAMOKU,UKENO,HARAIBI"},
    {"KKYA_MST", "SIMEBI,BUNCD"},
    {"KOJI_MST", "NENDO,BUCD,KEISKB,UKEKB"},
    {"BUME_MST", "BUCD"},
    {"ZAIM_MST", "ZAIMCD,DAICD,GCODE,KCODE,HCODE"},
    {"MITU_MST", "MITUCD,DAICD"},
    {"SKUB_MST", "SITAKB"},
    {"KBUN_MST", "BUNCD"},
    {"SIKA_MST", "HOUKB"},
    {"UKKB_MST", "UKEKB"},
    {"KKUB_MST", "KEIKB"},
    {"SEIK_HYO", "GYOSCD,HARAIBI,GYONO,ZAIMCD,MITUCD,YOSANCD,KAZEI"},
    {"SIHA_HYO", "GYOSCD,HARAIBI,HOUHOU"},
    {"MITU_HYO", "MITUCD"},
    {"CYUM_HYO", "GYONO,GYOSCD,MITUCD,TEGAWARI"},
    {"NYUK_HYO", "GYONO,NYUKB"},
    {"KEIS_HYO", "KNO,NENDO,BUCD,KEISKB,UKEKB"},
};

QString wholeRangeText(int bits)
{
    return bits == 16 ? QStringLiteral("整数の項目（-32768 ～ 32767）に入らない値です。")
                      : QStringLiteral("長整数の項目（-2147483648 ～ 2147483647）に入らない値です。");
}

// A header of more names than this is refused.
constexpr int kMaxHeaderNames = 51;

// The three texts go in with one arg call, so a value that itself contains something like %4 is
// shown as it stands and not filled in again.
QString fieldFault(int line, const QString& field, const QString& value, const QString& reason)
{
    return QStringLiteral("%1 行目、項目 %2 の値「%3」: %4").arg(line).arg(field, value, reason);
}

// A text column with a negative maxBytes does not count, nor does any kind other than text or
// date: bare values there tell nothing.
bool quotedWhenWritten(const db::TableColumn& column)
{
    return column.kind == db::ColumnKind::Date || (column.kind == db::ColumnKind::Text && column.maxBytes >= 0);
}

}  // namespace

// The column's kind is not looked at here: any name not listed gives 32, so matchHeader asks only
// for Integer columns.
int wholeBits(const QString& table, const QString& field)
{
    for (const auto& t : kShortFields)
        if (table.compare(QLatin1String(t.table), Qt::CaseInsensitive) == 0)
            for (const QString& f : QString::fromLatin1(t.fields).split(u','))
                if (field.compare(f, Qt::CaseInsensitive) == 0)
                    return 16;
    return 32;
}

// Takes the first record off `records`, so eachRow then starts at the data. t.info and t.file must
// be set before, and t must be fresh: slotOfField and insertColumns are appended to, not cleared.
bool matchHeader(TableData& t, CsvRecords& records, QString* problem)
{
    std::vector<CsvRecords::Field> header;
    CsvFault fault;
    // next() returns false both at the end of the input and on a fault; only a fault carries a
    // reason.
    if (!records.next(header, &fault)) {
        *problem = fault.reason.isEmpty() ? QStringLiteral("ファイルが空です（1 行目の項目名がありません）。")
                                          : QStringLiteral("1 行目: %1").arg(fault.reason);
        return false;
    }
    // Names the table does not have count too: 51 pass, 52 are refused.
    if (int(header.size()) > kMaxHeaderNames) {
        *problem = QStringLiteral("1 行目の項目名が %1 個あります（%2 個までです）。")
                       .arg(header.size())
                       .arg(kMaxHeaderNames);
        return false;
    }
    const auto& columns = t.info->columns;
    t.slotOfColumn.assign(columns.size(), -1);
    for (const CsvRecords::Field& f : header) {
        QString name = shownValue(f);
        name.remove(u'"');
        // Names compare without regard to case, as the database's do.
        const int column = t.info->indexOf(name);
        if (column < 0) {
            t.slotOfField.push_back(-1);
            continue;
        }
        // A column named twice keeps one slot. For a header A,B,A the fields get slots 0,1,0 and
        // the INSERT names two columns; in eachRow the later A overwrites the earlier.
        if (t.slotOfColumn[size_t(column)] < 0) {
            t.slotOfColumn[size_t(column)] = int(t.insertColumns.size());
            t.insertColumns.push_back(column);
        }
        t.slotOfField.push_back(t.slotOfColumn[size_t(column)]);
    }
    // Read as it stands, such a file would refill the table with rows of
    // nothing but defaults.
    if (t.insertColumns.empty()) {
        *problem = QStringLiteral("ファイル %2 の 1 行目の項目名に、表 %1 の項目が一つもありません。")
                       .arg(t.file.table, QDir::toNativeSeparators(t.file.path));
        return false;
    }
    const QString table = t.file.table.toUpper();
    if (table == QLatin1String("SEIK_HYO") || table == QLatin1String("SIHA_HYO")) {
        const int c = t.info->indexOf(u"HARAIBI");
        // payDay stays -1 when the file lacks the column; eachRow skips negative slots first, so
        // -1 matches no field.
        if (c >= 0)
            t.payDay = t.slotOfColumn[size_t(c)];
    }
    QStringList names, marks;
    t.bitsOfSlot.clear();
    for (int c : t.insertColumns) {
        names << columns[size_t(c)].name;
        marks << QStringLiteral("?");
        // A 0 here switches off the range check in eachRow for that slot.
        t.bitsOfSlot.push_back(columns[size_t(c)].kind == db::ColumnKind::Integer
                                   ? wholeBits(t.file.table, columns[size_t(c)].name)
                                   : 0);
    }
    // Names and marks follow insertColumns, the same order as the values in a row, so slot n binds
    // to the n-th mark. The column names are the table's own spelling, not the header's.
    t.insertSql
        = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t.file.table, names.join(u','), marks.join(u','));
    return true;
}

// Rows are handed on as they are read, so `take` has already had those before a faulty record when
// this returns false; the caller must be ready to undo them. The same list is refilled for the
// next record, so a row to be kept must be copied.
bool eachRow(const TableData& t, CsvRecords& records, const std::function<void(const QVariantList&, int)>& take,
             QString* problem, BareValue* bare)
{
    std::vector<CsvRecords::Field> fields;
    CsvFault fault;
    QVariantList row;
    const auto& columns = t.info->columns;
    while (records.next(fields, &fault)) {
        const int line = records.line();
        // Skipped names count here as well: a header of five names, two of them unknown, still
        // needs five values in each record.
        if (fields.size() != t.slotOfField.size()) {
            *problem = QStringLiteral("%1 行目: 値が %2 個あります（1 行目の項目名は %3 個です）。")
                           .arg(line)
                           .arg(fields.size())
                           .arg(t.slotOfField.size());
            return false;
        }
        // Every slot is some field's of the header, and so of every record.
        row.resize(qsizetype(t.insertColumns.size()));
        for (size_t i = 0; i < fields.size(); ++i) {
            const int slot = t.slotOfField[i];
            if (slot < 0)
                continue;
            const db::TableColumn& column = columns[size_t(t.insertColumns[size_t(slot)])];
            QString reason;
            QVariant v;
            if (!readValue(column, fields[i], &v, &reason)) {
                *problem = fieldFault(line, column.name, shownValue(fields[i]), reason);
                return false;
            }
            // The width the program holds the field in: a wider value would
            // be stored as it stands and read back as another.
            if (const int bits = t.bitsOfSlot[size_t(slot)]; bits > 0) {
                const qint64 n = v.toLongLong();
                // The lower bound is -top - 1, so 16 bits take -32768 to 32767, and 40000 is
                // refused.
                const qint64 top = bits == 16 ? 32767 : 2147483647;
                if (n > top || n < -top - 1) {
                    *problem = fieldFault(line, column.name, shownValue(fields[i]), wholeRangeText(bits));
                    return false;
                }
            }
            // An empty cell stands bare in every spreadsheet's save, however
            // careful, and reads as "" would: only a value tells.
            if (bare && bare->line == 0 && !fields[i].quoted && quotedWhenWritten(column)) {
                QString shown = shownValue(fields[i]);
                if (!shown.trimmed().isEmpty())
                    *bare = {line, column.name, std::move(shown)};
            }
            // Done after the range check and before checkStorable, so the value checked for
            // storage is the one the row gets. The type test must come first, since the cast reads
            // the variant's data as an int.
            if (slot == t.payDay && db::typeOf(v) == QMetaType::Int)
                v = shell::codes::PayDayKey(*static_cast<const int*>(v.constData()));
            try {
                db::checkStorable(*t.info, t.insertColumns[size_t(slot)], v);
            } catch (const db::Error& e) {
                // The error text may open with the table and column; fieldFault names the field
                // itself, so that part is cut.
                QString why = e.text();
                const QString prefix = QStringLiteral("%1.%2: ").arg(t.info->name, column.name);
                if (why.startsWith(prefix))
                    why = why.mid(prefix.size());
                *problem = fieldFault(line, column.name, shownValue(fields[i]), why);
                return false;
            }
            row[slot] = std::move(v);
        }
        take(row, line);
    }
    // The loop also ends on a fault, which only the reason tells from the end of the file.
    // fault.field counts from 0, so 2 is shown as the third value; a negative one means no single
    // value is to blame.
    if (!fault.reason.isEmpty()) {
        *problem
            = fault.field >= 0
                  ? QStringLiteral("%1 行目、%2 番目の値: %3").arg(fault.line).arg(fault.field + 1).arg(fault.reason)
                  : QStringLiteral("%1 行目: %2").arg(fault.line).arg(fault.reason);
        return false;
    }
    return true;
}

}  // namespace maintenance
