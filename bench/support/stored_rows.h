// The bare sides of the statements the program reads in no order and puts
// in order itself: a column as the file holds it, for db::StoredOrder, as
// Recordset::stored gives it.
#pragma once

#include "platform/db/stored_order.h"

#include <sqlite3.h>

#include <vector>

namespace bench_support {

inline db::StoredValue storedValue(sqlite3_stmt* st, int column)
{
    sqlite3_value* v = sqlite3_column_value(st, column);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return db::StoredValue();
    case SQLITE_INTEGER: return db::StoredValue::integer(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return db::StoredValue::real(sqlite3_value_double(v));
    case SQLITE_BLOB:
        return db::StoredValue::blob(QByteArrayView(static_cast<const char*>(sqlite3_value_blob(v)),
                                                    sqlite3_value_bytes(v)));
    default:
        return db::StoredValue::text(QByteArrayView(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                                    sqlite3_value_bytes(v)));
    }
}

}  // namespace bench_support
