#include "platform/print/page_store.h"

#include <cstring>

namespace print::detail {

namespace {

constexpr quint32 kKindBits = 2;
constexpr quint32 kMaskBits = 7;
constexpr quint32 kStyleShift = kKindBits + kMaskBits;
// A style number this large or larger follows in a word of its own.
constexpr quint32 kStyleInWord = (1u << (32 - kStyleShift)) - 1;
// The fields a rule or box always gives: x, y, x2, y2.
constexpr quint32 kCorners = 0b0110011;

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

// A text's hash for the page's index: cheap, as every text drawn takes one.
size_t hashOf(QStringView text)
{
    quint64 h = 0xcbf29ce484222325ull;
    for (const QChar c : text)
        h = (h ^ c.unicode()) * 0x100000001b3ull;
    return size_t(h ^ (h >> 32));
}

// A style number used: the last of the two recent ones.
quint32 used(quint32& recent, quint32 id)
{
    if (id <= 0xffff && id != (recent & 0xffff))
        recent = (recent << 16) | id;
    return id;
}

}  // namespace

size_t qHash(const OpStyle& s, size_t seed) noexcept
{
    return qHashMulti(seed, s.penStyle, s.font, s.color, s.fill, s.penWidth);
}

quint32 OpStyles::id(const OpStyle& style)
{
    // Operations in a row mostly share theirs, and a row's rules theirs:
    // the two styles last used, when their numbers take 16 bits each (the
    // last in the low half of last_, the one before in the high half).
    const quint32 recent[] = {last_ & 0xffff, last_ >> 16};
    for (const quint32 id : recent)
        if (id < styles_.size() && styles_[id] == style)
            return used(last_, id);
    const auto it = ids_.constFind(style);
    if (it != ids_.constEnd())
        return used(last_, *it);
    const quint32 id = quint32(styles_.size());
    styles_.push_back(style);
    ids_.insert(style, id);
    return used(last_, id);
}

void OpStyles::clear()
{
    styles_.clear();
    ids_.clear();
    last_ = 0;
}

size_t OpStyles::bytes() const
{
    return styles_.capacity() * sizeof(OpStyle) + size_t(ids_.size()) * (sizeof(OpStyle) + sizeof(quint32) + 8);
}

size_t StoredPage::add(const PageOp& op, quint32 style, QStringView text)
{
    const std::array<quint32, kFields> fields = fieldsOf(op);
    const bool isText = op.kind == PageOp::Text;
    const quint32 styleBits = style < kStyleInWord ? style : kStyleInWord;
    // The operation's words made here and added at once.
    quint32 word[3 + kFields];
    size_t n = 1;
    if (styleBits == kStyleInWord)
        word[n++] = style;
    if (isText)
        word[n++] = textNumber(text);
    quint32 mask = 0;
    size_t y2 = 0;
    for (size_t i = 0; i < size_t(kFields); ++i) {
        const bool given = isText ? fields[i] != lastText_[i] : ((kCorners >> i) & 1) || fields[i] != 0;
        if (!given)
            continue;
        mask |= 1u << i;
        if (i == 5)
            y2 = n;
        word[n++] = fields[i];
    }
    word[0] = quint32(op.kind) | (mask << kKindBits) | (styleBits << kStyleShift);
    const size_t at = words_.size();
    words_.resize(at + n);
    std::memcpy(words_.data() + at, word, n * sizeof(quint32));
    if (isText)
        lastText_ = fields;
    ++count_;
    return y2 == 0 ? 0 : at + y2;
}

void StoredPage::setY2(size_t place, float y2) { words_[place] = bitsOf(y2); }

quint32 StoredPage::textNumber(QStringView text)
{
    const size_t hash = hashOf(text);
    if (!index_.empty()) {
        const size_t mask = index_.size() - 1;
        const size_t size = size_t(text.size());
        for (size_t slot = hash & mask; index_[slot] != 0; slot = (slot + 1) & mask) {
            const quint32 n = index_[slot] - 1;
            if (starts_[n + 1] - starts_[n] == size
                && (size == 0 || std::memcmp(chars_.data() + starts_[n], text.utf16(), size * 2) == 0))
                return n;
        }
    }
    return addText(text, hash);
}

quint32 StoredPage::addText(QStringView text, size_t hash)
{
    if (starts_.empty())
        starts_.push_back(0);
    const quint32 n = quint32(starts_.size() - 1);
    const size_t at = chars_.size();
    chars_.resize(at + size_t(text.size()));
    if (!text.isEmpty())
        std::memcpy(chars_.data() + at, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    starts_.push_back(quint32(chars_.size()));
    // Kept at most half full.
    if (size_t(n + 1) * 2 > index_.size())
        growIndex();
    else {
        const size_t mask = index_.size() - 1;
        size_t slot = hash & mask;
        while (index_[slot] != 0)
            slot = (slot + 1) & mask;
        index_[slot] = n + 1;
    }
    return n;
}

void StoredPage::growIndex()
{
    const size_t texts = starts_.size() - 1;
    size_t size = 64;
    while (size < texts * 4)
        size *= 2;
    index_.assign(size, 0);
    const size_t mask = size - 1;
    for (quint32 n = 0; n < texts; ++n) {
        const QStringView t(chars_.data() + starts_[n], qsizetype(starts_[n + 1] - starts_[n]));
        size_t slot = hashOf(t) & mask;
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
    index_ = {};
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
        op.penStyle = s.penStyle;
        op.font = s.font;
        op.color = s.color;
        op.fill = s.fill;
        op.penWidth = floatOf(s.penWidth);
        std::array<quint32, kFields> fields{};
        if (op.kind == PageOp::Text) {
            const quint32 n = words_[at++];
            op.text = QString(reinterpret_cast<const QChar*>(chars_.data() + starts_[n]),
                              qsizetype(starts_[n + 1] - starts_[n]));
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
