#include "shell/dberror.h"

#include "platform/db/db.h"

namespace shell {

QString ErrorText(const std::exception& e)
{
    if (const auto* dbError = dynamic_cast<const db::Error*>(&e))
        return dbError->text();
    return QString::fromUtf8(e.what());
}

}  // namespace shell
