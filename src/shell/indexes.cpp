#include "shell/indexes.h"

#include "shell/shared.h"

namespace shell {

db::IndexUpgrade UpgradeIndexes() { return db::UpgradeIndexes(DatabasePath(), QString::fromUtf8(kIndexesSql)); }

}  // namespace shell
