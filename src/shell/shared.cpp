/*
 * Keeps the one SharedValues, built at the first shared() call, and derives the database path from
 * its current values.
 */
#include "shell/shared.h"

namespace shell {

SharedValues& shared()
{
    static SharedValues values;
    return values;
}

QString DatabasePath() { return shared().DataFolderPath + shared().DatabaseFileName; }

}  // namespace shell
