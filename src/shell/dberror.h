// One way of turning a failure of the database (or any other error a save
// or a report can raise) into the text of the "エラー" box.
#pragma once

#include <QString>

#include <exception>

namespace shell {

// The text the user reads for an error caught by a screen.
QString ErrorText(const std::exception& e);

}  // namespace shell
