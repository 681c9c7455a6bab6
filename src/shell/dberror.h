// One way of turning a failure of the database (or any other error a save
// or a report can raise) into the text of the "エラー" box.
#pragma once

#include <QString>

#include <exception>

namespace shell {

// The text the user reads for an error caught by a screen: for a failure of
// the engine, what happened and what to do in Japanese, with the engine's
// extended code after it for support (never its English text); this
// program's own messages unchanged.
QString ErrorText(const std::exception& e);
// The same for an engine result code and its text.
QString ErrorText(int engineCode, const QString& engineText);
// The same without the engine's own (English) text: for the boxes of the
// copy and restore screens, which name the file themselves.
QString PlainErrorText(int engineCode, const QString& engineText);
// Whether the engine found no room on the disk.
bool IsDiskFull(int engineCode);
bool IsDiskFull(const std::exception& e);
// The box of a run the disk had no room for: `doing` ("リストア") could not
// be done, the folder whose disk is full, the room the run needs (needed <
// 0 where it is not known) and what was left as it was.
QString DiskFullText(const QString& doing, const QString& folder, qint64 needed, const QString& unchanged);
// Whether the error is another computer holding the file past the lock
// wait: the box then tells the user to wait and try again.
bool IsLockError(const std::exception& e);

}  // namespace shell
