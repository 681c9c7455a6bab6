/*
 * Reads the installation's settings file and turns its values into the window colour and the
 * folders for the database and exports. ReadSettings only fills an InstallationSettings, with any
 * trouble in its error or notice; ApplySettings then writes the paths into SharedValues. Folder
 * and file name are joined by plain concatenation, so a data folder is kept with its trailing
 * separator or is empty. ChangeDataPath later switches to another database, and LoadRitu reads the
 * budget rate from the database itself.
 */
#include "shell/settings.h"

#include "platform/profile/profile.h"
#include "shell/database.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPalette>
#include <QRegularExpression>

#include <cmath>

namespace shell {
namespace {

// Empty means no override; ProgramFolder then uses the folder of the executable.
QString& programFolderOverride()
{
    static QString folder;
    return folder;
}

bool isSeparator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

// A missing value gives 0, as does one outside the int range. The negated comparison also catches
// NaN, which fails every comparison and must not reach the cast. Halves round to even in the
// default rounding mode: 2.5 gives 2, 3.5 gives 4.
int wholeNumber(const std::optional<QString>& v)
{
    if (!v)
        return 0;
    const double d = profile::numberValue(*v);
    if (!(std::fabs(d) < 2147483647.0))
        return 0;
    return int(std::nearbyint(d));
}

}  // namespace

QString withTrailingSeparator(const QString& path)
{
    // An empty path stays empty; a separator added to it would make it the root folder.
    if (path.isEmpty() || isSeparator(path.back()))
        return path;
    return path + QLatin1Char('/');
}

QString ProgramFolder()
{
    const QString& over = programFolderOverride();
    return withTrailingSeparator(over.isEmpty() ? QCoreApplication::applicationDirPath() : over);
}

void setProgramFolder(const QString& folder) { programFolderOverride() = folder; }

InstallationSettings ReadSettings(const QString& iniPath)
{
    using profile::ProfileFile;
    InstallationSettings s;
    const ProfileFile file = ProfileFile::load(iniPath);
    // A missing file is no error: fileFound stays false and the defaults apply. An unreadable one
    // also leaves fileFound false but sets error.
    if (file.status() == ProfileFile::Status::Missing)
        return s;
    if (file.status() == ProfileFile::Status::Unreadable) {
        s.error = file.error();
        return s;
    }
    s.fileFound = true;
    s.backColor = file.value(QStringLiteral("Caption"), QStringLiteral("BackColor"));
    s.databaseName = file.value(QStringLiteral("Dataname"), QStringLiteral("Dataname"));
    s.dataPath = file.value(QStringLiteral("Dataname"), QStringLiteral("DataPath"));
    const QString kaikei = QStringLiteral("Kaikeioho");
    s.kcode1 = wholeNumber(file.value(kaikei, QStringLiteral("KCODE1")));
    s.hcode1 = wholeNumber(file.value(kaikei, QStringLiteral("HCODE1")));
    s.kcode2 = wholeNumber(file.value(kaikei, QStringLiteral("KCODE2")));
    s.hcode2 = wholeNumber(file.value(kaikei, QStringLiteral("HCODE2")));
    s.kazeiCd = wholeNumber(file.value(kaikei, QStringLiteral("KazeiCD")));

    // A garbled folder or file name would open some other database: refuse it.
    QStringList bad;
    const QList<std::pair<const char*, const char*>> used = {{"Caption", "BackColor"},
                                                             {"Dataname", "Dataname"},
                                                             {"Dataname", "DataPath"}};
    for (const auto& [section, key] : used)
        if (file.badValue(QString::fromLatin1(section), QString::fromLatin1(key)))
            bad.append(QStringLiteral("[%1] %2").arg(QString::fromLatin1(section), QString::fromLatin1(key)));
    if (!bad.isEmpty()) {
        // The values already read stay in s beside the error, so a caller has to check error
        // before using them.
        s.error = QStringLiteral("%1 の %2 に %3 として読めない文字があります。\n")
                      .arg(QDir::toNativeSeparators(iniPath), bad.join(QStringLiteral("、")),
                           file.utf16() ? QStringLiteral("UTF-16") : QStringLiteral("Shift-JIS"));
        if (file.utf8())
            s.error += QStringLiteral("ファイルが UTF-8 で保存されています。");
        s.error += QStringLiteral("Shift-JIS で保存し直してください。");
    }
    // A notice and not an error, because ApplySettings falls back to the program folder when
    // dataPath has no value.
    if (!s.dataPath && file.mentionsKey(QStringLiteral("DataPath")))
        s.notice = QStringLiteral("%1 の DataPath を [Dataname] の値として読めませんでした。\n"
                                  "プログラムのフォルダのデータベースを開きます。\n"
                                  "%1 の [Dataname] の行と書き方を確認してください。")
                       .arg(QDir::toNativeSeparators(iniPath));
    return s;
}

InstallationSettings ReadSettings() { return ReadSettings(ProgramFolder() + kSettingsFileName); }

QColor colorFromValue(quint32 value)
{
    // The high bit marks a system colour whose low byte is the index; an index without a case gets
    // the window colour.
    if (value & 0x80000000u) {
        // A system colour: the nearest role of the palette.
        const QPalette p = QApplication::palette();
        switch (value & 0xFF) {
        case 5: return p.color(QPalette::Base);
        case 8: return p.color(QPalette::Text);
        case 12: return p.color(QPalette::Dark);
        case 13: return p.color(QPalette::Highlight);
        case 14: return p.color(QPalette::HighlightedText);
        case 15: return p.color(QPalette::Button);
        case 16: return p.color(QPalette::Mid);
        case 18: return p.color(QPalette::ButtonText);
        default: return p.color(QPalette::Window);
        }
    }
    // Red is in the lowest byte: 0x00C08040 gives red 64, green 128, blue 192.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QColor BackColor(const InstallationSettings& settings)
{
    if (!settings.backColor)
        return colorFromValue(kDefaultBackColor);
    const double v = profile::numberValue(*settings.backColor);
    // A value that is NaN or too large for 32 bits gives 0, black, while a missing one gets the
    // default colour above.
    if (!(std::fabs(v) <= 4294967295.0))
        return colorFromValue(0);
    // The step through qint64 keeps negative numbers defined, since a negative double can't be
    // cast straight to an unsigned type. -2147483633 becomes 0x8000000F, which is system colour
    // 15, the button colour.
    return colorFromValue(quint32(qint64(std::trunc(v))));
}

// Keeps everything up to and including the last separator: "D:\Data\A.MDB" gives "D:\Data\". A
// folder written without its final separator loses its last part, so "D:\Data" gives "D:\". Text
// with no separator gives an empty string.
QString dataFolderFromPath(const QString& dataPath)
{
    for (qsizetype i = dataPath.size() - 1; i >= 0; --i)
        if (isSeparator(dataPath[i]))
            return dataPath.left(i + 1);
    return QString();
}

QString exportFolderFor(const QString& dataFolder, const QString& homeFolder)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    // Data on a drive letter is exported to a folder at the root of that drive, with the separator
    // the path itself uses at index 2. Any other path, such as a network share, gets a folder
    // under the home folder.
    if (drive.match(dataFolder).hasMatch())
        return dataFolder.left(3) + kExportFolderName + dataFolder.at(2);
    return withTrailingSeparator(homeFolder) + kExportFolderName + QLatin1Char('/');
}

void ApplySettings(const InstallationSettings& settings, const QString& programFolder, const QString& homeFolder,
                   SharedValues& values)
{
    values.DataPathFromSettings = false;
    values.DataPathChanged = false;
    values.DataFolderPath = withTrailingSeparator(programFolder);
    values.DatabaseFileName = QStringLiteral("DATA.MDB");
    if (settings.databaseName)
        values.DatabaseFileName = *settings.databaseName;
    if (settings.dataPath) {
        // Only the folder part is taken; a file name in DataPath is dropped, as the name comes
        // from the Dataname key or the default.
        values.DataFolderPath = dataFolderFromPath(*settings.dataPath);
        values.DataPathFromSettings = true;
    }
    // Comes last because it depends on the final data folder.
    values.ExportFolder = exportFolderFor(values.DataFolderPath, homeFolder);
}

void ApplySettings(const InstallationSettings& settings) { ApplySettings(settings, ProgramFolder(), QDir::homePath()); }

QString DataFolder(const SharedValues& values, const QString& programFolder)
{
    return values.DataPathFromSettings ? values.DataFolderPath : withTrailingSeparator(programFolder);
}

QString DataFolder() { return DataFolder(shared(), ProgramFolder()); }

// Only an existing folder gets a separator added. Other text is joined as it stands, so a folder
// not yet made must already end in one.
QString fileInFolder(const QString& folderText, const QString& fileName)
{
    if (!folderText.isEmpty() && QFileInfo(folderText).isDir())
        return withTrailingSeparator(folderText) + fileName;
    return folderText + fileName;
}

QString databasePathFromText(const QString& text, const QString& fileName)
{
    const QString path = text.trimmed();
    // The folder test comes before the extension test, so a folder whose own name ends in .MDB
    // still gets the file name added.
    if (!path.isEmpty() && QFileInfo(path).isDir())
        return withTrailingSeparator(path) + fileName;
    if (path.right(4).toUpper() == QLatin1String(".MDB"))
        return path;
    return path + fileName;
}

void ChangeDataPath(const QString& path, SharedValues& values)
{
    // Built before the fields below are overwritten, since the former file is released by this
    // path at the end.
    const QString former = values.DataFolderPath + values.DatabaseFileName;
    values.DataFolderPath = dataFolderFromPath(path);
    // The folder is a prefix of path, so the rest is the file name: "D:\Data\B.MDB" splits after 8
    // characters and leaves "B.MDB".
    values.DatabaseFileName = path.mid(values.DataFolderPath.size());
    values.DataPathFromSettings = true;
    values.DataPathChanged = true;
    // A screen still reading the former file keeps it until it is done.
    db::Workspace::Default().ReleaseFile(former);
}

bool MakeFolders(const QString& path)
{
    if (path.isEmpty())
        return false;
    // The result of mkpath is not used; the check below decides. A folder that was already there
    // counts as success, a plain file of that name does not.
    QDir().mkpath(path);
    return QFileInfo(path).isDir();
}

void LoadRitu(SharedValues& values)
{
    db::Database database;
    db::Recordset rs;
    OpenDataQuery(database, rs, QStringLiteral("SELECT * FROM CONS_MST"), db::ReadOnly);
    // With no row the budget rate keeps its former value, whereas a null RITU sets it to 0. Only
    // the first row is read.
    if (rs.Eof())
        return;
    const QVariant ritu = rs.value("RITU");
    const double rate = ritu.isNull() ? 0.0 : ritu.toDouble();
    // Halves go to the even neighbour, as the conversion to a whole number does.
    values.BudgetRate = std::isfinite(rate) ? std::nearbyint(rate) : 0.0;
}

}  // namespace shell
