// The database engine binding: the default workspace with its transactions,
// database objects, recordsets in the three access modes, and compaction.
// Everything here sits on the SQLite 3 C API; callers never see it.
//
// Each file has one connection, kept open for the run, with a cache of
// prepared statements; every database object on the file shares it. Opening
// a database, running a cached query and closing it again costs about a
// microsecond: name lookups may run once per line of a report. Reads outside
// a transaction share one read snapshot until the Qt event loop next runs
// (a read 200 ms after it was taken takes a fresh one), so a run of lookups
// pays the file locking once; any write gives it up first and is in the file
// when it returns.
//
// For the user-interface thread only (connections are opened without
// SQLite's own mutexes). Every failure raises db::Error with the engine's
// text or a message naming what failed.
#pragma once

#include "platform/db/stored_order.h"
#include "platform/db/table_layout.h"

#include <QAnyStringView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace db {

// Values bound to the "?" placeholders of an SQL text, in order. A Null
// (invalid) QVariant or an invalid QDate binds NULL; a QDate binds its ISO
// text "YYYY-MM-DD".
using Params = QVariantList;

// The page cache of every connection, in KiB. A year of a large office's
// invoice lines, and the sorts over them, stay in memory instead of being
// read again from the file while a report or export reads them (given back
// once it is over: Workspace::ReleaseCaches); the engine takes the memory
// only as it reads.
inline constexpr int PageCacheKiB = 64 * 1024;

// What went wrong, as the engine's result code says it: what a screen needs
// to tell the user what happened and what to do.
enum class Failure {
    None,          // an error of this layer (engine code 0)
    FileReplaced,  // another computer's compaction replaced the file; nothing was written
    ChangedSince,  // another computer wrote since this connection's read snapshot
    Busy,          // another connection holds the file past the lock wait
    Locked,        // a table is locked within the file
    ReadOnly,      // the file or its folder refuses writing
    NotADatabase,  // empty, or not a database
    Corrupt,
    // The engine reported damage, but the file's check found it sound: a
    // read of the disk or the network failed (checkedFailure).
    ReadFailed,
    DiskFull,
    Io,  // reading or writing the file failed
    CantOpen,
    Constraint,  // a repeated key or an empty field that must be filled
    BadValue,    // a value too large or of the wrong kind
    NoMemory,
    ParamCount,  // the values bound do not match the statement's placeholders
    Statement,   // the engine refused the statement (a missing table or column ...)
    Other,
};
Failure failureOf(int engineCode);
// Whether an I/O error was the engine's writing (a write, a sync, a
// truncation or a deletion of the file or its journal): the statement or
// commit it stopped stored nothing, its transaction rolled back or, at the
// commit, its journal left to undo it.
bool isWriteFailure(int engineCode);

class Error : public std::runtime_error {
public:
    explicit Error(const QString& text, int engineCode = 0, const QString& column = QString());
    QString text() const { return text_; }
    // The engine's extended result code, 0 for errors of this layer.
    int engineCode() const { return code_; }
    // The engine found no room on the disk of the file it wrote.
    bool diskFull() const;
    // The first write of a transaction (or of a statement) met a file that
    // another computer's compaction had replaced since the connection
    // opened it: nothing was written.
    bool fileReplaced() const;
    Failure failure() const { return failureOf(code_); }
    // The column a refused value was meant for ("NAIYO"), for the screen
    // to show where it came from; empty for every other error.
    QString column() const { return column_; }

private:
    QString text_;
    int code_;
    QString column_;
};

class Connection;
class Recordset;

namespace detail {
// A field name written in place (u"KINGAKU"): a literal's array ends in its
// one NUL, so its length is the array's, found without searching the text
// as a view made from an array does (on every field read of every line).
template <size_t N>
inline QAnyStringView nameOf(const char16_t (&name)[N])
{
    if constexpr (N >= 2)
        if (name[N - 1] == 0 && name[N - 2] != 0)
            return QStringView(name, qsizetype(N - 1));
    return QAnyStringView(name);
}
}  // namespace detail
class ReadSnapshot;

// A counted handle on a file's connection. The layer serves one thread, so
// the count is a plain integer: a lookup copies handles several times, and
// an atomic count would cost more than the rest of the copy.
class ConnectionHandle {
public:
    ConnectionHandle() = default;
    ConnectionHandle(Connection* c, int* count) : c_(c), n_(count) { ++*n_; }
    ConnectionHandle(const ConnectionHandle& o) : c_(o.c_), n_(o.n_)
    {
        if (n_)
            ++*n_;
    }
    ConnectionHandle(ConnectionHandle&& o) noexcept : c_(o.c_), n_(o.n_)
    {
        o.c_ = nullptr;
        o.n_ = nullptr;
    }
    ConnectionHandle& operator=(ConnectionHandle o) noexcept
    {
        swap(o);
        return *this;
    }
    ~ConnectionHandle()
    {
        if (n_ && --*n_ == 0)
            destroy(c_);
    }
    void reset() { ConnectionHandle().swap(*this); }
    void swap(ConnectionHandle& o) noexcept
    {
        std::swap(c_, o.c_);
        std::swap(n_, o.n_);
    }
    Connection* get() const { return c_; }
    Connection* operator->() const { return c_; }
    Connection& operator*() const { return *c_; }
    explicit operator bool() const { return c_ != nullptr; }
    int use_count() const { return n_ ? *n_ : 0; }
    friend bool operator==(const ConnectionHandle& a, const ConnectionHandle& b) { return a.c_ == b.c_; }

private:
    static void destroy(Connection* c);
    Connection* c_ = nullptr;
    int* n_ = nullptr;
};

// How many statements this layer has compiled in the process; a statement
// taken again from a connection's cache adds nothing.
quint64 statementsPrepared();

// An open database: a handle on the file's shared connection. Close() (or
// the destructor) lets it go; recordsets opened on it stay usable.
class Database {
public:
    Database() = default;
    ~Database() = default;
    Database(Database&& o) noexcept = default;
    Database& operator=(Database&& o) noexcept = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing file for reading and writing; a missing file is an
    // error naming the path, never created.
    static Database Open(const QString& path);
    // Creates a new, empty database file (an archive); an existing file is
    // an error.
    static Database Create(const QString& path);

    bool IsOpen() const { return bool(conn_); }
    QString Path() const;
    void Close() { conn_.reset(); }

    // Runs one statement (or several separated by ";" when params is empty);
    // returns the number of rows changed. Any failure raises, and a failed
    // statement changes nothing.
    int Execute(const QString& sql, const Params& params = {});
    // Whether a read-only query with one value bound gives a row: read as
    // a recordset would, without one (a lookup asked for every line).
    bool HasRow(const QString& sql, const QVariant& value);

    // User tables in the file, and a table's columns in the table's order.
    QStringList TableNames() const;
    QStringList ColumnNames(const QString& table) const;
    bool TableExists(const QString& table) const;  // names match without regard to case
    // The code-page-932 bytes a TEXT(n) column takes: n; -1 for a column
    // without a limit. An unknown table or column raises db::Error.
    int TextBytes(const QString& table, const QString& column) const;
    // A table's columns with what their declared types say (table_layout.h);
    // an unknown table raises db::Error.
    std::shared_ptr<const TableInfo> Layout(const QString& table) const;

private:
    friend class Recordset;
    friend class ReadSnapshot;
    friend class RowsPrint;
    explicit Database(ConnectionHandle conn) : conn_(std::move(conn)) {}
    Connection& connection() const;

    ConnectionHandle conn_;
};

// One read transaction on a database's file from construction to
// destruction: every read of the file between them, through any database
// object and across turns of the event loop, sees the file as it was at the
// first read. Inside a workspace transaction it adds nothing. A write of
// this program on the file ends it.
class ReadSnapshot {
public:
    explicit ReadSnapshot(const Database& database);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    ConnectionHandle conn_;
};

// A fingerprint of a set of stored rows: every column's value as the file
// holds it (its kind and its bytes), in any order of the rows: a text in any
// encoding prints as its bytes, never as the text a recordset would make of
// it. A row added, removed or with any value changed gives another. For comparing, within one run, a set of rows a screen loaded with
// the same rows read again.
class RowsPrint {
public:
    // Adds every row of a read-only query, all its columns, read without a
    // recordset; part tells the sets of two queries apart.
    void addRows(Database& database, const QString& sql, const Params& params, int part = 0);
    // Adds every row of a read-only query to the print `printOf` gives for
    // the value of its column named `keyColumn` (as a recordset reads it); a
    // row whose print is null is left out. One read for many keys.
    static void addRowsByKey(Database& database, const QString& sql, const Params& params, const QString& keyColumn,
                             const std::function<RowsPrint*(const QVariant& key)>& printOf, int part = 0);
    // Adds each value of a read-only query's rows, as a row of one value, to
    // the print `printOf` gives for its column's name (as the query spells
    // it); a column whose print is null is left out.
    static void addColumns(Database& database, const QString& sql, const Params& params,
                           const std::function<RowsPrint*(const QString& column)>& printOf);
    qint64 rows() const { return rows_; }
    bool operator==(const RowsPrint&) const = default;

private:
    void add(const std::string& row);
    qint64 rows_ = 0;
    quint64 sum_ = 0;
};

// Recordset modes, as the callers pass them.
enum Mode : int {
    ReadOnly = 1,    // read only
    Dynaset = 2,     // read, Edit/Update, AddNew, Delete
    AppendOnly = 3,  // AddNew/Update only; no existing row is fetched
};

// One field of the current row (or of the row being edited or added). It reads
// as a QVariant (Null = invalid QVariant) and takes a value by assignment
// between AddNew/Edit and Update.
class Field {
public:
    QVariant value() const;
    operator QVariant() const { return value(); }
    bool isNull() const { return value().isNull(); }
    QString name() const;
    Field& operator=(const QVariant& v);
    Field& operator=(const Field& other) { return *this = other.value(); }

private:
    friend class Recordset;
    friend QString NzText(const Field& f);
    friend double numberOf(const Field& f);
    friend int intOf(const Field& f);
    Field(Recordset* rs, int index) : rs_(rs), index_(index) {}
    Recordset* rs_;
    int index_;
};

// The rows of one query. Mode 1 reads rows as they are stepped; mode 2 holds
// the rows (and their rowids) of one base table so they can be edited or
// deleted in place; mode 3 fetches nothing and only appends. Editable modes
// take a query on a single table: "SELECT <columns> FROM <table> [WHERE ...]
// [ORDER BY ...]"; anything else is refused with an error.
class Recordset {
public:
    Recordset() = default;
    Recordset(Database& database, const QString& sql, int mode, const Params& params = {});
    // The same for values written in place ({code, month}): no list is made.
    Recordset(Database& database, const QString& sql, int mode, std::initializer_list<QVariant> params);
    ~Recordset() = default;
    Recordset(Recordset&&) noexcept = default;
    Recordset& operator=(Recordset&&) noexcept = default;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    bool IsOpen() const { return d_ != nullptr; }
    void Close() { d_.reset(); }

    // EOF is a macro of the C library, hence the spelling.
    bool Eof() const;
    bool Bof() const;
    void MoveNext();
    void MoveFirst();
    void MoveLast();
    // The number of rows of the query (counted when first asked).
    int RecordCount();

    // Fields by name (without regard to case) or by index. Reading a field
    // with no current row is an error; an unknown name is an error.
    int FieldCount() const;
    QString FieldName(int index) const;
    int FieldIndex(QAnyStringView name) const;  // -1 when absent
    int RequireFieldIndex(QAnyStringView name) const;  // absent: an error
    Field operator[](QAnyStringView name);
    Field operator[](int index);
    template <size_t N>
    Field operator[](const char16_t (&name)[N])
    {
        return (*this)[detail::nameOf(name)];
    }
    QVariant value(QAnyStringView name) const;
    QVariant value(int index) const;
    template <size_t N>
    QVariant value(const char16_t (&name)[N]) const
    {
        return value(detail::nameOf(name));
    }
    void setValue(QAnyStringView name, const QVariant& v);
    void setValue(int index, const QVariant& v);
    // A field of the current row as the file holds it, its storage class
    // and its bytes, for ordering rows as the engine would
    // (stored_order.h): a text read as a date is the text it was read from.
    // Rows held by the recordset (after a write of this program let its
    // statement go, or of an editable recordset) give their values as read,
    // a text as the UTF-8 of the text read.
    StoredValue stored(int index) const;
    // A field of the current row to write back as it stands (asStored):
    // a text that is no UTF-8 keeps its bytes.
    QVariant asStored(QAnyStringView name) const;
    QVariant asStored(int index) const;

    // Read-only: copies every row still to come, from the current one on,
    // as the file stores each value, and lets the statement go; the rows
    // are then read from the recordset alone, exactly as they would have
    // been from the statement, and the read snapshot may be given up
    // before anything is made of them (Workspace::ReleaseSnapshots).
    void HoldRows();
    // The same for one batch of a long read: stops once `rows` rows are
    // held and the next row's field `group` differs from the last held
    // one's (the engine's comparison: 2 and 2.0 are one), so no group is
    // split. True when rows were left for another statement to read; the
    // count of rows is then the statement's, not the batch's.
    bool HoldRows(int rows, int group);
    // A field of the last row held, as stored.
    StoredValue LastHeld(int index) const;

    // Editing (modes 2 and 3). Update checks every text against its column's
    // code-page-932 byte limit (TEXT(n)) and refuses, writing nothing, a text
    // that is too long or holds a character with no code-page-932 form.
    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    void Delete();

private:
    friend class Field;
    friend QString NzText(const Field& f);
    friend double numberOf(const Field& f);
    friend int intOf(const Field& f);
    struct Impl;
    // Read-only recordsets come and go once per lookup: their state is kept
    // for the next one instead of being freed.
    struct Recycle {
        void operator()(Impl* d) const noexcept;
        static std::vector<Impl*>& spare();
        struct Spare;
        static Spare spare_;
    };
    using Handle = std::unique_ptr<Impl, Recycle>;
    void open(Database& database, const QString& sql, int mode, const QVariant* params, qsizetype count);
    static Impl& live(const Handle& d);
    Handle d_;
};

// The default workspace: one per program. Its transaction spans every
// database object used while it is pending (the file's connection joins at
// its next statement), also those closed before the commit. BeginTrans may nest (an inner CommitTrans merges into the
// outer transaction, an inner Rollback undoes only the inner part).
class Workspace {
public:
    static Workspace& Default();

    void BeginTrans();
    void CommitTrans();  // an error when no transaction is pending
    void Rollback();     // nothing happens when no transaction is pending
    int TransactionLevel() const;

    // Closes the connection of a file (before the file is replaced,
    // compacted or removed). Returns false when a database object or
    // recordset on it is still open or a transaction holds it.
    bool ReleaseFile(const QString& path);
    // The next open of each file looks at the file again (was it removed or
    // replaced?) without waiting the moment it is otherwise left alone for.
    void RecheckFiles();
    // The read snapshots held for runs of lookups count as past their age:
    // the next read outside a transaction or a ReadSnapshot takes a new one,
    // without waiting the moment a snapshot otherwise lasts.
    void AgeSnapshots();
    // Gives up what the program holds of its files between user actions:
    // each read snapshot held for a run of lookups and the statements still
    // being stepped (their rows are kept), or with pastAgeOnly only the
    // snapshots past their age. A report that has read what it draws lets
    // the other computers save while it draws, prints or writes its file.
    // A transaction's and a ReadSnapshot's hold stay.
    void ReleaseSnapshots(bool pastAgeOnly = false);
    // Frees the pages each file's cache holds that no statement is using
    // (up to PageCacheKiB each): once a long report or export is over, its
    // pages leave room for the next one's rather than stay beside it. The
    // next read takes what it needs from the file again.
    void ReleaseCaches();

    // Internal to the binding.
    struct State;
    State& state() { return *state_; }

private:
    Workspace();
    ~Workspace();
    std::unique_ptr<State> state_;
};

// A database file on a connection of its own, outside the workspace: its
// statements never join the workspace's transaction, so a year's archive is
// written and committed while the main database's transaction still holds
// the write lock. Every failure raises db::Error with the engine's text.
class SeparateDatabase {
public:
    // Opens an existing file, or creates a new one: an existing file is then
    // an error, never written over.
    SeparateDatabase(const QString& path, bool create);
    ~SeparateDatabase();
    SeparateDatabase(const SeparateDatabase&) = delete;
    SeparateDatabase& operator=(const SeparateDatabase&) = delete;

    void Close();
    // One statement or several separated by ";", without parameters.
    void Execute(const QString& sql);
    // The first column of a query's first row as a whole number.
    qint64 Count(const QString& sql);
    bool TableExists(const QString& table);
    // Every row of a query, its values in the query's order (Null invalid).
    std::vector<QVariantList> Rows(const QString& sql);
    // An INSERT with one "?" per value, compiled once; Insert binds the
    // current row's fields of `row`, named in that order, and runs it.
    void PrepareInsert(const QString& sql);
    void Insert(const Recordset& row, const QStringList& fields);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// A stored value bound exactly as it is stored: a number as itself, a
// text by its bytes (also bytes that are no UTF-8), a blob as a blob.
QVariant storedBinding(const StoredValue& value);

// How long a transaction waits for other computers' locks before it fails,
// all its waits together (outside a transaction: one statement's): 5 s.
// The program's connections take a new value at once; the other
// connections of this layer (compaction, copies) when they are opened.
int busyTimeoutMs();
void setBusyTimeoutMs(int ms);

// While one lives, the program's transactions and statements start their
// lock wait as spent by `ms` already: a user action run once more counts
// its waits on from those of its first run.
class LockWaitSpent {
public:
    explicit LockWaitSpent(qint64 ms);
    ~LockWaitSpent();
    LockWaitSpent(const LockWaitSpent&) = delete;
    LockWaitSpent& operator=(const LockWaitSpent&) = delete;

private:
    qint64 before_;
};

// How much of the lock wait the program's transactions and statements start
// with as spent (ms): 0 but while a LockWaitSpent lives.
qint64 lockWaitStartMs();

// How many write transactions the program's connections have committed
// (a statement outside a transaction is one): a run that committed nothing
// has left the file as it found it.
quint64 commitsMade();

// Compacts folder + fileName through "WORK.Mdb" beside the file (beside the
// target of a symbolic link, which is what gets compacted; a leftover one is
// deleted first) and replaces the database with the compacted copy in one
// atomic rename; the copy keeps the file's owner, group and mode. The
// database is untouched unless the whole compaction succeeds, and no work
// file is left behind when it fails. A database named WORK.Mdb, a read-only
// one and one whose owner cannot be kept are refused. Every database object
// on the file must be closed.
struct CompactResult {
    bool ok = false;
    QString error;       // the error text when !ok
    int engineCode = 0;  // the engine's result code behind it, 0 when none
    // The new file had taken its name when the failure came (its folder's
    // entry unconfirmed on disk): the old file is gone.
    bool replaced = false;
};
CompactResult CompactDatabase(const QString& folder, const QString& fileName);
// Where a compaction of folder + fileName writes its work file.
QString compactWorkPath(const QString& folder, const QString& fileName);
// Replaces folder + fileName with a copy of the database file at source,
// through the same work file and the same locked, atomic swap as the
// compaction: the source must pass the engine's quick check and hold every
// table of requiredTables, and so must its copy before it takes the
// database's place. The database stays the old file until then. A source
// that is the database itself is refused; every database object on the file
// must be closed.
CompactResult restoreDatabase(const QString& folder, const QString& fileName, const QString& source,
                              const QStringList& requiredTables);
// Writes a copy of the database file at source to target through the
// engine's own copy (one read transaction, so a file another program is
// writing is copied as of one moment) into a temporary file beside target
// (workfile: what a killed copy left there is removed first), proves it
// with the quick check and renames it over target. An existing
// target is replaced only by a proven copy; a target that is the database
// itself is refused. The copy takes the database's mode.
CompactResult copyDatabase(const QString& source, const QString& target);
// Copies the database file at source as of one moment into target, an
// empty file, by the engine's page copy: the read lock on source is held
// only while the pages are copied, and the copy is no longer than the file.
// The copy is for reading at once: it is not synced. Raises db::Error.
void snapshotCopy(const QString& source, const QString& target);
// Raises db::Error unless the file opens as a database and passes the
// engine's quick check; a read of the check that failed is raised as one
// (Failure::Io), never as damage.
void checkDatabaseFile(const QString& path);
// What a failure the engine reported as damage (Failure::Corrupt) was, the
// file at path checked as checkDatabaseFile checks it: Corrupt when the
// check finds the file damaged; ReadFailed when it finds it sound; Io when
// the check could not read it either. The engine reports a read the system
// failed (EIO) as damage too. Any other code's failure as failureOf says.
Failure checkedFailure(int engineCode, const QString& path);
// Gives file the owner, group and mode of `like` and puts it on disk;
// raises db::Error, naming both, when they cannot be kept.
void adoptOwnerAndMode(const QString& file, const QString& like);

// Brings the indexes of the database at path up to `sql`, a text of
// "CREATE [UNIQUE] INDEX name ON table (...)" statements and of
// "DROP INDEX IF EXISTS name" for indexes that one of them replaced: creates
// every index it names that the file lacks (on a table the file has), each
// with its ANALYZE, and drops the replaced ones, all in one exclusive
// transaction taken without waiting: a file another program is reading or
// writing is left as it is (`why` says so; a later start makes them), as is
// one marked read-only or one that is not a database. An index
// whose statement fails (a unique one over repeated codes) is left out and
// the rest go on. Nothing is written when nothing is missing. `started` is
// called (on the caller's thread) once the file is held and the work begins.
struct IndexUpgrade {
    enum Outcome { UpToDate, Upgraded, LeftAsItWas } outcome = UpToDate;
    QStringList created, dropped, failed;  // index names; failed with the engine's text
    QString why;                           // LeftAsItWas: the reason
};
IndexUpgrade upgradeIndexes(const QString& path, const QString& sql, const std::function<void()>& started = {});

// Removes the work file (and its journal) a failed or killed compaction left
// behind, unless a compaction of the database is running right now (in any
// process) or the work file is the database itself. True when one was removed.
bool removeLeftoverWork(const QString& folder, const QString& fileName);

// Whether the write lock of the file could be taken now, without waiting:
// no other connection writes it or commits. The engine's "database is
// locked" does not say whose lock it met; while another computer only
// reads, this is true. Takes the lock for a moment and writes nothing;
// false when the file cannot be opened.
bool writeLockFree(const QString& path);

// Null becomes "", any other value its text without leading and trailing
// U+0020 blanks (full-width blanks stay).
QString NzText(const QVariant& v);
// The same for a field: a text of the current row is read without a QVariant.
QString NzText(const Field& f);
// Null becomes the integer 0, any other value is handed back unconverted.
QVariant NzValue(const QVariant& v);

// A value read from the file and left as it was, to be written back exactly
// so by Recordset and by bound parameters: a text keeps the form it was
// stored in, also one an earlier build wrote (a ¥ not turned into ￥), and
// is neither measured against its column again nor refused for a character
// code page 932 lacks (one another tool stored). Null stays Null.
QVariant asStored(const QVariant& stored);
// The value inside asStored, or v itself: a reference into v, which lasts
// as long as v.
const QVariant& storedValueOf(const QVariant& v);
bool isAsStored(const QVariant& v);
// A stored number as the screens read one: Null (or no value) reads 0.
// What the reader gives for a whole number or an amount is read in place:
// these run for every field of every line of a report.
inline int intOf(const QVariant& v)
{
    if (v.data_ptr().type().id() == QMetaType::Int)
        return *static_cast<const int*>(v.constData());
    return v.isNull() ? 0 : v.toInt();
}
inline double numberOf(const QVariant& v)
{
    switch (v.data_ptr().type().id()) {
    case QMetaType::Double: return *static_cast<const double*>(v.constData());
    case QMetaType::Int: return *static_cast<const int*>(v.constData());
    default: return v.isNull() ? 0.0 : v.toDouble();
    }
}
// The same for a field: a number of the current row is read without a
// QVariant, anything else as from its value.
int intOf(const Field& f);
double numberOf(const Field& f);

}  // namespace db
