/*
 * Formats codes as zero-padded text, each through a function-local static pattern built on first
 * use and then reused: vendor 12 becomes 0012, project 34.5 becomes 0000034.50.
 */
#include "export/journal/journal_codes.h"

#include "platform/text/format.h"

namespace exports::journal {

QString lineNumberText(qint64 number)
{
    static const text::Pattern pattern(u"000000");
    return pattern.whole(number);
}

QString vendorText(const QVariant& vendor)
{
    static const text::Pattern pattern(u"0000");
    return pattern(vendor);
}

QString projectText(const QVariant& project)
{
    static const text::Pattern pattern(u"0000000.00");
    return pattern(project);
}

QString accountText(int account)
{
    static const text::Pattern pattern(u"00");
    return pattern(account);
}

}  // namespace exports::journal
