// The installation's settings: the program folder, Takucho.ini beside the
// program, and the folders and values start-up fixes from them.
//
// Start-up (the main window's load) runs, in this order:
//   const InstallationSettings s = ReadSettings();          // Takucho.ini
//   if (!s.error.isEmpty()) { show it and end }              // never guess a data folder
//   ApplySettings(s);                                        // DatabaseFileName, DataFolderPath, ExportFolder
//   MakeFolders(shared().ExportFolder);
//   LoadRitu();                                              // BudgetRate; raises db::Error
// and the window takes BackColor(s) as its background.
#pragma once

#include "shell/shared.h"

#include <QColor>
#include <QString>

#include <optional>

namespace shell {

// The executable's folder with a trailing separator, where Takucho.ini,
// Message.ini, logo.jpg and the add-in workbooks are installed.
QString ProgramFolder();
// Points ProgramFolder elsewhere (tests, a moved installation); an empty
// path goes back to the executable's folder.
void setProgramFolder(const QString& folder);

// Appends the separator when the path lacks one ("" stays "").
QString withTrailingSeparator(const QString& path);

inline const QString kSettingsFileName = QStringLiteral("Takucho.ini");
inline const QString kExportFolderName = QStringLiteral("匠帳DATA");
inline constexpr quint32 kDefaultBackColor = 0xFFFFFF;  // white

// What Takucho.ini says. A key that is absent (or whose file or section is)
// is none; any value that is there counts, whatever letter it begins with.
struct InstallationSettings {
    std::optional<QString> backColor;     // [Caption] BackColor
    std::optional<QString> databaseName;  // [Dataname] Dataname
    std::optional<QString> dataPath;      // [Dataname] DataPath
    // [Kaikeioho]: read, used by no operation; 0 when missing or not a number.
    int kcode1 = 0;
    int hcode1 = 0;
    int kcode2 = 0;
    int hcode2 = 0;
    int kazeiCd = 0;

    bool fileFound = false;
    // Set when the file could not be read or a value the program uses held
    // bytes that are not code page 932; the values are then not to be used.
    QString error;
    // Set when the file names a DataPath that could not be read (outside a
    // readable [Dataname] section): the program folder is used, and the
    // user is told so.
    QString notice;
};

InstallationSettings ReadSettings(const QString& iniPath);
InstallationSettings ReadSettings();  // ProgramFolder() + "Takucho.ini"

// The main window's back colour: the BackColor value (decimal, or hex after
// "&H", as &HBBGGRR), white when missing, black when not a number.
QColor BackColor(const InstallationSettings& settings);
// A colour value of the settings as a colour: &HBBGGRR, or a system colour
// (&H800000nn) from the palette.
QColor colorFromValue(quint32 value);

// The data folder a DataPath value names: everything up to and including
// its last separator ("" when it has none).
QString dataFolderFromPath(const QString& dataPath);

// The export folder for a data folder: "匠帳DATA" at the top of its drive
// when it has a drive letter, otherwise in the home folder (a system without
// drive letters has no drive top a user may write to).
QString exportFolderFor(const QString& dataFolder, const QString& homeFolder);

// Fixes DatabaseFileName, DataFolderPath, DataPathFromSettings and
// ExportFolder from the settings, the data folder defaulting to programFolder.
void ApplySettings(const InstallationSettings& settings, const QString& programFolder, const QString& homeFolder,
                   SharedValues& values = shared());
void ApplySettings(const InstallationSettings& settings);

// The data folder every screen stores into DataFolderPath on load: the one
// the settings or the data-path change named, else the program folder.
QString DataFolder(const SharedValues& values, const QString& programFolder);
QString DataFolder();

// The path of a file in the folder a user typed into a box. Text that names
// an existing folder is that folder, and the separator goes before the file
// name even when the text lacks one; any other text is joined to the name
// as it stands ("" gives the name alone).
QString fileInFolder(const QString& folderText, const QString& fileName);

// The database a path box names (the data path change and the file copy):
// the text, trimmed, with fileName in it when it names an existing folder;
// else the text itself when it ends in ".MDB" in any case; else the text
// with fileName joined on directly.
QString databasePathFromText(const QString& text, const QString& fileName);

// Points the running program at the database at path until it ends:
// DataFolderPath becomes everything up to and including the path's last
// separator ("" when it has none), DatabaseFileName the rest, and
// DataPathFromSettings is set. Nothing is written to Takucho.ini and the
// path is not checked: the next database access tells what is wrong with
// it. The connection to the former file is let go.
void ChangeDataPath(const QString& path, SharedValues& values = shared());

// Creates every missing folder of the path, from the top down; never fails
// (screens that write there report their own errors). Returns whether the
// folder exists afterwards.
bool MakeFolders(const QString& path);

// BudgetRate from RITU of the constants row (nearest whole number, halves
// to even; Null counts as 0); no row leaves it as it was. Database errors
// (no database at the data folder) raise db::Error.
void LoadRitu(SharedValues& values = shared());

}  // namespace shell
