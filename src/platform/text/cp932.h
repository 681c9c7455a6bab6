// Code page 932 (Windows Shift-JIS) at the file boundary: every file the
// system reads or writes goes through here, and byte limits are counted here.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace cp932 {

// Encodes text; a character with no code-page-932 form (a lone surrogate
// among them) becomes "?" and clears *ok.
QByteArray encode(const QString& text, bool* ok = nullptr);
// The same bytes appended to `out`, for a writer that gathers many texts
// into one buffer; false when some character had no form.
bool appendEncoded(QByteArray& out, QStringView text);

// Decodes bytes; a byte sequence that is not code page 932 becomes U+FFFD
// and clears *ok.
QString decode(const QByteArray& bytes, bool* ok = nullptr);

// A text a database holds, from its stored bytes: UTF-8, as the program
// stores every text, but for bytes that are no UTF-8 and read wholly as
// code page 932 (another program stored the text in its own bytes), which
// give the text they spell; any other bytes read as UTF-8, what does not
// read becoming U+FFFD.
// In place: a reader calls it for every text of every line.
namespace detail {
// The text the bytes spell in code page 932, else `utf8`, as UTF-8 read them.
QString codePage932TextOr(QByteArrayView bytes, QString utf8);
}  // namespace detail
inline QString storedBytesText(QByteArrayView bytes)
{
    QString text = QString::fromUtf8(bytes);
    // UTF-8 holds no U+FFFD but one stored as such.
    if (!text.contains(QChar::ReplacementCharacter)) [[likely]]
        return text;
    return detail::codePage932TextOr(bytes, std::move(text));
}
// Whether stored bytes are such code-page-932 bytes.
bool isCodePage932Text(QByteArrayView bytes);

// The UTF-16 units of the character that begins at i: 2 for a surrogate
// pair, else 1 (a lone surrogate is a character of its own).
inline qsizetype unitsAt(QStringView text, qsizetype i)
{
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

// True when every character of the text has a code-page-932 form.
bool isEncodable(const QString& text);
// The characters of the text that have none, each once (a surrogate pair
// as one character), in their order; *first gets where the first of them
// stands, -1 when there is none.
QStringList charactersWithoutForm(const QString& text, qsizetype* first = nullptr);
// The same, each as a message names it ("U+2028").
QStringList unencodableCharacters(const QString& text, qsizetype* first = nullptr);

// Length in code-page-932 bytes (a double-byte character counts two; a
// character with no form counts as its "?").
int byteLength(const QString& text);

// Length in code-page-932 bytes, or -1 when some character has no form:
// the check of a value before it is stored, in one pass.
int checkedLength(const QString& text);

// The text as it is stored and as it reads back from the program's files:
// a character whose code-page-932 form reads back as another character is
// replaced by that one (〜 U+301C by ～ U+FF5E, − U+2212 by － U+FF0D, …),
// ¥ U+00A5 and ‾ U+203E by the full-width ￥ U+FFE5 and ￣ U+FFE3. The
// characters are found from the converter itself. encode() writes and
// byteLength() counts each of them in its stored form (¥ as ￥: two bytes).
QString storedText(const QString& text);
char16_t storedChar(char16_t unit);
// For a loop over many units: bit (u & 63) of word u >> 6 is set when the
// unit u is stored as another (storedChar).
const quint64* storedChangeBits();

// Whole files. Reading fails (false, with *error) on a missing or unreadable
// file or on bytes that are not code page 932; writing fails on a character
// with no code-page-932 form, and then writes nothing.
bool readFile(const QString& path, QString& text, QString* error = nullptr);
bool writeFile(const QString& path, const QString& text, QString* error = nullptr);

// What a file's bytes say of an encoding other than code page 932: a
// byte-order mark at its start (UTF-8 EF BB BF, UTF-16 FF FE or FE FF);
// UTF-16 without a mark, in the byte order whose high bytes hold the NULs
// (code page 932 and UTF-8 text hold none, and an ASCII character's high
// byte in UTF-16 is NUL: a settings file's lines have every other byte
// NUL), where NULs stand in at least one unit in four, more of them at one
// place of the unit than the other; or bytes that are valid UTF-8 as a
// whole and hold a sequence of three or four bytes (every kana and kanji is
// one in UTF-8; half-width kana in code page 932 never make one, so a file
// of them alone is no UTF-8 file).
enum class ForeignEncoding { None, Utf8Mark, Utf16Mark, Utf8, Utf16 };
ForeignEncoding foreignEncoding(QByteArrayView bytes);

// The text of a file an editor may have saved in UTF-8 or UTF-16: read in
// the encoding foreignEncoding finds (past its mark), else as code page 932.
// *ok is cleared when some bytes did not read in that encoding, or read as
// a lone surrogate or a NUL, which no text an editor saves holds.
QString decodeFile(const QByteArray& bytes, bool* ok = nullptr);
// The same file's lines (split at LF, CR LF or CR; a last line without its
// end too), each read in that encoding, so that bytes that do not read
// spoil only their own line: *badLines gets the numbers, from 0, of those.
QStringList decodeFileLines(const QByteArray& bytes, QList<int>* badLines = nullptr);

// Line ends as the files keep them.
QString toCrLf(const QString& text);

}  // namespace cp932
