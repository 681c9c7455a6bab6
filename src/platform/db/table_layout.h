// A table's layout as the binding reads it (Database::Layout): its columns
// in order with what their declared types let them hold, the check a value
// passes before it is written, and a value's type read without a call into
// Qt. For the stores that copy whole tables (the backup, the year's archive).
#pragma once

#include <QAnyStringView>
#include <QString>
#include <QVariant>

#include <vector>

namespace db {

// What a column's declared type says about the values it takes.
enum class ColumnKind { Integer, Real, Text, Date, Other };

struct TableColumn {
    QString name;
    ColumnKind kind = ColumnKind::Other;
    int maxBytes = -1;  // TEXT(n): n code-page-932 bytes; -1 unlimited
};

struct TableInfo {
    QString name;  // as the caller wrote it
    std::vector<TableColumn> columns;
    int indexOf(QAnyStringView column) const;
};

// Raises, naming the column, when the value cannot be stored in it as it is:
// a text too long for TEXT(n) or with a character that has no code-page-932
// form, a number that is not finite, or one beyond a 64-bit integer column.
void checkStorable(const TableInfo& table, int column, const QVariant& v);
// The same for a value whose column is not known: the text must have a
// code-page-932 form and a number must be finite. The error names the value
// by its place among the statement's parameters (from 0).
void checkStorable(int parameter, const QVariant& v);

// A value's type without a call into the library (QVariant::typeId is not
// inline).
inline int typeOf(const QVariant& v) { return v.data_ptr().type().id(); }

}  // namespace db
