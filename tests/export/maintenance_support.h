// What the data maintenance tests share: statements and dumps on a file
// through a connection of their own, the program's values pointed at a data
// folder, and this test program run again as a second process that does one
// piece of maintenance work (and may be killed in the middle of it).
#pragma once

#include "export/maintenance/table_backup_screen.h"
#include "platform/db/db.h"
#include "platform/widgets/grid.h"
#include "shell/mainwindow.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "support/faultvfs.h"
#include "support/fixture.h"
#include "support/test_folder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace maintenance_test {

inline void rawExec(const QString& path, const QString& sql)
{
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr),
              SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in " << sql.toStdString();
    sqlite3_free(err);
    sqlite3_close(h);
}

// Every row of the query as one line of typed values ("i:1|t:abc|n|r:1.5"),
// read read-write so a killed writer's journal is rolled back first.
inline QStringList rawRows(const QString& path, const QString& sql)
{
    QStringList out;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return {QStringLiteral("error: cannot open")};
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        out << QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(h));
    } else {
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList cells;
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_NULL: cells << QStringLiteral("n"); break;
                case SQLITE_INTEGER: cells << QStringLiteral("i:%1").arg(sqlite3_column_int64(st, i)); break;
                case SQLITE_FLOAT:
                    cells << QStringLiteral("r:") + QString::number(sqlite3_column_double(st, i), 'g', 17);
                    break;
                default:
                    cells << QStringLiteral("t:")
                                 + QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
                }
            }
            out << cells.join(u'|');
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
}

inline qint64 rawCount(const QString& path, const QString& table)
{
    const QStringList rows = rawRows(path, QStringLiteral("SELECT count(*) FROM %1").arg(table));
    return rows.value(0).mid(2).toLongLong();
}

// A table's rows in a stable order, for before/after comparisons.
inline QStringList tableRows(const QString& path, const QString& table)
{
    QStringList rows = rawRows(path, QStringLiteral("SELECT * FROM %1").arg(table));
    rows.sort();
    return rows;
}

// The table backup screen with only the table of the row ticked.
inline void tickOnly(maintenance::KJD0040& w, int row)
{
    for (int r = 0; r < w.PfgFile->items(); ++r)
        w.PfgFile->setCellChecked(r, maintenance::KJD0040::TickCol, r == row);
}

// The program's values on a data folder's database.
inline void useDatabase(const QString& folder, const QString& fileName = QStringLiteral("DATA.MDB"))
{
    shell::SharedValues& v = shell::shared();
    v.DataFolderPath = shell::withTrailingSeparator(folder);
    v.DatabaseFileName = fileName;
    v.DataPathFromSettings = true;
    v.DataPathChanged = false;
    v.ExportFolder = shell::withTrailingSeparator(folder);
}

// The main window on a test's data folder, for the maintenance screens
// opened from its menu; at the end the window gone and the file let go.
class MaintenanceWindowTest : public ::testing::Test {
protected:
    testing_support::DataFolder folder;
    shell::MessageRecorder boxes;
    std::unique_ptr<shell::Koji_Main> main;

    void SetUp() override
    {
        shell::setProgramFolder(testing_support::sourcePath(QStringLiteral("data")));
        useDatabase(folder.path());
        main = std::make_unique<shell::Koji_Main>();
    }
    void TearDown() override
    {
        main.reset();
        db::Workspace::Default().ReleaseFile(folder.databasePath());
    }
};

// --- this program as a second process ---

// The work a child runs, by name; it returns the child's exit code.
using ChildWork = std::function<int(const QStringList& args)>;
inline std::map<std::string, ChildWork>& childWorks()
{
    static std::map<std::string, ChildWork> works;
    return works;
}
struct RegisterChildWork {
    RegisterChildWork(const char* name, ChildWork work) { childWorks()[name] = std::move(work); }
};

// Starts `work` in a new copy of this program with args, the fault armed
// to kill it at the nth call of the kind (n 0: no fault).
inline void startChild(QProcess& p, const char* work, const QStringList& args, const char* kind = nullptr, int n = 0)
{
    QProcessEnvironment env = testing_support::childEnvironment();
    env.insert(QStringLiteral("TAKUCHO_MAINTENANCE_CHILD"), QString::fromLatin1(work));
    env.insert(QStringLiteral("TAKUCHO_MAINTENANCE_ARGS"), args.join(QChar(0x1F)));
    if (kind)
        env.insert(QStringLiteral("TAKUCHO_MAINTENANCE_FAULT"),
                   QStringLiteral("%1 %2").arg(QString::fromLatin1(kind)).arg(n));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProgram(QCoreApplication::applicationFilePath());
    p.setArguments({QStringLiteral("--gtest_also_run_disabled_tests"),
                    QStringLiteral("--gtest_filter=DISABLED_MaintenanceChild.Run")});
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start();
}

// The same, waiting for its end.
inline void runChild(QProcess& p, const char* work, const QStringList& args, const char* kind = nullptr, int n = 0)
{
    startChild(p, work, args, kind, n);
    p.waitForFinished(60000);
}

inline const char* kindName(testing_support::FaultKind k)
{
    using testing_support::FaultKind;
    return k == FaultKind::Write ? "write" : k == FaultKind::Sync ? "sync" : "fileop";
}

}  // namespace maintenance_test
