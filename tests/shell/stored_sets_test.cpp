// A save's check of the rows it replaces: any change since the load refuses
// it, naming the set, though the set still holds as many rows; the rows as
// loaded, and a change beside them, pass.
#include "shell/stored_sets.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(StoredSets, RowsChangedSinceTheLoadAreRefusedTheSameRowsPass)
{
    testing_support::DataFolder folder;
    db::Database database = db::Database::Open(folder.databasePath());
    database.Execute(QStringLiteral("CREATE TABLE T (K INTEGER, V TEXT)"));
    // Each call reads the table afresh, so the same query serves for the print at the load and the
    // print at the save. Row 20 falls outside K < 10 and must not count.
    const auto stored = [&] {
        shell::RowsPrint print;
        print.addRows(database, QStringLiteral("SELECT * FROM T WHERE K < 10"), {});
        return print;
    };
    // Deleting row 3 and inserting row 4 with the same V keeps the set at three rows, so a check
    // that only counted rows would let that case pass.
    const struct {
        const char* what;
        QStringList changes;
        bool refused;
    } cases[] = {
        {"nothing changed", {}, false},
        {"a row outside the set changed", {"UPDATE T SET V = 'x' WHERE K = 20"}, false},
        {"one value changed", {"UPDATE T SET V = '二' WHERE K = 2"}, true},
        {"a row in another's place", {"DELETE FROM T WHERE K = 3", "INSERT INTO T VALUES (4, '丙')"}, true},
        {"a row added", {"INSERT INTO T VALUES (5, '丁')"}, true},
        {"a row removed", {"DELETE FROM T WHERE K = 1"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The changes of one case stay in the table, so each case starts by refilling it.
        database.Execute(QStringLiteral("DELETE FROM T"));
        database.Execute(QStringLiteral("INSERT INTO T VALUES (1, '甲'), (2, '乙'), (3, '丙'), (20, '外')"));
        const shell::RowsPrint loaded = stored();
        ASSERT_EQ(loaded.rows(), 3);
        for (const QString& change : c.changes)
            database.Execute(change);
        bool refused = false;
        try {
            shell::RequireUnchanged(stored(), loaded, QStringLiteral("2024/05 の入金"));
        } catch (const shell::ChangedElsewhere& e) {
            // A check that lets the rows pass never enters this block, so the flag is compared
            // after it, for the refused and the passing cases alike.
            refused = true;
            EXPECT_TRUE(e.text().startsWith(QStringLiteral("2024/05 の入金は、"))) << e.text().toStdString();
        }
        EXPECT_EQ(refused, c.refused);
    }
    database.Close();
    db::Workspace::Default().ReleaseFile(folder.databasePath());
}

}  // namespace
