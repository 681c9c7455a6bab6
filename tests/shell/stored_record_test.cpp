// The by-field check of a record's save: a field this screen changed is
// refused only when the file no longer holds what it held at the load; a
// field changed there alone, or changed back, passes; a record deleted
// there is told as deleted, one stored there under a new record's code as
// added; the caller names a column in any case, the engine in its own.
#include "shell/stored_record.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

namespace {

enum class Told { Nothing, Changed, Deleted, Added };

TEST(StoredRecord, AChangedFieldIsRefusedOnlyWhenTheFileChangedItTooAndAGoneOrNewRecordIsToldAsSuch)
{
    testing_support::DataFolder folder;
    db::Database database = db::Database::Open(folder.databasePath());
    // The engine's names are as the table declares them, in mixed case.
    database.Execute(QStringLiteral("CREATE TABLE T (Code INTEGER, GyosName TEXT, Tel TEXT)"));
    const auto read = [&] {
        return shell::StoredFields::Read(database, QStringLiteral("T"), QStringLiteral("Code = ?"), {5});
    };
    const struct {
        const char* what;
        bool storedAtLoad;
        QStringList elsewhere;
        QString column;  // as the caller spells the field it changed
        Told told;
    } cases[] = {
        {"nothing changed there", true, {}, "GYOSNAME", Told::Nothing},
        {"another field changed there",
         true,
         {"UPDATE T SET Tel = '03-9999' WHERE Code = 5"},
         "GYOSNAME",
         Told::Nothing},
        {"the field changed and changed back there",
         true,
         {"UPDATE T SET GyosName = '他' WHERE Code = 5", "UPDATE T SET GyosName = '甲' WHERE Code = 5"},
         "GYOSNAME",
         Told::Nothing},
        {"another record changed there",
         true,
         {"UPDATE T SET GyosName = '他' WHERE Code = 6"},
         "GYOSNAME",
         Told::Nothing},
        {"the field changed there", true, {"UPDATE T SET GyosName = '他' WHERE Code = 5"}, "GYOSNAME", Told::Changed},
        {"the field changed there, named in lower case",
         true,
         {"UPDATE T SET GyosName = '他' WHERE Code = 5"},
         "gyosname",
         Told::Changed},
        {"the field changed there, named as declared",
         true,
         {"UPDATE T SET GyosName = '他' WHERE Code = 5"},
         "GyosName",
         Told::Changed},
        {"the record deleted there", true, {"DELETE FROM T WHERE Code = 5"}, "GYOSNAME", Told::Deleted},
        {"the new record's code stored there",
         false,
         {"INSERT INTO T VALUES (5, '他', NULL)"},
         "GYOSNAME",
         Told::Added},
        {"the new record's code still free",
         false,
         {"INSERT INTO T VALUES (7, '他', NULL)"},
         "GYOSNAME",
         Told::Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        database.Execute(QStringLiteral("DELETE FROM T"));
        database.Execute(QStringLiteral("INSERT INTO T VALUES (6, '乙', NULL)"));
        if (c.storedAtLoad)
            database.Execute(QStringLiteral("INSERT INTO T VALUES (5, '甲', '03-1111')"));
        const shell::StoredFields loaded = read();
        EXPECT_EQ(loaded.exists(), c.storedAtLoad);
        for (const QString& statement : c.elsewhere)
            database.Execute(statement);
        const shell::StoredFields now = read();
        const shell::FieldChanges changes{{c.column, QStringLiteral("業者名"), QStringLiteral("新")}};
        Told told = Told::Nothing;
        QString text;
        try {
            shell::RequireFieldsUnchanged(now, loaded, changes, QStringLiteral("業者№ 5"));
        } catch (const shell::ChangedElsewhere& e) {
            text = e.refusal();
            told = text.contains(QStringLiteral("削除されました"))   ? Told::Deleted
                   : text.contains(QStringLiteral("登録されました")) ? Told::Added
                                                                     : Told::Changed;
        }
        EXPECT_EQ(told, c.told) << text.toStdString();
        if (c.told == Told::Changed) {
            EXPECT_TRUE(text.startsWith(QStringLiteral("業者№ 5の「業者名」は、"))) << text.toStdString();
            EXPECT_EQ(shell::ChangedOnBoth(now, loaded, changes).size(), 1u);
            EXPECT_FALSE(now.sameField(loaded, c.column));
        }
        if (c.told == Told::Nothing && c.storedAtLoad)
            EXPECT_TRUE(shell::ChangedOnBoth(now, loaded, changes).empty());
    }
    database.Close();
    db::Workspace::Default().ReleaseFile(folder.databasePath());
}

}  // namespace
