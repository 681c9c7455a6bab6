// The program-wide values every screen shares: where the database is, where
// exports go, and the budget rate read at start-up.
#pragma once

#include <QString>

namespace shell {

struct SharedValues {
    QString DataFolderPath;  // with a trailing separator
    QString DatabaseFileName = QStringLiteral("DATA.MDB");
    bool DataPathFromSettings = false;  // a data folder was named (settings or data-path change)
    bool DataPathChanged = false;       // by the data-path change, until the program ends
    QString ExportFolder;               // with a trailing separator
    double BudgetRate = 0;
};

SharedValues& shared();

// DataFolderPath + DatabaseFileName: the file every database procedure opens.
QString DatabasePath();

}  // namespace shell
