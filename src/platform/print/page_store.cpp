/*
 * Packs the drawing operations of a page into 32-bit words and unpacks them again. OpStyles turns
 * a style into a number, which the caller hands to StoredPage::add together with the operation;
 * each distinct text is kept once in a shared character buffer and referred to by number. A text
 * operation stores only the fields that differ from the text before it, so read has to replay the
 * words from the start, and with the same OpStyles that gave the numbers. finish drops what only
 * adding needs.
 */
#include "platform/print/page_store.h"

#include <bit>
#include <cstring>

namespace print::detail {

namespace {

// An operation's head word has its kind in bits 0 to 1, the mask of stored fields in bits 2 to 8
// and the style number in bits 9 to 31.
constexpr quint32 kKindBits = 2;
constexpr quint32 kMaskBits = 7;
constexpr quint32 kStyleShift = kKindBits + kMaskBits;
// A style number this large or larger follows in a word of its own.
constexpr quint32 kStyleInWord = (1u << (32 - kStyleShift)) - 1;
// The fields a rule or box always gives: x, y, x2, y2.
constexpr quint32 kCorners = 0b0110011;
// What a field of a rule or box is when not given.
constexpr std::array<quint32, 7> kNone{};

quint32 bitsOf(float v)
{
    quint32 b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

float floatOf(quint32 b)
{
    float v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// The position in this array is the field's bit in the mask. setFields must use the same order,
// and add counts on y2 being number 5.
std::array<quint32, 7> fieldsOf(const PageOp& op)
{
    return {bitsOf(op.x), bitsOf(op.y), bitsOf(op.w), bitsOf(op.h), bitsOf(op.x2), bitsOf(op.y2), bitsOf(op.baseline)};
}

void setFields(PageOp& op, const std::array<quint32, 7>& f)
{
    op.x = floatOf(f[0]);
    op.y = floatOf(f[1]);
    op.w = floatOf(f[2]);
    op.h = floatOf(f[3]);
    op.x2 = floatOf(f[4]);
    op.y2 = floatOf(f[5]);
    op.baseline = floatOf(f[6]);
}

// A text's hash for the page's index, four characters a step: every text
// drawn takes one.
inline size_t hashOf(const char16_t* text, size_t size)
{
    constexpr quint64 kMix = 0x9e3779b97f4a7c15ull;
    quint64 h = size * kMix;
    size_t i = 0;
    for (; i + 4 <= size; i += 4) {
        quint64 four;
        std::memcpy(&four, text + i, sizeof four);
        h = (h ^ four) * kMix;
        h ^= h >> 29;
    }
    if (i < size) {
        quint64 rest = 0;
        for (; i < size; ++i)
            rest = (rest << 16) | text[i];
        h = (h ^ rest) * kMix;
    }
    // The slot is taken from the low bits, so the high half is folded into them.
    return size_t(h ^ (h >> 32));
}

}  // namespace

size_t qHash(const OpStyle& s, size_t seed) noexcept
{
    return qHashMulti(seed, s.penStyle, s.font, s.color, s.fill, s.penWidth);
}

quint32 OpStyles::find(const OpStyle& style)
{
    // A row's rules share theirs too: the style before the last is tried
    // next.
    quint32 id;
    // When two styles alternate, A B A B, last_ is B and before_ is A as A comes again, so it is
    // found without hashing. The size check covers the empty list, where before_ is 0.
    if (before_ < styles_.size() && styles_[before_] == style) {
        id = before_;
    } else if (const auto it = ids_.constFind(style); it != ids_.constEnd()) {
        id = *it;
    } else {
        id = quint32(styles_.size());
        styles_.push_back(style);
        ids_.insert(style, id);
    }
    before_ = last_;
    last_ = id;
    return id;
}

// Numbers start from 0 again, so pages stored with the earlier ones can no longer be read against
// this object.
void OpStyles::clear()
{
    styles_.clear();
    ids_.clear();
    last_ = before_ = 0;
}

size_t OpStyles::bytes() const
{
    return styles_.capacity() * sizeof(OpStyle) + size_t(ids_.size()) * (sizeof(OpStyle) + sizeof(quint32) + 8);
}

// Returns where y2 lies in words_, for setY2, or 0 if it was not stored. Place 0 cannot be meant
// otherwise, as it holds the first head word. Rules, boxes and fills always store y2 through
// kCorners.
size_t StoredPage::add(const PageOp& op, quint32 style, QStringView text)
{
    const std::array<quint32, kFields> fields = fieldsOf(op);
    const bool isText = op.kind == PageOp::Text;
    // Spelled out: the compiler leaves a loop of seven as a loop.
    const std::array<quint32, kFields>& base = isText ? lastText_ : kNone;
    // A text that differs from the last one only in x and w gets bits 0 and 2, a mask of 5, and so
    // two field words.
    quint32 mask = quint32(fields[0] != base[0]) | quint32(fields[1] != base[1]) << 1
                   | quint32(fields[2] != base[2]) << 2 | quint32(fields[3] != base[3]) << 3
                   | quint32(fields[4] != base[4]) << 4 | quint32(fields[5] != base[5]) << 5
                   | quint32(fields[6] != base[6]) << 6;
    if (!isText)
        mask |= kCorners;
    const quint32 styleBits = style < kStyleInWord ? style : kStyleInWord;
    // The operation's words made here and added at once.
    quint32 word[3 + kFields];
    size_t n = 1;
    word[0] = quint32(op.kind) | (mask << kKindBits) | (styleBits << kStyleShift);
    if (styleBits == kStyleInWord)
        word[n++] = style;
    // Only texts move lastText_, so a rule between two texts does not disturb the comparison; read
    // follows the same rule.
    if (isText) {
        word[n++] = textNumber(text);
        lastText_ = fields;
    }
    size_t y2 = 0;
    // Clearing the lowest set bit each time writes the fields in ascending order, the order read
    // takes them in.
    for (quint32 m = mask; m != 0; m &= m - 1) {
        const int i = std::countr_zero(m);
        if (i == 5)
            y2 = n;
        word[n++] = fields[size_t(i)];
    }
    const size_t at = words_.size();
    words_.insert(words_.end(), word, word + n);
    ++count_;
    return y2 == 0 ? 0 : at + y2;
}

// The place must be a nonzero one from add. No other operation builds on the fields of a rule or
// box, so changing its y2 affects that one alone.
void StoredPage::setY2(size_t place, float y2) { words_[place] = bitsOf(y2); }

// Text n runs from starts_[n] to starts_[n + 1], hence the leading 0. The index holds n + 1,
// leaving 0 for an empty slot.
quint32 StoredPage::textNumber(QStringView text)
{
    if (starts_.empty())
        starts_.push_back(0);
    if (index_.empty())
        index_.assign(64, 0);
    const char16_t* chars = text.utf16();
    const size_t size = size_t(text.size());
    const size_t mask = index_.size() - 1;
    size_t slot = hashOf(chars, size) & mask;
    // Linear probing ends because at least half the slots are empty.
    for (; index_[slot] != 0; slot = (slot + 1) & mask) {
        const quint32 n = index_[slot] - 1;
        if (starts_[n + 1] - starts_[n] == size
            && (size == 0 || std::memcmp(chars_.data() + starts_[n], chars, size * sizeof(char16_t)) == 0))
            return n;
    }
    // A new text, in the empty slot the search ended on.
    const quint32 n = quint32(starts_.size() - 1);
    chars_.insert(chars_.end(), chars, chars + size);
    // Recorded before the index is checked: growIndex counts texts by starts_, so it places the
    // new one as well.
    starts_.push_back(quint32(chars_.size()));
    // Kept at most half full.
    if (size_t(n + 1) * 2 > index_.size())
        growIndex();
    else
        index_[slot] = n + 1;
    return n;
}

void StoredPage::growIndex()
{
    const size_t texts = starts_.size() - 1;
    size_t size = 64;
    // The 33rd text overfills 64 slots, and 33 * 4 = 132 leads to 256. Sizes stay powers of two
    // because the mask needs them.
    while (size < texts * 4)
        size *= 2;
    index_.assign(size, 0);
    const size_t mask = size - 1;
    for (quint32 n = 0; n < texts; ++n) {
        size_t slot = hashOf(chars_.data() + starts_[n], starts_[n + 1] - starts_[n]) & mask;
        while (index_[slot] != 0)
            slot = (slot + 1) & mask;
        index_[slot] = n + 1;
    }
}

void StoredPage::finish()
{
    words_.shrink_to_fit();
    chars_.shrink_to_fit();
    starts_.shrink_to_fit();
    // Assigning {} would keep the index's room: a finished page needs none.
    std::vector<quint32>().swap(index_);
}

void StoredPage::reserveLike(const StoredPage& other)
{
    words_.reserve(other.words_.size());
    chars_.reserve(other.chars_.size());
    starts_.reserve(other.starts_.size());
    // And an index that holds as many texts without growing.
    const size_t texts = other.starts_.empty() ? 0 : other.starts_.size() - 1;
    size_t size = 64;
    while (size < texts * 4)
        size *= 2;
    // This also wipes the index, so it belongs before the first text is added.
    index_.assign(size, 0);
}

std::vector<PageOp> StoredPage::read(const OpStyles& styles) const
{
    std::vector<PageOp> ops(count_);
    std::array<quint32, kFields> lastText{};
    size_t at = 0;
    for (PageOp& op : ops) {
        const quint32 head = words_[at++];
        op.kind = PageOp::Kind(head & ((1u << kKindBits) - 1));
        const quint32 mask = (head >> kKindBits) & ((1u << kMaskBits) - 1);
        quint32 style = head >> kStyleShift;
        if (style == kStyleInWord)
            style = words_[at++];
        const OpStyle& s = styles.at(style);
        op.penStyle = quint8(s.penStyle);
        op.font = s.font;
        op.color = s.color;
        op.fill = s.fill;
        op.penWidth = floatOf(s.penWidth);
        std::array<quint32, kFields> fields{};
        if (op.kind == PageOp::Text) {
            const quint32 n = words_[at++];
            op.text = QString(reinterpret_cast<const QChar*>(chars_.data() + starts_[n]),
                              qsizetype(starts_[n + 1] - starts_[n]));
            // Starts from the previous text's fields; the mask then replaces those that changed.
            // Other kinds start from zeros, as kNone does in add.
            fields = lastText;
        }
        for (int i = 0; i < kFields; ++i)
            if ((mask >> i) & 1)
                fields[size_t(i)] = words_[at++];
        if (op.kind == PageOp::Text)
            lastText = fields;
        setFields(op, fields);
    }
    return ops;
}

size_t StoredPage::bytes() const
{
    return sizeof(StoredPage) + words_.capacity() * sizeof(quint32) + chars_.capacity() * sizeof(char16_t)
           + starts_.capacity() * sizeof(quint32) + index_.capacity() * sizeof(quint32);
}

}  // namespace print::detail
