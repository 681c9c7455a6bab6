// Points the program's shared values at a test data folder's DATA.MDB, as a
// start-up that read DataPath from Takucho.ini leaves them.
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
}

}  // namespace testing_support
