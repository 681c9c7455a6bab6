// One stored record as a screen that saves it field by field loaded it.
// The save writes only the fields the user changed, and only while each of
// them still holds, in the file, what it held at the load; a field another
// computer changed meanwhile and this screen left alone is kept as that
// computer stored it.
//
//   StoredFields loaded = StoredFields::Read(database, "GYOS_MST", "GYOSCD = ?", {5});
//   ...                                    // in the save's transaction:
//   const StoredFields now = StoredFields::Read(database, "GYOS_MST", "GYOSCD = ?", {5});
//   RequireFieldsUnchanged(now, loaded, changes, "業者№ 5");
#pragma once

#include "shell/stored_sets.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <vector>

namespace shell {

// Every column's fingerprint over the stored rows of a record, each value
// as the file holds it.
class StoredFields {
public:
    // The rows of `table` that `where` (its values `params`) selects, read in
    // the snapshot of the caller's read or transaction.
    static StoredFields Read(db::Database& database, const QString& table, const QString& where,
                             const db::Params& params);
    bool exists() const { return rows_ > 0; }
    // The column (any case) holds here what it holds in `other`.
    bool sameField(const StoredFields& other, const QString& column) const;
    // The columns' prints as `other` holds them: a save that overwrites
    // another computer's values of those fields knowingly compares them
    // with what it saw then, not with the load.
    void takeFields(const StoredFields& other, const QStringList& columns);
    bool operator==(const StoredFields&) const = default;

private:
    qint64 rows_ = 0;
    std::map<QString, RowsPrint> columns_;  // by the column's name in upper case
};

// A field the screen changed since the load: its column, its caption as a
// refusal names it ("電話番号"; none for a record of one field) and the
// value to write.
struct FieldChange {
    QString column;
    QString caption;
    QVariant value;
};
using FieldChanges = std::vector<FieldChange>;

// The changes whose field another computer changed since the load.
FieldChanges ChangedOnBoth(const StoredFields& now, const StoredFields& loaded, const FieldChanges& changes);

// Raises ChangedElsewhere when the record was stored under a new key since
// the load (Added, naming `record`), is gone (Deleted), or any changed field
// no longer holds what it held at the load (naming `record` and each such
// field's caption).
void RequireFieldsUnchanged(const StoredFields& now, const StoredFields& loaded, const FieldChanges& changes,
                            const QString& record);

}  // namespace shell
