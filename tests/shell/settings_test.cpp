/*
 * Checks how settings travel from an INI file on disk to the values the program runs with.
 * ReadSettings parses the file into an InstallationSettings, and ApplySettings then turns that, an
 * application folder and a home folder into a SharedValues. The INI tests work on throwaway files
 * and local SharedValues, so they don't depend on each other. The rate tests at the end need a
 * real database and the process-wide shared() object, which their fixture saves and restores
 * around each test.
 */
#include "shell/settings.h"

#include "platform/db/db.h"
#include "platform/text/cp932.h"
#include "shell/database.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace shell;

namespace {

// Line ends become CR LF while the text is still Unicode, and only then is it encoded, so callers
// can write plain \n and Japanese text. The temporary folder is deleted on return, so the result
// outlives its file.
InstallationSettings readIni(const QString& utf8)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kSettingsFileName);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(cp932::encode(cp932::toCrLf(utf8)));
    f.close();
    return ReadSettings(path);
}

// The folder starts as "stale/" so that a case expecting an empty folder passes only if
// ApplySettings really overwrote it.
SharedValues applied(const QString& ini)
{
    SharedValues v;
    v.DataFolderPath = QStringLiteral("stale/");
    ApplySettings(readIni(ini), QStringLiteral("/opt/takucho"), QStringLiteral("/home/u"), v);
    return v;
}

}  // namespace

// The folder is whatever DataPath holds up to its last separator: "/srv/data" gives "/srv/" and
// "data" gives an empty folder. The file name comes from Dataname alone. The export folder goes to
// the root of the path's drive if it has a drive letter, otherwise under the home folder.
TEST(Settings, FolderAndFileFromTakuchoIni)
{
    struct Case {
        const char* name;
        const char* ini;
        const char* folder;
        const char* file;
        bool fromSettings;
        const char* exportFolder;
    } cases[] = {
        {"no keys", "[Caption]\nBackColor=0\n", "/opt/takucho/", "DATA.MDB", false, "/home/u/匠帳DATA/"},
        {"folder of the path", "[Dataname]\nDataPath=/srv/data/DATA.MDB\n", "/srv/data/", "DATA.MDB", true,
         "/home/u/匠帳DATA/"},
        {"file part never used", "[Dataname]\nDataPath=/srv/data/OTHER.MDB\n", "/srv/data/", "DATA.MDB", true,
         "/home/u/匠帳DATA/"},
        {"no trailing separator", "[Dataname]\nDataPath=/srv/data\n", "/srv/", "DATA.MDB", true, "/home/u/匠帳DATA/"},
        {"no separator at all", "[Dataname]\nDataPath=data\n", "", "DATA.MDB", true, "/home/u/匠帳DATA/"},
        {"empty value", "[Dataname]\nDataPath=\n", "", "DATA.MDB", true, "/home/u/匠帳DATA/"},
        {"drive letter", "[Dataname]\nDataPath=D:\\DATA\\DATA.MDB\n", "D:\\DATA\\", "DATA.MDB", true, "D:\\匠帳DATA\\"},
        // Values that begin with a lower-case e are values.
        {"e drive", "[Dataname]\nDataPath=e:\\data\\\n", "e:\\data\\", "DATA.MDB", true, "e:\\匠帳DATA\\"},
        {"e file name", "[dataname]\ndataname=estate.mdb\n", "/opt/takucho/", "estate.mdb", false, "/home/u/匠帳DATA/"},
        {"err file name", "[Dataname]\nDataname=err.mdb\n", "/opt/takucho/", "err.mdb", false, "/home/u/匠帳DATA/"},
        {"quoted", "[Dataname]\nDataname=\"工事 DATA.MDB\"\nDataPath='/srv/匠帳/'\n", "/srv/匠帳/", "工事 DATA.MDB",
         true, "/home/u/匠帳DATA/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SharedValues v = applied(QString::fromUtf8(c.ini));
        EXPECT_EQ(v.DataFolderPath, QString::fromUtf8(c.folder));
        EXPECT_EQ(v.DatabaseFileName, QString::fromUtf8(c.file));
        // True even for an empty DataPath: the key being present counts, not its content.
        EXPECT_EQ(v.DataPathFromSettings, c.fromSettings);
        EXPECT_EQ(v.ExportFolder, QString::fromUtf8(c.exportFolder));
    }
}

TEST(Settings, MissingFileGivesTheDefaults)
{
    QTemporaryDir dir;
    // The folder exists but nothing was written to it. A missing file is reported through
    // fileFound and is not an error.
    const InstallationSettings s = ReadSettings(dir.filePath(kSettingsFileName));
    EXPECT_FALSE(s.fileFound);
    EXPECT_TRUE(s.error.isEmpty());
    EXPECT_EQ(BackColor(s), QColor(Qt::white));
    SharedValues v;
    ApplySettings(s, dir.path(), QStringLiteral("/home/u"), v);
    EXPECT_EQ(v.DataFolderPath, dir.path() + "/");
    EXPECT_EQ(v.DatabaseFileName, "DATA.MDB");
    EXPECT_FALSE(v.DataPathFromSettings);
}

TEST(Settings, GarbledPathIsAnErrorNotAGuess)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(kSettingsFileName);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // In code page 932 the byte 0x81 opens a two-byte character and 0x20 cannot be its second
    // byte, so both values are undecodable. Only the key in use may be named in the error.
    f.write("[Dataname]\r\nDataPath=/srv/\x81\x20/\r\n[Other]\r\nX=\x81\x20\r\n");
    f.close();
    const InstallationSettings s = ReadSettings(path);
    EXPECT_TRUE(s.error.contains("DataPath"));
    EXPECT_FALSE(s.error.contains("Other"));

    // A bad byte in a line the program does not use is no error.
    f.open(QIODevice::WriteOnly);
    f.write("[Dataname]\r\nDataPath=/srv/\r\n[Other]\r\nX=\x81\x20\r\n");
    f.close();
    EXPECT_TRUE(ReadSettings(path).error.isEmpty());
}

// The number holds red in its lowest byte, so &H0000FF is pure red and &Hff0000 pure blue. A value
// that is empty or not a number counts as 0, black, while a missing key gives white.
TEST(Settings, BackColor)
{
    struct Case {
        const char* ini;
        QColor expected;
    } cases[] = {
        {"[Caption]\nBackColor=&HFFFFFF\n", QColor(255, 255, 255)},
        {"[Caption]\nBackColor=16777215\n", QColor(255, 255, 255)},
        {"[Caption]\nBackColor=&H00C0FFC0\n", QColor(0xC0, 0xFF, 0xC0)},
        {"[Caption]\nBackColor=&H0000FF\n", QColor(255, 0, 0)},  // &HBBGGRR
        {"[caption]\nbackcolor=&hff0000\n", QColor(0, 0, 255)},
        {"[Caption]\nBackColor=abc\n", QColor(0, 0, 0)},
        {"[Caption]\nBackColor=\n", QColor(0, 0, 0)},
        {"[Caption]\n", QColor(255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        EXPECT_EQ(BackColor(readIni(QString::fromUtf8(c.ini))), c.expected);
    }
}

TEST(Settings, DataFolderFollowsTheSettingsOnlyWhenTheyNamedOne)
{
    SharedValues v;
    // The path alone is not enough: while DataPathFromSettings is false, the application folder is
    // used.
    v.DataFolderPath = QStringLiteral("/srv/data/");
    EXPECT_EQ(DataFolder(v, QStringLiteral("/opt/takucho")), "/opt/takucho/");
    v.DataPathFromSettings = true;
    EXPECT_EQ(DataFolder(v, QStringLiteral("/opt/takucho")), "/srv/data/");
}

TEST(Settings, MakeFoldersCreatesEveryLevelAndNeverFails)
{
    QTemporaryDir dir;
    const QString deep = dir.path() + QStringLiteral("/a/匠帳DATA/b/");
    EXPECT_TRUE(MakeFolders(deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_TRUE(MakeFolders(deep));  // already there
    QFile blocker(dir.path() + QStringLiteral("/file"));
    blocker.open(QIODevice::WriteOnly);
    blocker.close();
    // A plain file stands where a folder is needed. The failure comes back as false, not as an
    // exception.
    EXPECT_FALSE(MakeFolders(dir.path() + QStringLiteral("/file/sub/")));
    EXPECT_FALSE(MakeFolders(QString()));
}

TEST(Settings, ShippedSampleIsCodePage932WithCrLf)
{
    QFile f(testing_support::sourcePath(QStringLiteral("data/Takucho.ini")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    bool clean = false;
    cp932::decode(bytes, &clean);
    EXPECT_TRUE(clean);
    // Equal counts mean no line feed stands without a carriage return before it.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
    const InstallationSettings s = ReadSettings(f.fileName());
    EXPECT_TRUE(s.error.isEmpty());
    EXPECT_EQ(s.databaseName.value_or(QString()), "DATA.MDB");
    EXPECT_EQ(BackColor(s), QColor(Qt::white));
}

// LoadRitu finds its database through shared(), so the fixture points that at its own data folder.
// The copy must be taken before the fields are changed, or TearDown would restore the test's
// values.
class LoadRituTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = shared();
        shared().DataFolderPath = data_.path();
        shared().DatabaseFileName = QStringLiteral("DATA.MDB");
    }
    void TearDown() override { shared() = saved_; }
    // Without a WHERE clause this sets the rate in every row; an invalid QVariant stands for NULL.
    void setRitu(const QVariant& v) { ExecuteSql(QStringLiteral("UPDATE CONS_MST SET RITU = ?"), {v}); }

    testing_support::DataFolder data_;
    SharedValues saved_;
};

TEST_F(LoadRituTest, RoundsHalvesToEvenAndTakesNullAsZero)
{
    struct Case {
        QVariant ritu;
        double expected;
    } cases[] = {
        {70, 70}, {72.5, 72}, {73.5, 74}, {72.4, 72}, {QVariant(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ritu.toString().toStdString());
        setRitu(c.ritu);
        SharedValues v;
        // No case expects 99, so a rate LoadRitu failed to set would show up. Halves go to the
        // even neighbour: 72.5 gives 72, 73.5 gives 74.
        v.BudgetRate = 99;
        LoadRitu(v);
        EXPECT_EQ(v.BudgetRate, c.expected);
    }
}

TEST_F(LoadRituTest, NoRowKeepsTheRateAndNoDatabaseRaises)
{
    ExecuteSql(QStringLiteral("DELETE FROM CONS_MST"));
    SharedValues v;
    v.BudgetRate = 65;
    LoadRitu(v);
    EXPECT_EQ(v.BudgetRate, 65);

    // TearDown puts the folder back, so later tests don't see this path.
    shared().DataFolderPath = data_.path() + QStringLiteral("nowhere/");
    EXPECT_THROW(LoadRitu(v), db::Error);
}
