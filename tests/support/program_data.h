// Points the program's shared values at a test data folder's DATA.MDB, as a
// start-up that read DataPath from Takucho.ini leaves them; the exports go
// into that folder too, never into the folder the tests run in.
#pragma once

#include "shell/shared.h"
#include "support/fixture.h"

#include <QString>

namespace testing_support {

inline void UseDataFolder(const DataFolder& folder)
{
    shell::SharedValues& v = shell::shared();
    v.DataFolderPath = folder.path();
    v.DatabaseFileName = QStringLiteral("DATA.MDB");
    v.DataPathFromSettings = true;
    v.ExportFolder = folder.path();
}

}  // namespace testing_support
