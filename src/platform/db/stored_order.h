// Values as the file stores them, in the order the engine gives an ORDER BY
// of them under the BINARY collation: NULL first, then INTEGER and REAL
// together by value (2 and 2.0 tie), then texts by their UTF-8 bytes, then
// blobs by theirs. For a statement read without its ORDER BY and put in
// that order by the program: the engine's sorter costs more than the lines
// it sorts, and more than linearly as the lines grow.
#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <compare>
#include <cstring>
#include <span>
#include <vector>

namespace db {

class StoredValue {
public:
    // In the engine's order of the storage classes; integers and reals
    // count as one.
    enum class Kind : quint8 { Null, Integer, Real, Text, Blob };

    StoredValue() noexcept = default;
    static StoredValue integer(qint64 v) noexcept
    {
        StoredValue s;
        s.kind_ = Kind::Integer;
        s.i_ = v;
        return s;
    }
    // The engine stores no NaN (it becomes NULL), and neither does this.
    static StoredValue real(double v) noexcept
    {
        StoredValue s;
        if (v == v) {
            s.kind_ = Kind::Real;
            s.r_ = v;
        }
        return s;
    }
    static StoredValue text(QByteArrayView utf8) { return StoredValue(Kind::Text, utf8); }
    static StoredValue blob(QByteArrayView bytes) { return StoredValue(Kind::Blob, bytes); }

    StoredValue(const StoredValue& o) : kind_(o.kind_), size_(o.size_)
    {
        if (o.onHeap())
            copyBytes(o.heap_);
        else
            std::memcpy(inline_, o.inline_, sizeof inline_);
    }
    StoredValue(StoredValue&& o) noexcept : kind_(o.kind_), size_(o.size_)
    {
        std::memcpy(inline_, o.inline_, sizeof inline_);
        o.kind_ = Kind::Null;
        o.size_ = 0;
    }
    StoredValue& operator=(const StoredValue& o)
    {
        if (this != &o)
            *this = StoredValue(o);
        return *this;
    }
    StoredValue& operator=(StoredValue&& o) noexcept
    {
        if (this != &o) {
            if (onHeap())
                delete[] heap_;
            kind_ = o.kind_;
            size_ = o.size_;
            std::memcpy(inline_, o.inline_, sizeof inline_);
            o.kind_ = Kind::Null;
            o.size_ = 0;
        }
        return *this;
    }
    ~StoredValue()
    {
        if (onHeap())
            delete[] heap_;
    }
    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    qint64 integerValue() const { return i_; }
    double realValue() const { return r_; }
    // A text's or a blob's bytes.
    QByteArrayView bytes() const { return {onHeap() ? heap_ : inline_, qsizetype(size_)}; }

private:
    // Texts and blobs this long stay in the value: every date the program
    // stores, and one with a time of day to the minute.
    static constexpr quint32 kInline = 16;

    StoredValue(Kind kind, QByteArrayView bytes) : kind_(kind), size_(quint32(bytes.size()))
    {
        if (onHeap())
            copyBytes(bytes.data());
        else if (size_ > 0)
            std::memcpy(inline_, bytes.data(), size_);
    }
    bool onHeap() const { return (kind_ == Kind::Text || kind_ == Kind::Blob) && size_ > kInline; }
    void copyBytes(const char* from)
    {
        heap_ = new char[size_];
        std::memcpy(heap_, from, size_);
    }

    Kind kind_ = Kind::Null;
    quint32 size_ = 0;
    union {
        qint64 i_;
        double r_;
        char* heap_;
        char inline_[kInline] = {};
    };
};

namespace detail {
// An integer against a real, exactly, also beyond the 2^53 a double holds
// of every integer.
inline std::weak_ordering compareIntegerReal(qint64 i, double r)
{
    constexpr double kTwo63 = 9223372036854775808.0;
    if (r < -kTwo63)
        return std::weak_ordering::greater;
    if (r >= kTwo63)
        return std::weak_ordering::less;
    const qint64 whole = qint64(r);  // towards zero, exact in this range
    if (i != whole)
        return i < whole ? std::weak_ordering::less : std::weak_ordering::greater;
    const double fraction = r - double(whole);
    return fraction > 0   ? std::weak_ordering::less
           : fraction < 0 ? std::weak_ordering::greater
                          : std::weak_ordering::equivalent;
}

inline std::weak_ordering compareBytes(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    if (const int c = n > 0 ? std::memcmp(a.data(), b.data(), size_t(n)) : 0; c != 0)
        return c < 0 ? std::weak_ordering::less : std::weak_ordering::greater;
    return a.size() <=> b.size();
}

inline int rank(StoredValue::Kind k) { return k == StoredValue::Kind::Real ? int(StoredValue::Kind::Integer) : int(k); }
}  // namespace detail

// a against b as the engine's ORDER BY puts them.
inline std::weak_ordering compareStored(const StoredValue& a, const StoredValue& b)
{
    using Kind = StoredValue::Kind;
    const Kind ka = a.kind(), kb = b.kind();
    if (ka == Kind::Integer && kb == Kind::Integer)
        return a.integerValue() <=> b.integerValue();
    if (ka == Kind::Real && kb == Kind::Real) {
        const double x = a.realValue(), y = b.realValue();
        return x < y ? std::weak_ordering::less : y < x ? std::weak_ordering::greater : std::weak_ordering::equivalent;
    }
    if (ka == Kind::Integer && kb == Kind::Real)
        return detail::compareIntegerReal(a.integerValue(), b.realValue());
    if (ka == Kind::Real && kb == Kind::Integer)
        return 0 <=> detail::compareIntegerReal(b.integerValue(), a.realValue());
    if (const int ra = detail::rank(ka), rb = detail::rank(kb); ra != rb)
        return ra <=> rb;
    if (ka == Kind::Null)
        return std::weak_ordering::equivalent;
    return detail::compareBytes(a.bytes(), b.bytes());
}

// The engine's order as a map's: the keys of a std::map that finds a value
// as the engine's = compares two columns of one affinity (25 and 25.0 are
// one key), save that Null is a key too.
struct StoredLess {
    bool operator()(const StoredValue& a, const StoredValue& b) const { return compareStored(a, b) < 0; }
};

// Two lists of keys of one length, the first key first.
inline std::weak_ordering compareStored(std::span<const StoredValue> a, std::span<const StoredValue> b)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (const auto c = compareStored(a[i], b[i]); c != 0)
            return c;
    return a.size() <=> b.size();
}

// Rows (a vector or a deque) put where they are into the order of
// positions() taken of them: each row is moved once or twice, none copied,
// and no second set of rows is made.
template <typename Rows>
void arrangeBy(Rows& rows, std::vector<quint32> from)
{
    for (size_t start = 0; start < from.size(); ++start) {
        if (from[start] == start)
            continue;  // in its place, or placed already
        auto held = std::move(rows[start]);
        size_t at = start;
        while (from[at] != start) {
            const size_t next = from[at];
            rows[at] = std::move(rows[next]);
            from[at] = quint32(at);
            at = next;
        }
        rows[at] = std::move(held);
        from[at] = quint32(at);
    }
}

// The rows of a statement read without its ORDER BY, each with its N keys
// and its rowid, which comes last in the order and makes it whole: lines
// equal in every key keep the order they were stored in. Rows that tie in
// their rowid as well (a row joined twice) keep the order they came in.
template <size_t N>
class StoredOrder {
public:
    using Keys = std::array<StoredValue, N>;

    void reserve(size_t rows) { rows_.reserve(rows); }
    // The next row read.
    void add(Keys keys, qint64 rowid) { rows_.push_back({std::move(keys), rowid, quint32(rows_.size())}); }
    size_t size() const { return rows_.size(); }

    // The positions (from 0, as they were added) of the rows in their
    // order. The keys are let go: nothing is left to order.
    std::vector<quint32> positions()
    {
        std::sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) {
            if (const auto c = compareStored(std::span<const StoredValue>(a.keys),
                                             std::span<const StoredValue>(b.keys));
                c != 0)
                return c < 0;
            if (a.rowid != b.rowid)
                return a.rowid < b.rowid;
            return a.position < b.position;
        });
        std::vector<quint32> out;
        out.reserve(rows_.size());
        for (const Row& r : rows_)
            out.push_back(r.position);
        std::vector<Row>().swap(rows_);
        return out;
    }
    // The rows read, one for each row added and in the same order, put
    // into their order where they are (arrangeBy).
    template <typename Rows>
    void arrange(Rows& rows)
    {
        arrangeBy(rows, positions());
    }

private:
    struct Row {
        Keys keys;
        qint64 rowid;
        quint32 position;
    };
    std::vector<Row> rows_;
};

}  // namespace db
