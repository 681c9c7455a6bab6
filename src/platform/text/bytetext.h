// Cutting, padding and aligning texts by their code-page-932 byte length, the
// measure of every stored and printed column. A double-byte character counts
// two and is never split.
#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>

namespace text {

// The shortest leading part whose byte length reaches n (so n + 1 bytes when
// a double-byte character crosses n); the whole text when it is shorter;
// the first character for n of 0 or less; "" for "".
QString LeftBytes(const QString& text, int n);

// The longest leading part of at most n bytes ending on a character
// boundary: what a column of n bytes can hold.
QString TruncateBytes(const QString& text, int n);

// The text without the characters of `blanks` at either end; each caller
// names the blanks of what it reads. Those inside stay.
QString trimmed(const QString& text, QStringView blanks);

// Trimmed of half- and full-width blanks, cut to at most n bytes and padded
// with blanks to exactly n bytes: one fixed-width print column.
QString FitBytes(const QString& text, int n);

// The value formatted with the format text (text::Format), padded with blanks to the width,
// each character of the formatted text counting two (the letters' print
// measure). Alignment "R", "M" or "L" in either case; anything else is "R".
// A text already as wide as the width is returned unpadded, never cut.
QString PadBytes(int width, const QString& alignment, const QVariant& value, const QString& format);

// A text as one line of a record or of a one-line box: a CR LF pair, a lone
// CR or LF and a tab each become one blank. The files written for other
// programs take their texts through it before a text is cut to its field,
// so that each record stays one line.
QString oneLine(const QString& text);


}  // namespace text
