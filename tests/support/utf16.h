// A text as an editor saves it as "Unicode": UTF-16 with its byte-order
// mark, in either byte order, or without the mark as some tools write it
// (iconv -t UTF-16LE), spelled out unit by unit here so that the reader
// under test meets bytes it did not make itself.
#pragma once

#include <QByteArray>
#include <QString>

namespace testing_support {

inline QByteArray utf16WithMark(const QString& text, bool bigEndian)
{
    QByteArray b = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        b.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return b;
}

inline QByteArray utf16WithoutMark(const QString& text, bool bigEndian)
{
    return utf16WithMark(text, bigEndian).sliced(2);
}

}  // namespace testing_support
