/*
 * Enters the Windows Japanese font names in Qt's substitution table and builds fonts by those
 * names. screenFont fills the table itself, so its callers need no set-up call first.
 */
#include "platform/widgets/fonts.h"

#include <QStringList>

namespace widgets {

void installFontSubstitutions()
{
    // The work hangs on the initialiser of a static, which C++ runs once even when several threads
    // arrive together.
    static const bool done = [] {
        struct Pair {
            const char16_t* windows;
            const char16_t* ipa;
            const char16_t* fallback;
        };
        // Both the full-width and the half-width spellings occur in layouts.
        static const Pair pairs[] = {
            {u"ＭＳ ゴシック", u"IPAGothic", u"IPAゴシック"},
            {u"ＭＳ Ｐゴシック", u"IPAPGothic", u"IPA Pゴシック"},
            {u"ＭＳ 明朝", u"IPAMincho", u"IPA明朝"},
            {u"ＭＳ Ｐ明朝", u"IPAPMincho", u"IPA P明朝"},
            {u"MS Gothic", u"IPAGothic", u"IPAゴシック"},
            {u"MS PGothic", u"IPAPGothic", u"IPA Pゴシック"},
            {u"MS Mincho", u"IPAMincho", u"IPA明朝"},
            {u"MS PMincho", u"IPAPMincho", u"IPA P明朝"},
            {u"ＭＳ UI Gothic", u"IPAPGothic", u"IPA Pゴシック"},
        };
        // Qt tries substitutes in list order: the Latin family name first, then the Japanese
        // spelling.
        for (const Pair& p : pairs)
            QFont::insertSubstitutions(QString::fromUtf16(p.windows),
                                       {QString::fromUtf16(p.ipa), QString::fromUtf16(p.fallback)});
        return true;
    }();
    Q_UNUSED(done);
}

QFont screenFont(const QString& family, double pointSize, bool bold)
{
    installFontSubstitutions();
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

}  // namespace widgets
