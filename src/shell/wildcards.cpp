/*
 * Turns search text into LIKE patterns in one pass over the characters, so an escape added here is
 * never escaped again.
 */
#include "shell/wildcards.h"

namespace shell {

QString WildcardPattern(const QString& text)
{
    QString pattern;
    pattern.reserve(text.size());
    for (QChar c : text) {
        if (c == u'*') {
            pattern += u'%';
        } else if (c == u'?') {
            pattern += u'_';
        } else {
            // Typed 50%* becomes 50\%%: a literal percent sign, then any run.
            if (c == u'%' || c == u'_' || c == u'\\')
                pattern += u'\\';
            pattern += c;
        }
    }
    return pattern;
}

// Empty text gives %%, which matches every value but NULL.
QString ContainsPattern(const QString& text) { return u'%' + WildcardPattern(text) + u'%'; }

QString LiteralContainsPattern(const QString& text)
{
    QString pattern = QStringLiteral("%");
    pattern.reserve(text.size() + 2);
    for (QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\')
            pattern += u'\\';
        pattern += c;
    }
    return pattern + u'%';
}

}  // namespace shell
