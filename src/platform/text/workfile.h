// Files written under a name of their own beside their target and renamed
// over it once whole. The name says whose it is: this program, the computer
// and the process ("SEIK_HYO.CSV.takucho-<computer>-<pid>-XXXXXX"), so that a
// later run can tell what a killed writer left from a file another copy of
// the program is writing now.
#pragma once

#include <QString>
#include <QStringList>

namespace workfile {

// The mode of a file nothing else gives one: read and write for all, as
// far as the umask leaves them.
constexpr int kUmaskedMode = -1;

// Creates an empty file of such a name beside target, open for reading and
// writing and never inherited by a program this one starts, with the given
// mode (whatever the umask says), or kUmaskedMode. Returns its descriptor
// and sets *path, or -1 with errno set.
int create(const QString& target, int mode, QString* path);

// Removes from folder every file such a name marks whose writer ran on this
// computer and runs no more, and the database engine's journal beside it;
// no other file. With `of`, only the work files of the file of that name.
// Returns how many files it removed.
int removeLeftovers(const QString& folder, const QString& of = QString());

// The paths of the work files of `of` in folder that a writer on this
// computer left and runs no more (journals not counted).
QStringList leftovers(const QString& folder, const QString& of);

// The marker of this computer and process, as the names carry it.
QString marker();

}  // namespace workfile
