// Code page 932 (Windows Shift-JIS) at the file boundary: every file the
// system reads or writes goes through here, and byte limits are counted here.
#pragma once

#include <QByteArray>
#include <QString>

namespace cp932 {

// Encodes text; a character with no code-page-932 form (a lone surrogate
// among them) becomes "?" and clears *ok.
QByteArray encode(const QString& text, bool* ok = nullptr);

// Decodes bytes; a byte sequence that is not code page 932 becomes U+FFFD
// and clears *ok.
QString decode(const QByteArray& bytes, bool* ok = nullptr);

// True when every character of the text has a code-page-932 form.
bool isEncodable(const QString& text);

// Length in code-page-932 bytes (a double-byte character counts two; a
// character with no form counts as its "?").
int byteLength(const QString& text);

// Length in code-page-932 bytes, or -1 when some character has no form:
// the check of a value before it is stored, in one pass.
int checkedLength(const QString& text);

// Whole files. Reading fails (false, with *error) on a missing or unreadable
// file or on bytes that are not code page 932; writing fails on a character
// with no code-page-932 form, and then writes nothing.
bool readFile(const QString& path, QString& text, QString* error = nullptr);
bool writeFile(const QString& path, const QString& text, QString* error = nullptr);

// Line ends as the files keep them.
QString toCrLf(const QString& text);

}  // namespace cp932
