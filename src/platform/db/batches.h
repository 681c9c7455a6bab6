// Long reads in batches, each a statement and a read snapshot of its own
// (invariant L6, docs/ARCHITECTURE.md).
#pragma once

#include "platform/db/db.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace db {

// The rows a batch of a long read holds at most, but for the rest of the
// group (a project, a vendor) the last of them belongs to: each batch is a
// statement and a read snapshot of its own, so that another computer's
// save waits at most one batch, whatever the office's size.
inline constexpr int kBatchRows = 1000;
// The codes a batch over a code's index looks up at most. Its statement
// finds them all before its first row, and a window whose rows fill
// several batches finds them again for each: a tenth of a batch's rows.
inline constexpr int kBatchCodes = kBatchRows / 10;

// Gives up every read snapshot held outside a transaction or a
// ReadSnapshot (ReleaseSnapshots) and tells the hook: a long read does it
// between two batches, an export once its one read is held, before it
// makes anything of the rows.
void endBatch();
// The hook endBatch calls once the snapshots are given up: for the tests,
// to save from another process at that moment. None in the program.
void setBatchHook(std::function<void()> hook);

// Where one batch of a long read begins: a condition (on the key, with a
// "?" for each value) for the statement's WHERE, and its values, bound
// after the statement's own.
struct BatchStart {
    QString where;
    Params values;
};
// Opens the recordset of one batch on the database (shell::OpenDataQuery).
using OpenBatch = std::function<void(Database& database, Recordset& rs, const BatchStart& start)>;

// Opens the file a long read's statements read (shell::OpenDatabase).
using OpenFile = std::function<Database()>;

// A long read over a code (a project's, a vendor's) in the code's order
// with Null counted as 0 (that of ifnull(code, 0)): the codes below 0,
// then 0 and Null together, then those above, texts and blobs after the
// numbers as the engine orders them. Each statement reads a window of the
// codes: the next kBatchCodes codes of the code's index after the last code
// read (its last found first, by a statement of its own), each code looked
// up in the index with the statement's other conditions (a range of
// months), so that what it reads is its range's rows and one search a
// code, however many other years' rows the index holds. It holds at most
// kBatchRows of the window's rows and the rest of its last code's, so that
// no code is split between batches; the next continues after the last code
// held, or after the window. A window without a row of the report's range
// holds nothing: its snapshot is given up, and the next window read. The
// statement orders its rows by the code (ORDER BY the code, on an index
// that leads with the code and then the column of its range).
// The code a long read goes through, named once for the report, its plan's
// test and its benchmarks: code, its column as the condition names it
// ("S.KOJICD"); field, the recordset's field holding it ("KOJICD"); table
// and column, the code's own table and column, whose index leads with it
// ("SEIK_HYO", "KOJICD").
struct CodeIndex {
    QString code, field, table, column;
};

class CodeBatches {
public:
    CodeBatches(CodeIndex index, OpenFile file, OpenBatch open);
    // The next batch's rows, held in rs, its read snapshot given up
    // (endBatch): false when every row has been read.
    bool next(Recordset& rs);
    // Every form the condition of a batch takes (that of 0 and Null
    // first), and every form of the statement that finds a window's end,
    // for reading their plans.
    static QStringList conditions(const CodeIndex& index);
    static QStringList windows(const CodeIndex& index);
    // The condition of one statement over every code at once, each looked
    // up as a batch looks its codes up, Null aside: a benchmark's bare side.
    static QString everyCode(const CodeIndex& index);

private:
    enum class Range { Below, Zero, Above, Done };
    // The index entries after the last code read (where) and its values.
    static BatchStart after(const QString& column, Range range, const StoredValue& last);
    // The statement giving the window's last code (where) and its values.
    static BatchStart windowOf(const QString& table, const QString& column, Range range, const StoredValue& last);
    static BatchStart startOf(const QString& code, const QString& table, const QString& column, Range range,
                              const StoredValue& last, const StoredValue& end);
    CodeIndex index_;
    OpenFile file_;
    OpenBatch open_;
    Range range_ = Range::Below;
    StoredValue last_;  // the last code read, Null when the range starts
};

// A long read in the order of a key unique to each row: `keys`, the
// statement's ORDER BY terms, the tiebreak last (k.KOJICD, k.rowid), and
// `fields`, the recordset's fields holding them. Each batch is at most
// kBatchRows rows (the statement ends with LIMIT and the values bound
// last); the next continues after the key of the last.
class KeyBatches {
public:
    KeyBatches(QStringList keys, QStringList fields, OpenBatch open);
    bool next(Recordset& rs);
    // Every form the condition of a batch takes, for reading their plans:
    // the first batch's, after a key of values, after one of Nulls.
    static QStringList conditions(const QStringList& keys);

private:
    static BatchStart startOf(const QStringList& keys, const std::vector<StoredValue>& last);
    QStringList keys_, fields_;
    OpenBatch open_;
    std::vector<StoredValue> last_;  // empty before the first batch
    bool done_ = false;
};

}  // namespace db
