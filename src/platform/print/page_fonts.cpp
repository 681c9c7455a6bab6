// Font mapping and measurement of the page document.
#include "platform/print/page_fonts.h"

#include <QFontMetricsF>
#include <QHash>

#include <cmath>
#include <limits>

namespace print::detail {

QString substituteFamily(const QString& name)
{
    QString key = name.normalized(QString::NormalizationForm_KC);
    key.remove(u' ');
    key = key.toUpper();
    if (key == u"MSゴシック" || key == u"MSGOTHIC")
        return QStringLiteral("IPAGothic");
    if (key == u"MSPゴシック" || key == u"MSPGOTHIC" || key == u"MSUIGOTHIC")
        return QStringLiteral("IPAPGothic");
    if (key == u"MS明朝" || key == u"MSMINCHO")
        return QStringLiteral("IPAMincho");
    if (key == u"MSP明朝" || key == u"MSPMINCHO")
        return QStringLiteral("IPAPMincho");
    // The key serves only for comparing: an unknown name goes back as it was given.
    return name.isEmpty() ? QStringLiteral("IPAGothic") : name;
}

QFont drawingFont(const PageFont& font)
{
    QFont f(substituteFamily(font.name));
    // Qt takes pixel sizes as whole numbers and refuses zero and below, hence the rounding and the
    // floor of 1.
    f.setPixelSize(std::max(1, int(std::lround(font.size * kTwipsPerPoint))));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeout);
    // Measured advances are summed per character, so drawing must not kern.
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

Metrics::Metrics(const PageFont& font) : font_(drawingFont(font)), em_(font.size * kTwipsPerPoint)
{
    // The Windows fonts the reports were laid out with are one em high with
    // 0.86 of it above the base line; the lines keep that pitch whatever
    // the substitute's own leading.
    baseline_ = em_ * 0.86;
}

// Characters below 0x10000 are looked up in a table made on first need, where NaN marks those not
// yet measured, since zero can be a real width.
double Metrics::charAdvance(char32_t c) const
{
    if (c == u'\t')
        c = u' ';  // drawn as a blank
    if (c < 0x10000) {
        if (bmp_.empty())
            bmp_.assign(0x10000, std::numeric_limits<float>::quiet_NaN());
        float& slot = bmp_[c];
        if (std::isnan(slot))
            slot = float(QFontMetricsF(font_).horizontalAdvance(QChar(char16_t(c))));
        return slot;
    }
    static thread_local QHash<quint64, double> wide;
    // The character fills the low 21 bits, enough for 0x10FFFF, and the object's address lies
    // above them, which keeps the fonts sharing this hash apart.
    const quint64 key = (quint64(quintptr(this)) << 21) ^ c;
    auto it = wide.constFind(key);
    if (it != wide.constEnd())
        return *it;
    const double w = QFontMetricsF(font_).horizontalAdvance(QString::fromUcs4(&c, 1));
    wide.insert(key, w);
    return w;
}

double Metrics::advance(QStringView text) const
{
    double w = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        w += charAdvance(c);
    }
    return w;
}

// The result counts UTF-16 units, so a surrogate pair adds two and is not split by the loop.
qsizetype Metrics::fitting(QStringView text, double width) const
{
    double w = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype n = 1;
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            n = 2;
        }
        w += charAdvance(c);
        // The 0.01 absorbs rounding in the sum, so a text still fits a width equal to its own
        // advance. With characters of 100 each and a width of 250, the third brings w to 300 and
        // the result is 2.
        if (w > width + 0.01)
            break;
        i += n;
    }
    if (i == 0 && !text.isEmpty())
        i = QChar::isHighSurrogate(text[0].unicode()) && text.size() > 1 ? 2 : 1;
    return i;
}

const Metrics& metricsFor(const PageFont& font)
{
    // Holding the metrics by pointer keeps returned references valid when the hash grows and moves
    // its entries.
    static QHash<QString, std::shared_ptr<Metrics>> cache;
    const QString key = QStringLiteral("%1|%2|%3%4%5%6")
                            .arg(font.name)
                            .arg(font.size)
                            .arg(int(font.bold))
                            .arg(int(font.italic))
                            .arg(int(font.underline))
                            .arg(int(font.strikeout));
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, std::make_shared<Metrics>(font));
    return **it;
}

}  // namespace print::detail
