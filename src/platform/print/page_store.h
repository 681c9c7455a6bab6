// How the page document keeps its pages: each drawing operation a few
// words, a page's texts once each and referred to by their number, the
// pens, fonts and colours once a document. A long report holds thousands
// of pages in memory for its preview; read back, a page gives the
// operations exactly as they were added.
#pragma once

#include <QColor>
#include <QHash>
#include <QString>
#include <QStringView>

#include <array>
#include <bit>
#include <type_traits>
#include <vector>

namespace print {

// One drawing operation. Text: the run starts at (x, y) = left and top of
// its line, w is its advance, h the line height, baseline its base line.
// Line: from (x, y) to (x2, y2). Box: the rectangle (x, y)-(x2, y2) with
// pen and fill. Fill: the rectangle filled with `fill`, no pen. Only a
// text carries a text.
struct PageOp {
    enum Kind : quint8 { Text, Line, Box, Fill };
    Kind kind = Text;
    quint8 penStyle = 0;      // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none
    quint16 font = 0;         // index into PageDocument::fonts()
    QRgb color = 0xff000000;  // text or pen colour
    QRgb fill = 0;            // box or fill colour; alpha 0: none
    float x = 0, y = 0;
    float w = 0, h = 0;    // text advance and line height
    float x2 = 0, y2 = 0;  // line end, box corner
    float baseline = 0;
    float penWidth = 0;
    QString text;
};

namespace detail {

// What an operation draws with besides its place: kept once a document.
struct OpStyle {
    quint16 penStyle = 0;  // 16 bits, so that no padding lies between the fields
    quint16 font = 0;
    QRgb color = 0, fill = 0;
    quint32 penWidth = 0;  // the float's bits: -0 and 0 stay apart
    // Every operation asks for its style: compared as two words.
    bool operator==(const OpStyle& o) const
    {
        const auto a = std::bit_cast<std::array<quint64, 2>>(*this), b = std::bit_cast<std::array<quint64, 2>>(o);
        return a[0] == b[0] && a[1] == b[1];
    }
};
static_assert(std::has_unique_object_representations_v<OpStyle>);
size_t qHash(const OpStyle& s, size_t seed = 0) noexcept;

class OpStyles {
public:
    // Operations in a row mostly share the style of the one before: that
    // one is tried here, in the caller, before the other recent one and the
    // table.
    quint32 id(const OpStyle& style)
    {
        return last_ < styles_.size() && styles_[last_] == style ? last_ : find(style);
    }
    const OpStyle& at(quint32 id) const { return styles_[id]; }
    void clear();
    size_t bytes() const;

private:
    quint32 find(const OpStyle& style);

    std::vector<OpStyle> styles_;
    QHash<OpStyle, quint32> ids_;
    // The style last used and the one used before it.
    quint32 last_ = 0, before_ = 0;
};

// One page. An operation is a word of its kind, the fields it gives and
// its style, then (a text) its text's number and the fields given: a field
// a text does not give is the one of the text before it on the page (0 on
// the first). Rules and boxes give their corners always, so that a rule
// lengthened afterwards changes no other operation.
class StoredPage {
public:
    size_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Adds an operation drawn in a style with its text (op's own style
    // fields and text are not read); for a line, the place of its y2, to
    // lengthen it by.
    size_t add(const PageOp& op, quint32 style, QStringView text = {});
    void setY2(size_t place, float y2);
    // The page done: no more room kept than it holds.
    void finish();
    // Room for about as much as another page holds.
    void reserveLike(const StoredPage& other);
    // The operations in drawing order.
    std::vector<PageOp> read(const OpStyles& styles) const;
    size_t bytes() const;

private:
    static constexpr int kFields = 7;  // x, y, w, h, x2, y2, baseline
    quint32 textNumber(QStringView text);
    void growIndex();

    std::vector<quint32> words_;
    std::vector<char16_t> chars_;
    std::vector<quint32> starts_;  // text i is chars_[starts_[i]] up to starts_[i + 1]
    quint32 count_ = 0;
    // While the page is built: the fields of the text before, and the
    // texts by their hash (number + 1, 0 for none).
    std::array<quint32, kFields> lastText_{};
    std::vector<quint32> index_;
};

}  // namespace detail
}  // namespace print
