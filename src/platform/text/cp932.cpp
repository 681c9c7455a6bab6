#include "platform/text/cp932.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <iconv.h>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace cp932 {
namespace {

// One converter per direction and thread; iconv_open is too dear per call.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv has no CP932 converter");
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts in, replacing what cannot be converted; returns false then.
    // skip(pos) says how many input bytes an unconvertible sequence spans.
    template <typename Skip>
    bool run(const QByteArray& in, QByteArray& out, const QByteArray& replacement, Skip skip)
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.resize(in.size() * 2 + 8);
        char* src = const_cast<char*>(in.constData());
        size_t srcLeft = static_cast<size_t>(in.size());
        char* dst = out.data();
        size_t dstLeft = static_cast<size_t>(out.size());
        bool clean = true;
        while (srcLeft > 0) {
            if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG) {
                const qsizetype used = dst - out.data();
                out.resize(out.size() * 2);
                dst = out.data() + used;
                dstLeft = static_cast<size_t>(out.size() - used);
                continue;
            }
            // EILSEQ or EINVAL: an unconvertible or cut sequence.
            clean = false;
            const qsizetype pos = src - in.constData();
            const size_t n = std::min<size_t>(srcLeft, static_cast<size_t>(skip(in, pos)));
            src += n;
            srcLeft -= n;
            if (dstLeft < static_cast<size_t>(replacement.size())) {
                const qsizetype used = dst - out.data();
                out.resize(out.size() * 2 + replacement.size());
                dst = out.data() + used;
                dstLeft = static_cast<size_t>(out.size() - used);
            }
            std::copy(replacement.begin(), replacement.end(), dst);
            dst += replacement.size();
            dstLeft -= static_cast<size_t>(replacement.size());
        }
        out.resize(dst - out.data());
        return clean;
    }

private:
    iconv_t cd_;
};

Converter& decoder()
{
    thread_local Converter c("UTF-8", "CP932");
    return c;
}

bool isAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

bool isAscii(const QByteArray& bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The code-page-932 form of every UTF-16 unit, read from the converter once:
// counting and checking a value must not cost a conversion. 0 is "no form"
// (U+0000 is told apart by hand); surrogates never have one, as the code page
// holds nothing beyond the basic plane and a lone surrogate is no character.
//
// A few characters share their form with another one, which is what the
// form reads back as (〜 U+301C is written as ～ U+FF5E): the round trip
// through the converter finds them, and each is stored as the character it
// reads back as. Two read back as ASCII (¥ as a backslash, ‾ as a tilde),
// which would change what the text says: they take the full-width sign's
// form instead, and so count two bytes.
class Table {
public:
    Table() : code_(0x10000, 0), changes_(0x10000 / 64, 0)
    {
        Iconv to("CP932", "UTF-16LE"), from("UTF-16LE", "CP932");
        for (char32_t c = 1; c < 0x10000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF)
                continue;
            char in[2] = {char(c & 0xFF), char(c >> 8)};
            unsigned char out[4] = {};
            const size_t n = to.convert(in, 2, reinterpret_cast<char*>(out), sizeof out);
            if (n == 1)
                code_[c] = out[0];
            else if (n == 2)
                code_[c] = quint16(out[0] << 8 | out[1]);
            if (c < 0x80 || (n != 1 && n != 2))
                continue;
            unsigned char back[4] = {};
            if (from.convert(reinterpret_cast<char*>(out), n, reinterpret_cast<char*>(back), sizeof back) != 2)
                continue;
            const char16_t read = char16_t(back[0] | back[1] << 8);
            if (read != c)
                stored_.push_back({char16_t(c), read});
        }
        for (Stored& s : stored_) {
            if (s.as >= 0x80)
                continue;
            for (const auto& [sign, wide] : kFullWidthSigns)
                if (s.from == sign && code_[wide] > 0xFF)
                    s.as = wide;
            code_[s.from] = code_[s.as];
        }
        for (const Stored& s : stored_)
            changes_[s.from >> 6] |= quint64(1) << (s.from & 63);
    }
    // The code of one unit: 0 for none; U+0000 is its own code 0.
    quint16 code(char16_t u) const { return code_[u]; }
    const quint16* codes() const { return code_.data(); }
    bool hasForm(char16_t u) const { return u == 0 || code_[u] != 0; }
    bool changes(char16_t u) const { return changes_[u >> 6] >> (u & 63) & 1; }
    char16_t stored(char16_t u) const
    {
        if (!changes(u))
            return u;
        for (const Stored& s : stored_)
            if (s.from == u)
                return s.as;
        return u;
    }
    const quint64* changeBits() const { return changes_.data(); }

private:
    // The signs whose form would read back as ASCII, and the full-width
    // sign each is stored as.
    static constexpr std::pair<char16_t, char16_t> kFullWidthSigns[] = {{0x00A5, 0xFFE5}, {0x203E, 0xFFE3}};
    struct Stored {
        char16_t from, as;
    };
    class Iconv {
    public:
        Iconv(const char* to, const char* from) : cd_(iconv_open(to, from))
        {
            if (cd_ == reinterpret_cast<iconv_t>(-1))
                throw std::runtime_error("iconv has no CP932 converter");
        }
        ~Iconv() { iconv_close(cd_); }
        Iconv(const Iconv&) = delete;
        Iconv& operator=(const Iconv&) = delete;
        // The bytes written, or 0 when the input does not convert whole.
        size_t convert(char* in, size_t inBytes, char* out, size_t outBytes)
        {
            char* dst = out;
            size_t dstLeft = outBytes;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd_, &in, &inBytes, &dst, &dstLeft) == static_cast<size_t>(-1) || inBytes != 0)
                return 0;
            return outBytes - dstLeft;
        }

    private:
        iconv_t cd_;
    };
    std::vector<quint16> code_;
    std::vector<quint64> changes_;
    std::vector<Stored> stored_;
};

const Table& table()
{
    static const Table t;
    return t;
}

// Walks the text by characters: fn(code, ok), code 0x3F ("?") with ok false
// for a character with no form (a surrogate pair, a lone surrogate, or a
// character outside the code page).
template <typename Fn>
void eachChar(const QString& text, Fn fn)
{
    const Table& t = table();
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i];
        if (u < 0x80) {
            fn(quint16(u), true);
        } else if (QChar::isSurrogate(u)) {
            if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1]))
                ++i;
            fn(quint16('?'), false);
        } else if (t.hasForm(u)) {
            fn(t.code(u), true);
        } else {
            fn(quint16('?'), false);
        }
    }
}

}  // namespace

QByteArray encode(const QString& text, bool* ok)
{
    if (isAscii(text)) {
        if (ok)
            *ok = true;
        return text.toLatin1();
    }
    QByteArray out;
    const bool clean = appendEncoded(out, text);
    if (ok)
        *ok = clean;
    return out;
}

bool appendEncoded(QByteArray& out, QStringView text)
{
    // No unit takes more than two bytes (a surrogate pair takes one), so
    // the buffer is sized once and written through a pointer.
    const qsizetype at = out.size();
    out.resize(at + 2 * text.size());
    const quint16* codes = table().codes();
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    char* q = out.data() + at;
    bool clean = true;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i];
        if (u < 0x80) {
            *q++ = char(u);
            continue;
        }
        // 0 for a unit without a form, every surrogate among them.
        const quint16 code = codes[u];
        if (code > 0xFF) {
            *q++ = char(code >> 8);
            *q++ = char(code & 0xFF);
        } else if (code != 0) {
            *q++ = char(code);
        } else {
            if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1]))
                ++i;
            *q++ = '?';
            clean = false;
        }
    }
    out.resize(q - out.constData());
    return clean;
}

QString storedText(const QString& text)
{
    const Table& t = table();
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && !t.changes(p[i]))
        ++i;
    if (i == n)
        return text;
    QString out = text;
    char16_t* q = reinterpret_cast<char16_t*>(out.data());
    for (; i < n; ++i)
        q[i] = t.stored(q[i]);
    return out;
}

char16_t storedChar(char16_t u) { return table().stored(u); }

const quint64* storedChangeBits() { return table().changeBits(); }

QString decode(const QByteArray& bytes, bool* ok)
{
    if (isAscii(bytes)) {
        if (ok)
            *ok = true;
        return QString::fromLatin1(bytes);
    }
    QByteArray out;
    const bool clean = decoder().run(bytes, out, QByteArrayLiteral("\xEF\xBF\xBD"),
                                     [](const QByteArray&, qsizetype) { return 1; });
    if (ok)
        *ok = clean;
    return QString::fromUtf8(out);
}

namespace {

// The text of bytes that are no UTF-8 and read wholly as code page 932;
// none for any other bytes.
std::optional<QString> codePage932Spelling(QByteArrayView bytes)
{
    if (bytes.isValidUtf8())
        return std::nullopt;
    bool ok = true;
    QString text = decode(bytes.toByteArray(), &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

}  // namespace

bool isCodePage932Text(QByteArrayView bytes) { return codePage932Spelling(bytes).has_value(); }

QString detail::codePage932TextOr(QByteArrayView bytes, QString utf8)
{
    return codePage932Spelling(bytes).value_or(std::move(utf8));
}

bool isEncodable(const QString& text)
{
    const Table& t = table();
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        const char16_t u = p[i];
        if (u >= 0x80 && (QChar::isSurrogate(u) || !t.hasForm(u)))
            return false;
    }
    return true;
}

QStringList charactersWithoutForm(const QString& text, qsizetype* first)
{
    QStringList chars;
    if (first)
        *first = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype units = unitsAt(text, i);
        const QString c = text.mid(i, units);
        if (!isEncodable(c)) {
            if (!chars.contains(c))
                chars << c;
            if (first && *first < 0)
                *first = i;
        }
        i += units - 1;
    }
    return chars;
}

QStringList unencodableCharacters(const QString& text, qsizetype* first)
{
    QStringList names = charactersWithoutForm(text, first);
    for (QString& c : names) {
        const char32_t code = c.size() == 2 ? QChar::surrogateToUcs4(c[0], c[1]) : c[0].unicode();
        c = QStringLiteral("U+%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper();
    }
    return names;
}

int byteLength(const QString& text)
{
    int bytes = 0;
    eachChar(text, [&](quint16 code, bool) { bytes += code > 0xFF ? 2 : 1; });
    return bytes;
}

int checkedLength(const QString& text)
{
    int bytes = 0;
    bool clean = true;
    eachChar(text, [&](quint16 code, bool has) {
        clean = clean && has;
        bytes += code > 0xFF ? 2 : 1;
    });
    return clean ? bytes : -1;
}

bool readFile(const QString& path, QString& text, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    bool ok = true;
    text = decode(f.readAll(), &ok);
    if (!ok && error)
        *error = QStringLiteral("%1: not a code page 932 text").arg(path);
    return ok;
}

bool writeFile(const QString& path, const QString& text, QString* error)
{
    bool ok = true;
    const QByteArray bytes = encode(text, &ok);
    if (!ok) {
        if (error)
            *error = QStringLiteral("%1: text has characters outside code page 932").arg(path);
        return false;
    }
    QSaveFile f(path);
    // Unbuffered: a buffer flushed by the commit fails only after the rename.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

namespace {

// The byte order of UTF-16 saved without a mark, as foreignEncoding tells it.
std::optional<QStringConverter::Encoding> marklessUtf16(QByteArrayView bytes)
{
    if (!bytes.contains('\0'))
        return std::nullopt;
    qsizetype nuls[2] = {0, 0};
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\0')
            ++nuls[i % 2];
    if (nuls[0] == nuls[1] || std::max(nuls[0], nuls[1]) * 4 < bytes.size() / 2)
        return std::nullopt;
    return nuls[1] > nuls[0] ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
}

}  // namespace

ForeignEncoding foreignEncoding(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return ForeignEncoding::Utf8Mark;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return ForeignEncoding::Utf16Mark;
    if (marklessUtf16(bytes))
        return ForeignEncoding::Utf16;
    bool long3 = false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        unsigned char low = 0x80, high = 0xBF;  // the second byte's range
        if (b >= 0xC2 && b <= 0xDF) {
            more = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            more = 2;
            if (b == 0xE0)
                low = 0xA0;  // no overlong form
            else if (b == 0xED)
                high = 0x9F;  // no surrogate
        } else if (b >= 0xF0 && b <= 0xF4) {
            more = 3;
            if (b == 0xF0)
                low = 0x90;
            else if (b == 0xF4)
                high = 0x8F;  // nothing past U+10FFFF
        } else {
            return ForeignEncoding::None;
        }
        if (i + more >= n)
            return ForeignEncoding::None;
        if (p[i + 1] < low || p[i + 1] > high)
            return ForeignEncoding::None;
        for (int k = 2; k <= more; ++k)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF)
                return ForeignEncoding::None;
        if (more >= 2)
            long3 = true;
        i += more + 1;
    }
    return long3 ? ForeignEncoding::Utf8 : ForeignEncoding::None;
}

namespace {

// How a file is read: the converter of the encoding foreignEncoding finds
// (none: code page 932), and the length of its mark.
struct Reading {
    std::optional<QStringConverter::Encoding> converter;
    qsizetype skip = 0;
};

Reading readingOf(QByteArrayView bytes)
{
    switch (foreignEncoding(bytes)) {
    case ForeignEncoding::None: break;
    case ForeignEncoding::Utf8Mark: return {QStringConverter::Utf8, 3};
    case ForeignEncoding::Utf8: return {QStringConverter::Utf8, 0};
    case ForeignEncoding::Utf16Mark:
        return {bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE, 2};
    case ForeignEncoding::Utf16: return {marklessUtf16(bytes), 0};
    }
    return {};
}

// The bytes in the reading's encoding; false when some did not read. Qt's
// decoder passes a lone surrogate of UTF-16 through as it stands, and a NUL
// of any encoding.
bool decodeIn(const Reading& reading, QByteArrayView bytes, QString& text)
{
    bool ok = true;
    if (!reading.converter) {
        text = decode(bytes.toByteArray(), &ok);
    } else {
        QStringDecoder decoder(*reading.converter, QStringConverter::Flag::Stateless);
        text = decoder(bytes);
        ok = !decoder.hasError();
    }
    for (qsizetype i = 0; ok && i < text.size(); ++i) {
        if (unitsAt(text, i) == 2)
            ++i;
        else if (text[i].isSurrogate() || text[i].isNull())
            ok = false;
    }
    return ok;
}

}  // namespace

QString decodeFile(const QByteArray& bytes, bool* ok)
{
    const Reading reading = readingOf(bytes);
    QString text;
    const bool read = decodeIn(reading, QByteArrayView(bytes).sliced(reading.skip), text);
    if (ok)
        *ok = read;
    return text;
}

QStringList decodeFileLines(const QByteArray& bytes, QList<int>* badLines)
{
    const Reading reading = readingOf(bytes);
    const bool bigEndian = reading.converter == QStringConverter::Utf16BE;
    const bool utf16 = bigEndian || reading.converter == QStringConverter::Utf16LE;
    // A line end is one byte in code page 932 and UTF-8, part of no other
    // character; in UTF-16 it is one unit of two bytes.
    const qsizetype unit = utf16 ? 2 : 1;
    const QByteArrayView data = QByteArrayView(bytes).sliced(reading.skip);
    const auto codeAt = [&](qsizetype i) -> char16_t {
        if (!utf16)
            return char16_t(static_cast<unsigned char>(data[i]));
        const auto first = static_cast<unsigned char>(data[i]), second = static_cast<unsigned char>(data[i + 1]);
        return bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
    };
    QStringList lines;
    const auto take = [&](QByteArrayView line) {
        QString text;
        const bool ok = decodeIn(reading, line, text);
        lines.append(std::move(text));
        if (!ok && badLines)
            badLines->append(int(lines.size() - 1));
    };
    qsizetype start = 0;
    const qsizetype whole = data.size() - data.size() % unit;
    for (qsizetype i = 0; i < whole; i += unit) {
        const char16_t c = codeAt(i);
        if (c != u'\n' && c != u'\r')
            continue;
        take(data.sliced(start, i - start));
        if (c == u'\r' && i + unit < whole && codeAt(i + unit) == u'\n')
            i += unit;
        start = i + unit;
    }
    if (start < data.size())
        take(data.sliced(start));
    return lines;
}

QString toCrLf(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return out;
}

}  // namespace cp932
