// The save the fault tests interrupt: the writer convention of every screen
// (one transaction: delete the rows, append the new ones, commit) on
// BUME_MST, through the data layer, in this process or a child process.
#pragma once

#include <QString>

#include <functional>

namespace testing_support {

inline constexpr int kFaultSaveRows = 60;
// The table before: what the tests put there. After: codes 101..160.
// `written` runs once the rows are in, before the commit.
void faultSave(const QString& databasePath, const std::function<void()>& written = {});
// BUME_MST's rows as "code:name" lines, read on a connection of its own.
QString bumeRows(const QString& databasePath);
QString integrity(const QString& databasePath);

}  // namespace testing_support
