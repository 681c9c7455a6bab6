#include "platform/text/bytetext.h"

#include "platform/text/cp932.h"
#include "platform/text/format.h"

namespace text {
namespace {

bool isLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// One character of a text: where it starts, how many UTF-16 units and how
// many code-page-932 bytes it takes.
struct Piece {
    qsizetype pos;
    qsizetype units;
    int bytes;
};

// The text split into characters with their byte lengths, from one encoding
// of the whole text (every character encodes on its own, "?" when it has no
// form, so the bytes walk in step with the characters).
QList<Piece> pieces(const QString& text)
{
    QList<Piece> out;
    out.reserve(text.size());
    const QByteArray bytes = cp932::encode(text);
    qsizetype b = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype units = cp932::unitsAt(text, i);
        const int n = (b < bytes.size() && isLeadByte(static_cast<unsigned char>(bytes[b]))) ? 2 : 1;
        out.append({i, units, n});
        b += n;
        i += units;
    }
    return out;
}

qsizetype codePointCount(const QString& s)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i)
        if (!(s[i].isLowSurrogate() && i > 0 && s[i - 1].isHighSurrogate()))
            ++n;
    return n;
}

}  // namespace

QString LeftBytes(const QString& text, int n)
{
    int count = 0;
    for (const Piece& p : pieces(text)) {
        count += p.bytes;
        if (count >= n)
            return text.left(p.pos + p.units);
    }
    return text;
}

QString TruncateBytes(const QString& text, int n)
{
    int count = 0;
    for (const Piece& p : pieces(text)) {
        if (count + p.bytes > n)
            return text.left(p.pos);
        count += p.bytes;
    }
    return text;
}

QString trimmed(const QString& text, QStringView blanks)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && blanks.contains(text[b]))
        ++b;
    while (e > b && blanks.contains(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

QString FitBytes(const QString& text, int n)
{
    // Cut at n bytes, never more, so the columns behind stay in place.
    const QString cut = TruncateBytes(trimmed(text, u" \u3000"), n);
    const int b = cp932::byteLength(cut);
    return b < n ? cut + QString(n - b, QLatin1Char(' ')) : cut;
}

QString PadBytes(int width, const QString& alignment, const QVariant& value, const QString& format)
{
    const QString formatted = Format(value, format);
    const qsizetype free = width - 2 * codePointCount(formatted);
    if (free <= 0)
        return formatted;
    const QString a = alignment.toUpper();
    if (a == QLatin1String("L"))
        return formatted + QString(free, QLatin1Char(' '));
    if (a == QLatin1String("M")) {
        const qsizetype right = free / 2;
        return QString(free - right, QLatin1Char(' ')) + formatted + QString(right, QLatin1Char(' '));
    }
    return QString(free, QLatin1Char(' ')) + formatted;
}

QString oneLine(const QString& text)
{
    const auto breaks = [](QChar c) { return c == u'\r' || c == u'\n' || c == u'\t'; };
    qsizetype i = 0;
    while (i < text.size() && !breaks(text[i]))
        ++i;
    if (i == text.size())
        return text;
    QString out = text.left(i);
    out.reserve(text.size());
    for (; i < text.size(); ++i) {
        if (!breaks(text[i])) {
            out += text[i];
            continue;
        }
        out += u' ';
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
    }
    return out;
}

}  // namespace text
