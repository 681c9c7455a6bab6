// The rows a screen loaded and its save replaces, as another computer may
// change them in between. A store takes a fingerprint of the stored rows its
// save deletes or replaces (read by the save's own condition, in the load's
// snapshot), and the save, inside its transaction, reads them again by the
// same condition: when they differ it writes nothing and raises
// ChangedElsewhere, which the frames show in one box while the typed rows
// stay on the screen.
//
//   RowsPrint print;
//   print.addRows(database, "SELECT * FROM NYUK_HYO WHERE YMD >= ? AND YMD < ?", {first, end});
#pragma once

#include "platform/db/db.h"

#include <QString>

namespace shell {

// A fingerprint of a set of stored rows (db::RowsPrint).
using RowsPrint = db::RowsPrint;

// A set of stored rows as read now: its fingerprint, and how a refusal
// names it ("2024/05 の入金").
struct StoredSet {
    RowsPrint print;
    QString name;
};

// The refusal of a save whose stored rows another screen or computer
// changed since the screen loaded them: nothing was written. Its text is
// the box's.
class ChangedElsewhere : public db::Error {
public:
    // what: the slip, month or project, as the box names it ("2024/05 の入金").
    explicit ChangedElsewhere(const QString& what);
    // A new record whose key another computer stored since the screen opened
    // ("業者№ 5").
    static ChangedElsewhere Added(const QString& what);
    // A record another computer deleted since the screen loaded it.
    static ChangedElsewhere Deleted(const QString& what);
    // What happened and that nothing was written, without the advice on
    // what to do: the box of a screen that asks (shell/others_changes.h)
    // follows it with what was changed and its answers.
    QString refusal() const { return refusal_; }

private:
    ChangedElsewhere(const QString& refusal, const QString& advice);
    QString refusal_;
};

// Raises ChangedElsewhere naming `what` when the rows as stored now are not
// the rows as loaded.
void RequireUnchanged(const RowsPrint& stored, const RowsPrint& loaded, const QString& what);

// The box of a refused save: another screen or computer changed the data
// since it was opened; the screen must be loaded again to see it.
void TellChangedElsewhere(const ChangedElsewhere& refusal);

}  // namespace shell
