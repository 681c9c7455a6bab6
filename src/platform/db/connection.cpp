// Connections, the statement cache, and how values cross into SQLite.
#include "platform/db/connection.h"
#include "platform/text/cp932.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QThread>

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <limits>
#include <type_traits>
#include <utility>

namespace db {

namespace {

// compile() tests this after adding a statement, so the 201st triggers evict(). Statements in use
// are not dropped, so the cache can stay above the limit while many are busy.
constexpr int kCacheLimit = 200;
// Milliseconds, shared by the connections of the process. lockWait() reads it afresh at every ask,
// so a new value also applies to a wait already under way.
std::atomic<int> busyTimeout{5000};

// The tests run in order and the first match wins: DATETIME is a Date, VARCHAR(20) is Text with
// maxBytes 20. maxBytes stays -1 unless a text type carries a positive whole number in
// parentheses.
ColumnKind kindOf(const QString& declared, int* maxBytes)
{
    *maxBytes = -1;
    const QString t = declared.toUpper();
    if (t.startsWith(QLatin1String("DATE")))
        return ColumnKind::Date;
    if (t.contains(QLatin1String("INT")))
        return ColumnKind::Integer;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("CLOB"))
        || t.contains(QLatin1String("MEMO"))) {
        // Without a parenthesis open is -1 and the test below fails, whatever close holds.
        // CHAR(10,2) does not convert to a number, so it leaves maxBytes at -1.
        const qsizetype open = t.indexOf(u'(');
        const qsizetype close = t.indexOf(u')', open + 1);
        if (open >= 0 && close > open) {
            bool ok = false;
            const int n = t.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
            if (ok && n > 0)
                *maxBytes = n;
        }
        return ColumnKind::Text;
    }
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB"))
        || t.contains(QLatin1String("NUM")) || t.contains(QLatin1String("DEC")) || t.contains(QLatin1String("CURR"))
        || t.contains(QLatin1String("SINGLE")))
        return ColumnKind::Real;
    // A column declared without a type ends here too.
    return ColumnKind::Other;
}

// rebuild() and lookUp() must mix the same folded units from the same seed, or a stored name would
// be sought along the wrong chain of slots.
inline quint32 mixName(quint32 h, char16_t c) { return (h ^ c) * 16777619u; }  // FNV-1a
constexpr quint32 kNameSeed = 2166136261u;

// One unit of a view, whatever its encoding. Bytes are widened through unsigned char, so 0xE3
// gives 0x00E3 and not 0xFFE3 where char is signed.
template <typename View>
char16_t unitAt(View v, qsizetype i)
{
    if constexpr (std::is_same_v<View, QStringView>)
        return v.utf16()[i];
    else
        return char16_t(static_cast<unsigned char>(v.data()[i]));
}

// UTF-16 to UTF-8 into a buffer that keeps its capacity between rows; a lone
// surrogate becomes U+FFFD, as the engine's own conversion makes it. Every
// text is bound in its stored form (cp932::storedText): what the program's
// files will read back.
void toUtf8(const QString& s, std::string& out)
{
    const qsizetype n = s.size();
    // Three bytes per unit is the worst case: a surrogate pair takes four bytes for its two units.
    // The writes through o therefore need no bounds test, and the surplus is cut off at the end.
    out.resize(size_t(n) * 3);
    char* o = out.data();
    const char16_t* p = reinterpret_cast<const char16_t*>(s.utf16());
    const quint64* storedAsAnother = nullptr;
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i];
        if (c < 0x80) {
            *o++ = char(c);
            continue;
        }
        // Fetched at the first unit outside ASCII, so plain ASCII text never asks for the table.
        if (!storedAsAnother)
            storedAsAnother = cp932::storedChangeBits();
        // The table holds one bit per UTF-16 unit, 64 to a word: U+3042 is bit 2 of word 193. Only
        // units whose bit is set pay for the call to storedChar().
        if (storedAsAnother[c >> 6] >> (c & 63) & 1)
            c = cp932::storedChar(char16_t(c));
        if (c < 0x800) {
            *o++ = char(0xC0 | c >> 6);
            *o++ = char(0x80 | (c & 0x3F));
            continue;
        }
        if (QChar::isSurrogate(c)) {
            // The pair is taken as one character and ++i steps over its low half: D83D DE00
            // becomes U+1F600, written F0 9F 98 80. A half without its partner falls through to
            // the replacement character.
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
                c = QChar::surrogateToUcs4(char16_t(c), p[++i]);
                *o++ = char(0xF0 | c >> 18);
                *o++ = char(0x80 | (c >> 12 & 0x3F));
                *o++ = char(0x80 | (c >> 6 & 0x3F));
                *o++ = char(0x80 | (c & 0x3F));
                continue;
            }
            c = 0xFFFD;
        }
        *o++ = char(0xE0 | c >> 12);
        *o++ = char(0x80 | (c >> 6 & 0x3F));
        *o++ = char(0x80 | (c & 0x3F));
    }
    // Shrinking a std::string keeps its allocation, which is what makes the next row's conversion
    // cheap.
    out.resize(size_t(o - out.data()));
}

}  // namespace

// Relaxed order is enough, as the number stands alone and no other data is published through it.
int busyTimeoutMs() { return busyTimeout.load(std::memory_order_relaxed); }
void setBusyTimeoutMs(int ms) { busyTimeout.store(ms, std::memory_order_relaxed); }

// Puts ms in place of the current starting amount and keeps the old one for the destructor. A
// negative ms counts as 0.
LockWaitSpent::LockWaitSpent(qint64 ms) : before_(std::exchange(Connection::lockWaitStart(), std::max<qint64>(ms, 0)))
{}

// Puts back what the constructor found, so nested objects must end in the reverse order of their
// making, as scopes do.
LockWaitSpent::~LockWaitSpent() { Connection::lockWaitStart() = before_; }

qint64 lockWaitStartMs() { return Connection::lockWaitStart(); }

namespace {

std::atomic<quint64> commits{0};

// The engine calls it for every write transaction it commits, never for a read.
int countCommit(void*)
{
    // The hook is installed with a null context on each connection, so they all add to this one
    // counter, possibly from several threads.
    commits.fetch_add(1, std::memory_order_relaxed);
    // Zero lets the commit go ahead; any other value would make the engine roll the transaction
    // back.
    return 0;
}

}  // namespace

// A difference between two readings tells that some connection of this process committed, not
// which one.
quint64 commitsMade() { return commits.load(std::memory_order_relaxed); }

// Milliseconds from a clock that does not follow changes of the wall time. The coarse clock is
// cheap but moves in steps of some milliseconds: enough for the age of a snapshot, too rough for
// timing short sleeps.
qint64 coarseNow()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Returned by reference so that code which changes a layout can raise it. It starts at 1, which
// leaves 0 in BoundColumns::generation free to mean "not resolved yet".
quint64& schemaGeneration()
{
    static quint64 generation = 1;
    return generation;
}

// The first column that matches without regard to case answers; -1 means there is none.
int TableInfo::indexOf(QAnyStringView column) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (QAnyStringView::compare(column, columns[i].name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void StatementColumns::add(const QString& name, bool date)
{
    // names and isDate run in parallel: position k in both is result column k.
    names.push_back(name);
    isDate.push_back(date);
    rebuild();  // a statement's columns are listed once, when it is prepared
}

namespace {

// ASCII folded to upper case; every other unit maps to 0, which no name holds.
struct FoldTable {
    // Entry 0 and the entries from 0x80 up stay 0, so a NUL or a non-ASCII byte also reads as
    // "cannot be folded" and sends the caller to the slower comparison.
    unsigned char up[256];
    constexpr FoldTable() : up()
    {
        for (int c = 1; c < 0x80; ++c)
            up[c] = (c >= 'a' && c <= 'z') ? c - 32 : c;
    }
};
constexpr FoldTable kFold;

}  // namespace

// Builds an open-addressed hash table over the folded names: slots_ holds indexes into names, -1
// marks a free slot, and a collision moves on to the next slot. lookUp() walks the same chains.
void StatementColumns::rebuild()
{
    // A power of two lets a mask replace the modulo, and twice as many slots as names guarantees a
    // free one, without which the probe loops would not end. Five names give 16 slots.
    size_t capacity = 8;
    while (capacity < size_t(names.size()) * 2)
        capacity *= 2;
    slots_.assign(capacity, -1);
    // Remembered answers must go with the old list: an index may have moved, and a remembered miss
    // may now be a hit.
    memo_.assign(capacity * 2, Memo());
    // Ends at 64 minus the base-2 logarithm of the memo count. With 32 memos it is 59, so a 64-bit
    // value shifted right by it lies between 0 and 31.
    memoShift_ = 64;
    for (size_t c = capacity * 2; c > 1; c >>= 1)
        --memoShift_;
    folded_.assign(size_t(names.size()), QByteArray());
    nonAscii_ = false;
    const size_t mask = capacity - 1;
    for (qsizetype k = 0; k < names.size(); ++k) {
        QByteArray up;
        quint32 h = kNameSeed;
        for (QChar c : names[k]) {
            const unsigned char f = c.unicode() < 0x80 ? kFold.up[c.unicode()] : 0;
            if (!f) {
                up.clear();
                break;
            }
            up.append(char(f));
            h = mixName(h, f);
        }
        // up was cleared above if a unit could not be folded, so the sizes differ. Such a name
        // gets no slot and is found only by linear comparison. An ASCII query can need that too:
        // the Kelvin sign U+212A folds to a plain k.
        if (up.size() != names[k].size()) {
            nonAscii_ = true;
            continue;
        }
        // With names ID and id in columns 0 and 2, the second meets the first on its chain and is
        // left out of the slots, so column 0 answers.
        size_t i = h & mask;
        bool taken = false;
        while (slots_[i] >= 0) {
            taken = taken || folded_[size_t(slots_[i])] == up;
            i = (i + 1) & mask;
        }
        folded_[size_t(k)] = up;
        if (!taken)
            slots_[i] = int(k);  // the first of equal names answers
    }
}

// Looks for a remembered answer near home, or works it out and remembers it. The home entry is
// tested here only for being free; its key is not compared.
int StatementColumns::probe(size_t home, QAnyStringView name) const
{
    // The raw words of the view serve as the key. A first word of 0, a null data pointer, marks a
    // free entry, and remember() never stores such a view.
    quint64 key[2];
    std::memcpy(key, &name, sizeof key);
    const size_t mask = memo_.size() - 1;
    if (memo_[home].key[0] == 0)
        return remember(memo_[home], name);
    for (size_t k = 1; k < kProbes; ++k) {
        Memo& m = memo_[(home + k) & mask];
        // The same address and size do not prove the same name, as a buffer may have been refilled
        // since. The copied bytes are compared as well.
        if (m.key[0] == key[0] && m.key[1] == key[1] && sameBytes(m.text, name.data(), m.bytes))
            return m.index;
        if (m.key[0] == 0)
            return remember(m, name);
    }
    // All the probed entries are taken, so the one at home gives way. The memo never grows.
    return remember(memo_[home], name);
}

// Misses are remembered like hits, so asking again for a column the statement lacks is cheap too.
int StatementColumns::remember(Memo& m, QAnyStringView name) const
{
    const int index = lookUp(name);
    // A longer name would not fit in text, so a later match could not be verified; a null pointer
    // would leave the entry looking free.
    if (name.size_bytes() > kMemoBytes || name.data() == nullptr)
        return index;  // asked afresh each time
    std::memcpy(m.key, &name, sizeof m.key);
    m.bytes = name.size_bytes();
    m.index = index;
    std::memcpy(m.text, name.data(), size_t(m.bytes));
    return index;
}

// Returns a column index or -1. ASCII names go through the hash table without converting the view;
// an empty name or one with other characters is compared with each name in turn.
int StatementColumns::lookUp(QAnyStringView name) const
{
    const auto linear = [&] {
        for (qsizetype i = 0; i < names.size(); ++i)
            if (QAnyStringView::compare(name, names[i], Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    };
    return name.visit([&](auto view) -> int {
        const qsizetype n = view.size();
        if (n == 0 || slots_.empty())
            return linear();
        quint32 h = kNameSeed;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = unitAt(view, i);
            const unsigned char f = c < 0x80 ? kFold.up[c] : 0;
            // One unit outside ASCII is enough to leave the table, as only a full case-insensitive
            // comparison can judge it.
            if (!f)
                return linear();
            h = mixName(h, f);
        }
        const size_t mask = slots_.size() - 1;
        // The walk ends at the first free slot, which rebuild() guarantees to exist. A name absent
        // from this chain is in no other slot.
        for (size_t i = h & mask; slots_[i] >= 0; i = (i + 1) & mask) {
            const QByteArray& candidate = folded_[size_t(slots_[i])];
            if (candidate.size() != n)
                continue;
            const char* q = candidate.constData();
            qsizetype j = 0;
            while (j < n && kFold.up[unitAt(view, j)] == static_cast<unsigned char>(q[j]))
                ++j;
            if (j == n)
                return slots_[i];
        }
        // Full case folding may still match an ASCII name to another one.
        return nonAscii_ ? linear() : -1;
    });
}

// An invalid date becomes Null. A year that does not fit four digits returns SQLITE_RANGE and
// binds nothing, so the caller must check the result. The engine keeps a pointer into utf8, which
// must stay unchanged while the binding is in use.
int bindDate(sqlite3_stmt* stmt, int index, const QDate& d, std::string& utf8)
{
    if (!d.isValid())
        return sqlite3_bind_null(stmt, index);
    // The texts of the last two dates are kept: a save or a fill binds one
    // month on every row, a month's query its two bounds, and working out
    // the calendar date costs more than the bind.
    struct Iso {
        // No valid QDate has this Julian day, so an entry not yet filled never matches.
        qint64 day = std::numeric_limits<qint64>::min();
        char text[10];
    };
    static Iso kept[2];
    // The entry to overwrite next. It flips at each miss only, so the two entries are replaced in
    // turn.
    static int older = 0;
    const qint64 day = d.toJulianDay();
    Iso* iso = kept[0].day == day ? &kept[0] : kept[1].day == day ? &kept[1] : nullptr;
    if (!iso) {
        int y = 0, m = 0, dd = 0;
        d.getDate(&y, &m, &dd);
        // Tested before an entry is chosen, so a refused date leaves both kept texts as they were.
        if (y < 1 || y > 9999)
            return SQLITE_RANGE;
        iso = &kept[older];
        older ^= 1;
        // By hand: snprintf costs more than the whole lookup it serves.
        char* t = iso->text;
        // For the year 2024 the four steps give 2, 0, 2 and 4; month 3 gives 0 and 3.
        t[0] = char('0' + y / 1000);
        t[1] = char('0' + y / 100 % 10);
        t[2] = char('0' + y / 10 % 10);
        t[3] = char('0' + y % 10);
        t[4] = '-';
        t[5] = char('0' + m / 10);
        t[6] = char('0' + m % 10);
        t[7] = '-';
        t[8] = char('0' + dd / 10);
        t[9] = char('0' + dd % 10);
        iso->day = day;
    }
    // Copied to the parameter's own buffer rather than bound from the kept entry: a third date in
    // the same statement would overwrite that entry while the engine still points at it.
    utf8.assign(iso->text, sizeof iso->text);
    return sqlite3_bind_text(stmt, index, utf8.data(), int(utf8.size()), SQLITE_STATIC);
}

// SQLITE_STATIC means the engine does not copy the text. The caller must give each parameter its
// own buffer and leave it alone until the parameter is bound again or the statement is finalized.
int bindText(sqlite3_stmt* stmt, int index, const QString& s, std::string& utf8)
{
    toUtf8(s, utf8);
    return sqlite3_bind_text(stmt, index, utf8.data(), int(utf8.size()), SQLITE_STATIC);
}

// invariant K1 (docs/ARCHITECTURE.md)
int bindTextAsStored(sqlite3_stmt* stmt, int index, const QString& s, std::string& utf8)
{
    // Unlike bindText(), the characters go in as they are, without the cp932 mapping. The array
    // dies on return, hence the copy into the longer-lived utf8.
    const QByteArray bytes = s.toUtf8();
    utf8.assign(bytes.constData(), size_t(bytes.size()));
    return sqlite3_bind_text(stmt, index, utf8.data(), int(utf8.size()), SQLITE_STATIC);
}

int asStoredType()
{
    static const int id = QMetaType::fromType<AsStoredValue>().id();
    return id;
}

// Null bytes mean that the value itself is bound. Otherwise bindValue() binds the bytes and does
// not look at the value.
QVariant makeAsStored(QVariant value, QByteArray bytes)
{
    // Made in place: no copy of the value to construct and destroy.
    QVariant v{QMetaType::fromType<AsStoredValue>()};
    auto* p = static_cast<AsStoredValue*>(v.data());
    p->value = std::move(value);
    p->bytes = std::move(bytes);
    return v;
}

// Wrapping a wrapped value changes nothing, so values do not nest.
QVariant asStored(const QVariant& stored)
{
    if (isAsStored(stored))
        return stored;  // with the bytes it may keep
    return makeAsStored(stored, {});
}

// Text that is not valid UTF-8 cannot be rebuilt from its QString, so its original bytes travel
// along. storedValueOf() takes off a wrapper that read may already have.
QVariant asStored(const QVariant& read, const StoredValue& stored)
{
    if (stored.kind() == StoredValue::Kind::Text) {
        const QByteArrayView bytes = stored.bytes();
        if (!bytes.isValidUtf8())
            return makeAsStored(storedValueOf(read), bytes.toByteArray());
    }
    return asStored(read);
}

bool isAsStored(const QVariant& v) { return typeOf(v) == asStoredType(); }

// Turns a stored value into a variant that bindValue() binds with the same storage kind. Text is
// wrapped so that it does not go through the cp932 mapping on the way back.
QVariant storedBinding(const StoredValue& value)
{
    switch (value.kind()) {
    case StoredValue::Kind::Null: return QVariant();
    case StoredValue::Kind::Integer: return QVariant(qlonglong(value.integerValue()));
    case StoredValue::Kind::Real: return QVariant(value.realValue());
    case StoredValue::Kind::Text: {
        const QByteArrayView bytes = value.bytes();
        const QVariant text(cp932::storedBytesText(bytes));
        return bytes.isValidUtf8() ? asStored(text) : makeAsStored(text, bytes.toByteArray());
    }
    case StoredValue::Kind::Blob: return QVariant(value.bytes().toByteArray());
    }
    return QVariant();
}

// Returns a reference into v, not a copy, so the result must not outlive the variant passed in.
const QVariant& storedValueOf(const QVariant& v)
{
    return isAsStored(v) ? static_cast<const AsStoredValue*>(v.constData())->value : v;
}

// Chooses the engine call by the variant's type and throws on failure. Text and dates end up in
// utf8, which must live as long as the binding; date-times, byte arrays and kept bytes are copied
// by the engine instead.
[[gnu::hot]] void bindValue(sqlite3_stmt* stmt, int index, const QVariant& v, std::string& utf8)
{
    int rc = SQLITE_OK;
    if (typeOf(v) == QMetaType::UnknownType) {
        rc = sqlite3_bind_null(stmt, index);
    } else {
        switch (typeOf(v)) {
        case QMetaType::Int: rc = sqlite3_bind_int(stmt, index, *static_cast<const int*>(v.constData())); break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(stmt, index, *static_cast<const double*>(v.constData()));
            break;
        case QMetaType::QString: rc = bindText(stmt, index, *static_cast<const QString*>(v.constData()), utf8); break;
        // A Bool is stored as 0 or 1, as SQLite has no type of its own for it.
        case QMetaType::Bool:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Long:
        case QMetaType::ULong: rc = sqlite3_bind_int64(stmt, index, v.toLongLong()); break;
        // The engine's integers are signed, so the same 64 bits go in: the largest unsigned value
        // is stored as -1.
        case QMetaType::ULongLong: rc = sqlite3_bind_int64(stmt, index, qint64(v.toULongLong())); break;
        case QMetaType::Float: rc = sqlite3_bind_double(stmt, index, v.toDouble()); break;
        case QMetaType::QDate: rc = bindDate(stmt, index, *static_cast<const QDate*>(v.constData()), utf8); break;
        // Only the calendar date is stored: 2024-03-05 14:30 becomes 2024-03-05. The text is a
        // local, so SQLITE_TRANSIENT makes the engine copy it before it goes.
        case QMetaType::QDateTime: {
            const QDateTime t = v.toDateTime();
            if (!t.isValid()) {
                rc = sqlite3_bind_null(stmt, index);
            } else {
                const QByteArray iso = t.date().toString(Qt::ISODate).toLatin1();
                rc = sqlite3_bind_text(stmt, index, iso.constData(), int(iso.size()), SQLITE_TRANSIENT);
            }
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        // The type id of AsStoredValue is handed out at run time, so it cannot be a case label and
        // is tested here.
        default:
            if (isAsStored(v)) {
                const AsStoredValue& kept = *static_cast<const AsStoredValue*>(v.constData());
                // Kept bytes come before the value, so text that is not valid UTF-8 goes back byte
                // for byte.
                if (!kept.bytes.isNull()) {
                    rc = sqlite3_bind_text(stmt, index, kept.bytes.constData(), int(kept.bytes.size()),
                                           SQLITE_TRANSIENT);
                    break;
                }
                const QVariant& stored = kept.value;
                // A number, date or Null has no separate stored form. The inner call throws by
                // itself, so there is no result left to check.
                if (typeOf(stored) != QMetaType::QString) {
                    bindValue(stmt, index, stored, utf8);
                    return;
                }
                rc = bindTextAsStored(stmt, index, *static_cast<const QString*>(stored.constData()), utf8);
                break;
            }
            // Any other type is bound as its text. One without a text form gives an empty string,
            // not Null.
            toUtf8(v.toString(), utf8);
            rc = sqlite3_bind_text(stmt, index, utf8.data(), int(utf8.size()), SQLITE_STATIC);
            break;
        }
    }
    // The text comes from the code rather than from the connection, as bindDate() can return
    // SQLITE_RANGE without having called the engine.
    if (rc != SQLITE_OK)
        throw Error(QString::fromUtf8(sqlite3_errstr(rc)), rc);
}

// isDate comes from the column's declared type, but the content decides: 2024-03-05 becomes a
// QDate, while 2024-02-30 has the right length but no such day, and stays text.
QVariant textOrBlob(bool blob, const char* p, int n, bool isDate)
{
    if (blob)
        return QVariant(QByteArray(p, n));
    if (isDate && n == 10) {
        const QDate d = QDate::fromString(QLatin1String(p, n), Qt::ISODate);
        if (d.isValid())
            return QVariant(d);
    }
    return QVariant(cp932::storedBytesText(QByteArrayView(p, n)));
}

// The type is asked first, because fetching a value as text may convert it and leave its type
// undefined.
QVariant columnObject(sqlite3_value* v, bool isDate)
{
    if (sqlite3_value_type(v) == SQLITE_BLOB)
        return textOrBlob(true, static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v), false);
    // Fetched in a statement of its own, before the length, so that sqlite3_value_bytes() counts
    // the bytes of the text form.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return textOrBlob(false, p, sqlite3_value_bytes(v), isDate);
}

namespace {

bool hasDatabaseHeader(const QByteArray& file)
{
    static const char kHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    std::FILE* f = std::fopen(file.constData(), "rb");
    if (!f)
        return true;  // unreadable: the engine says why
    char head[16] = {};
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    // A file shorter than 16 bytes fails here as well.
    return n == sizeof head && std::memcmp(head, kHeader, sizeof head) == 0;
}

}  // namespace

// Throws unless the connection is ready for use. The tests before sqlite3_open_v2 have nothing to
// undo; after it each failure must close h_ itself, because no destructor runs for an object whose
// constructor throws.
Connection::Connection(const QString& path, bool create) : path_(path)
{
    const QByteArray file = QFile::encodeName(path);
    struct stat st {};
    if (!create && ::stat(file.constData(), &st) != 0)
        throw Error(QStringLiteral("データベース ファイル '%1' が見つかりません。").arg(path));
    // Creating never takes over an existing path, whether file or directory. In this mode st is
    // not filled, which is why the later tests ask for !create first.
    if (create && ::stat(file.constData(), &st) == 0)
        throw Error(QStringLiteral("データベース ファイル '%1' は既にあります。").arg(path));
    if (!create && S_ISDIR(st.st_mode))
        throw Error(QStringLiteral("'%1' はデータベース ファイルではありません。").arg(path));

    // An empty file would silently become an empty database on the first
    // write; it is a lost or damaged data file.
    if (!create && S_ISREG(st.st_mode) && st.st_size == 0)
        throw Error(QStringLiteral("データベース ファイル '%1' は空です（0 バイト）。").arg(path), SQLITE_NOTADB);
    // Any other file is refused before the engine touches it, so nothing
    // (not even a journal) is ever written beside a file that is not ours.
    if (!create && S_ISREG(st.st_mode) && !hasDatabaseHeader(file))
        throw Error(QStringLiteral("'%1' はデータベース ファイルではありません。").arg(path), SQLITE_NOTADB);

    // A file marked read-only (no write permission for anyone) stays so,
    // whoever runs the program.
    int flags = (!create && (st.st_mode & 0222) == 0 ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE)
                | SQLITE_OPEN_NOMUTEX;
    // Without this flag the engine refuses a missing file, so one that vanishes after the tests
    // above is not replaced by a new empty database.
    if (create)
        flags |= SQLITE_OPEN_CREATE;
    // SQLITE_OPEN_NOMUTEX leaves out the engine's own locking: a connection may be used by only
    // one thread at a time.
    const int rc = sqlite3_open_v2(file.constData(), &h_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and must be
        // closed. It is null only when the engine could not allocate one, and then the code's
        // general text serves.
        const QString msg = h_ ? QString::fromUtf8(sqlite3_errmsg(h_)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(h_);
        h_ = nullptr;
        throw Error(QStringLiteral("%1: %2").arg(path, msg), rc);
    }
    // Codes may now carry detail above the low eight bits: SQLITE_BUSY_SNAPSHOT is 517, that is 5
    // + 2 * 256. A test for a whole family must mask with 0xFF.
    sqlite3_extended_result_codes(h_, 1);
    // The engine keeps this pointer for lockWait(), so the object must stay at its address while
    // the handle is open.
    sqlite3_busy_handler(h_, &Connection::lockWait, this);
    sqlite3_commit_hook(h_, &countCommit, nullptr);
    // The file as looked at before the engine opened it: one another
    // computer's compaction renames in between is then seen as replaced,
    // never taken for the one this connection holds.
    if (create && ::stat(file.constData(), &st) != 0)
        st = {};
    // Device and inode identify the file itself, whatever later happens to its path. Both are 0 if
    // the stat after creating failed.
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    // The file had no relations or keys the program relied on; keep it so.
    try {
        exec("PRAGMA foreign_keys = OFF");
        // A negative cache_size counts KiB; a positive one would count pages.
        static const std::string cache = "PRAGMA cache_size = -" + std::to_string(PageCacheKiB);
        exec(cache.c_str());
    } catch (...) {
        sqlite3_close_v2(h_);
        throw;
    }
    watchEventLoop();
}

namespace {

// The fine-grained clock: the steps of the coarse one would make a sleep of 1 ms look like none.
qint64 monotonicMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

}  // namespace

void Connection::refuseWrite(const QString& sql)
{
    throw Error(QStringLiteral("読み取りでない SQL は問い合わせられません: %1").arg(sql));
}

// One wait for all of a transaction's locks, however many times the engine
// asks: each cache spill of a long write asks again, and a wait per ask
// would last as long as the other computer reads. Invariants L1 and L2
// (docs/ARCHITECTURE.md).
int Connection::lockWait(void* connection, int count)
{
    auto* c = static_cast<Connection*>(connection);
    static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};  // the engine's own steps
    // The budget covers the waits added up in lockWaitedMs_: with a timeout of 5000 and 4980
    // already waited, 20 ms are left and a step of 100 is cut to 20.
    const qint64 left = busyTimeoutMs() - c->lockWaitedMs_;
    // Returning 0 makes the engine give up with SQLITE_BUSY. Inside a transaction the flag also
    // records that its budget is used up.
    if (left <= 0) {
        if (c->level > 0)
            c->lockWaitSpent_ = true;
        return 0;
    }
    // count is the number of earlier asks for the same lock, starting at 0. From the twelfth ask
    // on the step stays at 100 ms.
    const qint64 delay = std::min<qint64>(left, kDelays[std::min<size_t>(size_t(count), std::size(kDelays) - 1)]);
    const qint64 start = monotonicMs();
    sqlite3_sleep(int(delay));
    // At least 1 ms is charged per ask, so the budget shrinks even when the clock shows no
    // progress, and the waiting comes to an end.
    c->lockWaitedMs_ += std::max<qint64>(monotonicMs() - start, 1);
    return 1;
}

ConnectionHandle Connection::open(const QString& path, bool create)
{
    auto* c = new Connection(path, create);
    return c->self();
}

void ConnectionHandle::destroy(Connection* c) { delete c; }

// The order matters: the hooks hold this pointer and go first, releasing the snapshot may still
// need commit_, and the statements must be finalized before the handle closes.
Connection::~Connection()
{
    for (const QMetaObject::Connection& hook : loopHooks_)
        QObject::disconnect(hook);
    releaseSnapshot();
    sqlite3_finalize(begin_);
    sqlite3_finalize(commit_);
    for (auto& [sql, slot] : cache_)
        for (CachedStatement* e : slot->statements) {
            sqlite3_finalize(e->stmt);
            delete e;
        }
    sqlite3_close_v2(h_);
}

// Must be called right after the failing engine call, since the next call on the handle can
// replace both message and code.
void Connection::raise() const
{
    QString text = QString::fromUtf8(sqlite3_errmsg(h_));
    // A missing table most often means the file is not this program's
    // database: the user needs to know which file was opened.
    if (text.startsWith(QLatin1String("no such table")))
        text += QStringLiteral(" - データベース ファイル '%1'").arg(path_);
    throw Error(text, sqlite3_extended_errcode(h_));
}

void Connection::exec(const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(h_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errmsg(h_));
        // The engine allocated the message, so it is freed with sqlite3_free(), after it has been
        // copied into msg.
        sqlite3_free(err);
        throw Error(msg, sqlite3_extended_errcode(h_));
    }
}

void Connection::detachReaders()
{
    // The loop ends only because detach() takes the reader off the head of the list; a reader that
    // stayed on it would keep this turning forever.
    while (readers_)
        readers_->detach();  // each removes itself
    releaseSnapshot();
}

void Connection::takeSnapshot(qint64 now)
{
    // An older snapshot ends first, so the new one shows the current data and its age starts from
    // now.
    releaseSnapshot();
    // A deferred read transaction rather than an open statement: statements
    // that end inside it skip the engine's commit at every halt, which cost
    // more than the lookup itself. Writes end it first (detachReaders, and
    // Statement::step for any write that comes another way).
    if (!sqlite3_get_autocommit(h_))
        return;  // not ours to hold
    if (!begin_ && sqlite3_prepare_v3(h_, "BEGIN", -1, SQLITE_PREPARE_PERSISTENT, &begin_, nullptr) != SQLITE_OK)
        return;  // reads simply go without
    // The statement is reset at once so that it can be stepped again next time. If BEGIN fails,
    // reads still work, only without a common snapshot.
    const int rc = sqlite3_step(begin_);
    sqlite3_reset(begin_);
    if (rc != SQLITE_DONE)
        return;
    // Marks the open transaction as this code's own; releaseSnapshot() ends a transaction only
    // when this is set.
    holding_ = true;
    heldSince_ = now;
    // The connection may have been made before the application had an event dispatcher, so
    // watching is tried again here.
    if (!watching_)
        watchEventLoop();
}

// The snapshot ends when the event loop next turns: at the start of every
// pass (awake) and before it waits (aboutToBlock). Watching the dispatcher
// needs no event posted per user action, so no wake-up of the loop either.
void Connection::watchEventLoop()
{
    QCoreApplication* app = QCoreApplication::instance();
    // Only a connection used on the application's thread is hooked: the hooks touch the handle
    // from the event loop, which must be the same thread.
    if (!app || QThread::currentThread() != app->thread())
        return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(app->thread());
    if (!dispatcher)
        return;
    // Set only once a dispatcher has been found, so that earlier attempts can be repeated.
    watching_ = true;
    const auto release = [this] {
        // Turns are counted even while a pin keeps the snapshot open across them.
        ++turn_;
        if (pins_ == 0)
            releaseSnapshot();
    };
    loopHooks_[0] = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, release);
    loopHooks_[1] = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, release);
}

void Connection::pinSnapshot()
{
    // Pins nest, and only the outermost takes a snapshot. Inside a transaction the pin is merely
    // counted, as the transaction already gives its reads one view.
    if (pins_++ > 0 || level > 0)
        return;
    takeSnapshot(coarseNow());
    // takeSnapshot() gives up silently, but a pin promises one consistent view. The count is
    // undone before the throw, so a failed pin must not be matched by an unpin.
    if (!holding_) {
        --pins_;
        throw Error(QStringLiteral("データベース '%1' を一度に読み取れません。").arg(path_));
    }
}

void Connection::unpinSnapshot()
{
    // An unpin without a pin is ignored. If the pin was made inside a transaction there is no
    // snapshot, and releasing does nothing.
    if (pins_ > 0 && --pins_ == 0)
        releaseSnapshot();
}

// With pastAgeOnly just a snapshot older than kSnapshotMs ends; otherwise the readers are detached
// too. Inside a transaction or under a pin nothing is let go.
void Connection::letGo(bool pastAgeOnly)
{
    if (level > 0 || pins_ > 0)
        return;
    if (pastAgeOnly) {
        if (holding_ && coarseNow() - heldSince_ > kSnapshotMs)
            releaseSnapshot();
        return;
    }
    detachReaders();
}

void Connection::releaseSnapshot()
{
    if (!holding_)
        return;
    holding_ = false;
    if (sqlite3_get_autocommit(h_))
        return;  // the engine ended it already
    // Only reads ran inside it, so the commit has nothing to write; readers
    // still stepping keep their rows.
    if (!commit_)
        sqlite3_prepare_v3(h_, "COMMIT", -1, SQLITE_PREPARE_PERSISTENT, &commit_, nullptr);
    // Starts as a failure, so a COMMIT that could not be prepared also leads to the rollback
    // below.
    int rc = SQLITE_ERROR;
    if (commit_) {
        rc = sqlite3_step(commit_);
        sqlite3_reset(commit_);
    }
    // A failed COMMIT can leave the transaction open, and later statements would then run inside
    // it unnoticed. Rolling back loses nothing, as only reads took place.
    if (rc != SQLITE_DONE && !sqlite3_get_autocommit(h_))
        sqlite3_exec(h_, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Finds the slot by the address of a literal first, which needs no hashing of the text, then by
// the text itself. Equal texts at different addresses share one slot.
Statement Connection::prepareText(const QString& sql)
{
    const bool literal = !sql.data_ptr().isMutable();  // static data, as QStringLiteral makes it
    const char16_t* address = reinterpret_cast<const char16_t*>(sql.constData());
    if (literal) {
        auto it = literals_.find(address);
        // The size is compared too, because texts of different length can begin at the same
        // address.
        if (it != literals_.end() && it->second->sql.size() == sql.size()) {
            recentFor(sql) = {sql.constData(), sql.size(), it->second};
            return take(*it->second);
        }
    }
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
        // Slots are allocated one by one so that their addresses hold while cache_ grows:
        // literals_ and recent_ point straight at them.
        auto slot = std::make_unique<Slot>();
        slot->sql = sql;
        it = cache_.emplace(sql, std::move(slot)).first;
    }
    Slot& slot = *it->second;
    Statement st;
    try {
        st = take(slot);
    } catch (...) {
        // A slot that already has statements stays, even though compiling one more for it failed.
        if (slot.statements.empty())
            cache_.erase(it);  // a failing text is not remembered
        throw;
    }
    if (literal) {
        literals_[address] = &slot;
        recentFor(sql) = {sql.constData(), sql.size(), &slot};
    } else if (slot.sql.constData() == sql.constData()) {
        // The slot holds this very buffer: it stays as it is while the slot lives.
        recentFor(sql) = {sql.constData(), sql.size(), &slot};
    }
    return st;
}

[[gnu::hot]] Statement Connection::take(Slot& slot)
{
    // A text can have several statements: if the first is still being stepped, a nested use of the
    // same SQL gets another one, and both are kept for later.
    for (CachedStatement* e : slot.statements)
        if (!e->inUse) {
            e->inUse = true;
            e->lastUse = ++tick_;
            return Statement(this, e);
        }
    return compile(slot);
}

Statement Connection::compile(Slot& slot)
{
    ++preparedCount();
    const QByteArray utf8 = slot.sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(h_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail)
        != SQLITE_OK)
        raise();
    // The engine reports success without a statement when the text holds nothing to run.
    if (!stmt) {
        // Only blanks or comments: an empty statement the caller may step.
        if (sqlite3_prepare_v3(h_, "SELECT 1 WHERE 0", -1, 0, &stmt, nullptr) != SQLITE_OK)
            raise();
    }
    // Owned by the slot: evict() or the connection's destructor finalizes and deletes it.
    auto* e = new CachedStatement;
    e->stmt = stmt;
    e->sql = slot.sql;
    e->inUse = true;
    e->writes = !sqlite3_stmt_readonly(stmt);
    e->lastUse = ++tick_;
    // The engine compiled only the first statement. Blanks and semicolons after it do not count,
    // but anything else does, including a comment.
    for (const char* p = tail; p && *p; ++p)
        if (!std::isspace(static_cast<unsigned char>(*p)) && *p != ';') {
            e->hasTail = true;
            break;
        }
    // A single reading statement cannot change a layout and is not scanned. With a tail the whole
    // text is, since writes describes only the first statement.
    e->ddl = (e->writes || e->hasTail) && changesSchema(utf8, e->hasTail);
    auto columns = std::make_shared<StatementColumns>();
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i) {
        // The declared type is null for an expression, so MAX(day) is not marked as a date even if
        // day is one.
        const char* decl = sqlite3_column_decltype(stmt, i);
        columns->add(QString::fromUtf8(sqlite3_column_name(stmt, i)),
                     decl && QByteArray(decl).toUpper().startsWith("DATE"));
    }
    e->columns = std::move(columns);
    // One buffer per parameter; bind() also takes its count from this size. It must not be resized
    // while values are bound, as the engine points into the strings.
    e->text.resize(size_t(sqlite3_bind_parameter_count(stmt)));
    slot.statements.push_back(e);
    // The new statement is already marked in use, so evict() can remove neither it nor the slot
    // that prepareText() still refers to.
    if (++cached_ > kCacheLimit)
        evict();
    return Statement(this, e);
}

void Connection::evict()
{
    // Drop the least recently used half of the idle statements.
    std::vector<CachedStatement*> idle;
    for (auto& [sql, slot] : cache_)
        for (CachedStatement* e : slot->statements)
            if (!e->inUse)
                idle.push_back(e);
    std::sort(idle.begin(), idle.end(),
              [](const CachedStatement* a, const CachedStatement* b) { return a->lastUse < b->lastUse; });
    // The list is sorted oldest first, so the front half is what goes: of seven idle statements
    // three are dropped, of a single one none.
    idle.resize(idle.size() / 2);
    bool emptied = false;
    for (CachedStatement* e : idle) {
        auto& list = cache_.find(e->sql)->second->statements;
        list.erase(std::find(list.begin(), list.end(), e));
        emptied = emptied || list.empty();
        sqlite3_finalize(e->stmt);
        delete e;
        --cached_;
    }
    if (!emptied)
        return;
    // recent_ and literals_ point at slots that cache_ owns, so they are cleaned first; erasing
    // from cache_ before that would leave them dangling.
    std::fill(std::begin(recent_), std::end(recent_), Literal());
    for (auto it = literals_.begin(); it != literals_.end();)
        it = it->second->statements.empty() ? literals_.erase(it) : std::next(it);
    for (auto it = cache_.begin(); it != cache_.end();)
        it = it->second->statements.empty() ? cache_.erase(it) : std::next(it);
}

// Layouts are cached under the upper-case name until the schema generation changes. Callers share
// ownership, so a layout they hold outlives the clearing of the cache.
std::shared_ptr<const TableInfo> Connection::table(const QString& name)
{
    if (tablesGeneration_ != schemaGeneration()) {
        tables_.clear();
        tablesGeneration_ = schemaGeneration();
    }
    const QString key = name.toUpper();
    if (auto it = tables_.find(key); it != tables_.end())
        return *it;

    auto info = std::make_shared<TableInfo>();
    info->name = name;
    {
        Statement st = prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
        st.bind(Params{name});
        while (st.step() == SQLITE_ROW) {
            TableColumn c;
            c.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
            c.kind = kindOf(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1))),
                            &c.maxBytes);
            info->columns.push_back(std::move(c));
        }
    }
    if (info->columns.empty())
        throw Error(QStringLiteral("no such table: %1 - データベース ファイル '%2'").arg(name, path_), SQLITE_ERROR);
    tables_.insert(key, info);
    return info;
}

namespace {
// Raised out of line: binding stays short.
[[noreturn, gnu::cold, gnu::noinline]] void refuseCount(int expected, qsizetype count, const QString& sql)
{
    // The SQL goes in last, because each arg() replaces the lowest numbered marker and would
    // otherwise hit a %1 inside the text.
    throw Error(QStringLiteral("SQL の ? は %1 個、値は %2 個です: %3").arg(expected).arg(count).arg(sql));
}
[[noreturn, gnu::cold, gnu::noinline]] void refuseBinding(int rc)
{
    throw Error(QString::fromUtf8(sqlite3_errstr(rc)), rc);
}
}  // namespace

// The count is checked before anything is bound, so a mismatch leaves the earlier bindings alone.
// The engine numbers parameters from 1, the array from 0.
[[gnu::hot]] void Statement::bind(const QVariant* params, qsizetype count)
{
    sqlite3_stmt* s = e_->stmt;
    const int expected = int(e_->text.size());  // the statement's parameter count
    if (expected != count) [[unlikely]]
        refuseCount(expected, count, e_->sql);
    for (int i = 0; i < expected; ++i) {
        // Codes, amounts and Null in place: a fill binds a row of them per Execute.
        const QVariant& v = params[i];
        int rc = SQLITE_OK;
        switch (typeOf(v)) {
        case QMetaType::UnknownType: rc = sqlite3_bind_null(s, i + 1); break;
        case QMetaType::Int: rc = sqlite3_bind_int(s, i + 1, *static_cast<const int*>(v.constData())); break;
        case QMetaType::Double: rc = sqlite3_bind_double(s, i + 1, *static_cast<const double*>(v.constData())); break;
        // bindValue() throws by itself, so the check of rc is skipped.
        default: bindValue(s, i + 1, v, e_->text[size_t(i)]); continue;
        }
        if (rc != SQLITE_OK) [[unlikely]]
            refuseBinding(rc);
    }
}

// type tells which member of a KeptValue is in use. A type without a member of its own goes
// through other, which must then be set.
[[gnu::hot]] void Statement::bind(const std::vector<KeptValue>& params)
{
    sqlite3_stmt* s = e_->stmt;
    const int expected = int(e_->text.size());
    if (expected != qsizetype(params.size())) [[unlikely]]
        refuseCount(expected, qsizetype(params.size()), e_->sql);
    for (int i = 0; i < expected; ++i) {
        const KeptValue& v = params[size_t(i)];
        std::string& text = e_->text[size_t(i)];
        int rc = SQLITE_OK;
        switch (v.type) {
        case QMetaType::UnknownType: rc = sqlite3_bind_null(s, i + 1); break;
        case QMetaType::Int: rc = sqlite3_bind_int(s, i + 1, v.i); break;
        case QMetaType::Double: rc = sqlite3_bind_double(s, i + 1, v.d); break;
        case QMetaType::QDate: rc = bindDate(s, i + 1, v.date, text); break;
        case QMetaType::QString: rc = bindText(s, i + 1, v.text, text); break;
        default: bindValue(s, i + 1, *v.other, text); break;
        }
        if (rc != SQLITE_OK) [[unlikely]]
            refuseBinding(rc);
    }
}

// index counts from 1, as the engine does, and must lie within the statement's parameters because
// it also selects the text buffer.
void Statement::bindAt(int index, const QVariant& v) { bindValue(e_->stmt, index, v, e_->text[size_t(index - 1)]); }

// Worked out once and kept with the cached statement. The returned reference holds until
// resolveColumns() drops the target.
const WriteTarget& Statement::target()
{
    if (!e_->target) {
        Connection* conn = conn_;
        e_->target = std::make_shared<const WriteTarget>(writeTarget(e_->sql, [conn](const QString& table) {
            QStringList names;
            // A table that cannot be read gives an empty column list instead of an error.
            try {
                for (const TableColumn& c : conn->table(table)->columns)
                    names << c.name;
            } catch (const Error&) {
            }
            return names;
        }));
    }
    return *e_->target;
}

// Maps each parameter to the index of the table column it writes, or -1 where there is none.
void Statement::resolveColumns()
{
    BoundColumns& b = e_->bound;
    // Taken before the lookups, so a schema change during them still shows up as a different
    // generation.
    const quint64 generation = schemaGeneration();
    // A column list left out of an INSERT is the table's, which a schema change may alter.
    if (b.generation != 0)
        e_->target.reset();
    const WriteTarget& t = target();
    b.table.reset();
    b.columns.assign(e_->text.size(), -1);
    // The columns are used only if there is exactly one entry per parameter; otherwise each
    // parameter keeps -1.
    if (!t.table.isEmpty() && size_t(t.columns.size()) == b.columns.size()) {
        try {
            b.table = conn_->table(t.table);
        } catch (const Error&) {
        }
    }
    if (b.table)
        for (size_t i = 0; i < b.columns.size(); ++i)
            if (!t.columns[qsizetype(i)].isEmpty())
                b.columns[i] = b.table->indexOf(t.columns[qsizetype(i)]);
    // Recorded even when no table was found, so that failed attempt also counts as resolved.
    b.generation = generation;
}

namespace {

// Bytes from 0x80 up belong to words, so DROP directly followed by a Japanese letter is part of a
// name and not a keyword.
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80); }

// One of CREATE, DROP, ALTER at p, as a whole word.
bool schemaWordAt(const char* p, const char* end)
{
    for (const char* w : {"CREATE", "DROP", "ALTER"}) {
        const size_t n = std::strlen(w);
        // The length is tested first, which keeps the comparison inside the text. The character
        // after the word must end it: DROPPED does not count as DROP.
        if (size_t(end - p) >= n && qstrnicmp(p, w, n) == 0 && (p + n == end || !isWordChar(p[n])))
            return true;
    }
    return false;
}

}  // namespace

// Decides from the text alone whether a statement may alter a layout. For one statement only its
// first word counts; for several, a match anywhere does.
bool changesSchema(const QByteArray& utf8, bool several)
{
    const char* p = utf8.constData();
    const char* end = p + utf8.size();
    if (several) {
        // Any such word anywhere: reading a layout again is cheap, a stale one is not.
        for (; p < end; ++p)
            if ((p == utf8.constData() || !isWordChar(p[-1])) && schemaWordAt(p, end))
                return true;
        return false;
    }
    for (;;) {
        while (p < end && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (end - p >= 2 && p[0] == '-' && p[1] == '-') {
            while (p < end && *p != '\n')
                ++p;
        } else if (end - p >= 2 && p[0] == '/' && p[1] == '*') {
            // strstr() relies on the zero that QByteArray keeps after its data. An unclosed
            // comment runs to the end, where no word is left to match.
            const char* close = std::strstr(p + 2, "*/");
            p = close ? close + 2 : end;
        } else {
            return schemaWordAt(p, end);
        }
    }
}

void Statement::fail()
{
    // Message and code are read before the reset, which is itself an engine call and could change
    // them. The reset ends the failed run, so the statement can be used again.
    const QString msg = QString::fromUtf8(sqlite3_errmsg(conn_->h_));
    const int code = sqlite3_extended_errcode(conn_->h_);
    sqlite3_reset(e_->stmt);
    throw Error(msg, code);
}

// The bound values survive a reset, so the text buffers behind them must still be left alone.
void Statement::reset() { sqlite3_reset(e_->stmt); }

}  // namespace db
