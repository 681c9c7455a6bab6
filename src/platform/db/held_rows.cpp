// Rows copied out of a statement as the file stores them (HeldRows).
#include "platform/db/connection.h"

#include <cstring>

namespace db {

namespace {

// Packs the rows of a stepped statement into byte blocks, each field a one-byte tag followed by
// its payload, so they can be read after the statement is gone. Adding a row appends its fields
// and records where it starts. Seeking makes one row current and works out its field offsets,
// which the readers then use. A seek also frees the blocks before its row's, so rows in those
// cannot be read again.
enum Tag : char { TagNull, TagInteger, TagReal, TagText, TagBlob };

// Must count exactly the bytes HeldRows::add writes, since the room in a block is reserved from
// this sum. The text "abc" takes 1 + 4 + 3 = 8.
size_t sizeOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return 1;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return 1 + 8;
    case SQLITE_BLOB: return 1 + 4 + size_t(sqlite3_value_bytes(v));
    default:
        sqlite3_value_text(v);  // the text's bytes as UTF-8, before they are counted
        return 1 + 4 + size_t(sqlite3_value_bytes(v));
    }
}

// Fields are packed without padding, so a number may start at any address; copying avoids a
// misaligned read.
template <typename T>
T readAt(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

void HeldRows::add(sqlite3_stmt* stmt, int columns)
{
    columns_ = columns;
    size_t bytes = 0;
    for (int i = 0; i < columns; ++i)
        bytes += sizeOf(sqlite3_column_value(stmt, i));
    if (blocks_.empty() || used_ + bytes > blockSize_) {
        // A row stays in one block; a row larger than a block gets one of its own.
        blockSize_ = std::max(kBlock, bytes);
        blocks_.push_back(std::make_unique<char[]>(blockSize_));
        used_ = 0;
    }
    char* p = blocks_.back().get() + used_;
    // Block number in the high 32 bits, offset within it in the low 32: block 2, offset 100 is 2
    // << 32 | 100.
    starts_.push_back(quint64(blocks_.size() - 1) << 32 | quint64(used_));
    used_ += bytes;
    for (int i = 0; i < columns; ++i) {
        sqlite3_value* v = sqlite3_column_value(stmt, i);
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL: *p++ = TagNull; break;
        case SQLITE_INTEGER: {
            *p++ = TagInteger;
            const qint64 n = sqlite3_value_int64(v);
            std::memcpy(p, &n, 8);
            p += 8;
            break;
        }
        case SQLITE_FLOAT: {
            *p++ = TagReal;
            const double d = sqlite3_value_double(v);
            std::memcpy(p, &d, 8);
            p += 8;
            break;
        }
        default: {
            const bool blob = sqlite3_value_type(v) == SQLITE_BLOB;
            *p++ = blob ? TagBlob : TagText;
            const void* from = blob ? sqlite3_value_blob(v) : static_cast<const void*>(sqlite3_value_text(v));
            const quint32 n = quint32(sqlite3_value_bytes(v));
            std::memcpy(p, &n, 4);
            p += 4;
            // An empty blob may come back as a null pointer, which memcpy must not be given even
            // for no bytes.
            if (n > 0)
                std::memcpy(p, from, n);
            p += n;
            break;
        }
        }
    }
}

const char* HeldRows::rowAt(size_t r) const
{
    const quint64 s = starts_[r];
    return blocks_[size_t(s >> 32)].get() + (s & 0xffffffffu);
}

// Field lengths vary, so the offsets come from walking the tags: NULL, an integer and a text start
// at 0, 1 and 10.
void HeldRows::offsets(const char* row, std::vector<quint32>& at) const
{
    at.resize(size_t(columns_));
    const char* p = row;
    for (int i = 0; i < columns_; ++i) {
        at[size_t(i)] = quint32(p - row);
        switch (*p) {
        case TagNull: p += 1; break;
        case TagInteger:
        case TagReal: p += 9; break;
        default: p += 5 + readAt<quint32>(p + 1); break;
        }
    }
}

void HeldRows::seek(size_t r)
{
    const size_t block = size_t(starts_[r] >> 32);
    // Only the memory goes; the emptied slots stay, so the block numbers in starts_ remain right.
    for (; firstBlock_ < block; ++firstBlock_)
        blocks_[firstBlock_].reset();
    row_ = rowAt(r);
    offsets(row_, at_);
}

StoredValue HeldRows::storedAt(const char* p) const
{
    switch (*p) {
    case TagNull: return StoredValue();
    case TagInteger: return StoredValue::integer(readAt<qint64>(p + 1));
    case TagReal: return StoredValue::real(readAt<double>(p + 1));
    case TagText: return StoredValue::text(QByteArrayView(p + 5, qsizetype(readAt<quint32>(p + 1))));
    default: return StoredValue::blob(QByteArrayView(p + 5, qsizetype(readAt<quint32>(p + 1))));
    }
}

QVariant HeldRows::value(int column, bool isDate) const
{
    const char* p = row_ + at_[size_t(column)];
    switch (*p) {
    case TagNull: return QVariant();
    case TagInteger: {
        const qint64 n = readAt<qint64>(p + 1);
        // An int when the value survives the round trip: 3000000000 would turn into -1294967296,
        // so it stays 64-bit.
        return n == qint64(int(n)) ? QVariant(int(n)) : QVariant(qlonglong(n));
    }
    case TagReal: return QVariant(readAt<double>(p + 1));
    default: return textOrBlob(*p == TagBlob, p + 5, int(readAt<quint32>(p + 1)), isDate);
    }
}

StoredValue HeldRows::stored(int column) const { return storedAt(row_ + at_[size_t(column)]); }

// Uses offsets of its own, leaving the current row as it is. At least one row must be held.
StoredValue HeldRows::lastStored(int column) const
{
    std::vector<quint32> at;
    const char* row = rowAt(starts_.size() - 1);
    offsets(row, at);
    return storedAt(row + at[size_t(column)]);
}

void HeldRows::clear()
{
    // Swapping with an empty vector gives back the capacity too.
    std::vector<std::unique_ptr<char[]>>().swap(blocks_);
    std::vector<quint64>().swap(starts_);
    used_ = blockSize_ = firstBlock_ = 0;
    row_ = nullptr;
}

}  // namespace db
