#include "platform/text/cp932.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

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

Converter& encoder()
{
    thread_local Converter c("CP932", "UTF-8");
    return c;
}

Converter& decoder()
{
    thread_local Converter c("UTF-8", "CP932");
    return c;
}

int utf8SequenceLength(const QByteArray& in, qsizetype pos)
{
    const auto lead = static_cast<unsigned char>(in[pos]);
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

bool isAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

bool isAscii(const QByteArray& bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

QByteArray encode(const QString& text, bool* ok)
{
    if (isAscii(text)) {
        if (ok) *ok = true;
        return text.toLatin1();
    }
    QByteArray out;
    const bool clean = encoder().run(text.toUtf8(), out, QByteArrayLiteral("?"), utf8SequenceLength);
    if (ok) *ok = clean;
    return out;
}

QString decode(const QByteArray& bytes, bool* ok)
{
    if (isAscii(bytes)) {
        if (ok) *ok = true;
        return QString::fromLatin1(bytes);
    }
    QByteArray out;
    const bool clean = decoder().run(bytes, out, QByteArrayLiteral("\xEF\xBF\xBD"),
                                     [](const QByteArray&, qsizetype) { return 1; });
    if (ok) *ok = clean;
    return QString::fromUtf8(out);
}

bool isEncodable(const QString& text)
{
    bool ok = true;
    encode(text, &ok);
    return ok;
}

int byteLength(const QString& text)
{
    if (isAscii(text)) return static_cast<int>(text.size());
    return static_cast<int>(encode(text).size());
}

bool readFile(const QString& path, QString& text, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    bool ok = true;
    text = decode(f.readAll(), &ok);
    if (!ok && error) *error = QStringLiteral("%1: not a code page 932 text").arg(path);
    return ok;
}

bool writeFile(const QString& path, const QString& text, QString* error)
{
    bool ok = true;
    const QByteArray bytes = encode(text, &ok);
    if (!ok) {
        if (error) *error = QStringLiteral("%1: text has characters outside code page 932").arg(path);
        return false;
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

QString toCrLf(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return out;
}

}  // namespace cp932
