// Profile files (Windows ".ini" settings) read by the rules of the system's
// profile-string service: section and key names match in any letter case,
// blanks round names and values are dropped, a value in matching single or
// double quotes loses them, a line beginning with ";" is a comment, the
// first of repeated sections or keys wins, and a value is cut to what a
// buffer of 255 characters holds. Files are code page 932, or UTF-16
// (with its mark or without) where an editor saved them so
// (cp932::decodeFile's rule).
//
// Unlike the service, a missing file, section or key is told apart from any
// value, so no value can ever be taken for "missing".
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace profile {

// The buffer the program offers for one value: 255 characters, the last for
// the terminator, counted in code-page-932 bytes as the service does.
inline constexpr int kBufferSize = 255;

class ProfileFile {
public:
    enum class Status {
        Ok,
        Missing,     // no such file: every key is missing
        Unreadable,  // it could not be opened or read
    };

    ProfileFile() = default;

    static ProfileFile load(const QString& path);
    static ProfileFile fromBytes(const QByteArray& bytes);  // by cp932::decodeFile's rule
    static ProfileFile fromText(const QString& text);

    Status status() const { return status_; }
    // Why the file could not be used, or which lines did not read.
    QString error() const { return error_; }

    // The value, or none when the section or the key is not there. A value
    // whose bytes did not read holds U+FFFD there; badValue tells.
    std::optional<QString> value(const QString& section, const QString& key, int bufferSize = kBufferSize) const;
    bool hasSection(const QString& section) const;
    // True when the value of the key came from bytes that did not read in
    // the file's encoding.
    bool badValue(const QString& section, const QString& key) const;
    // The file was saved as UTF-8: it began with the byte-order mark (read
    // past it), or is wholly valid UTF-8 with kana or kanji in it. Its lines
    // with bytes beyond ASCII are bad values.
    bool utf8() const { return utf8_; }
    // The file was saved as UTF-16 (either byte order, with its mark or
    // without) and was read so; only a line that does not read as UTF-16
    // is bad.
    bool utf16() const { return utf16_; }
    // Whether a line of the file names the key, in any section or in none,
    // even where value() cannot find it (a section header that did not read).
    bool mentionsKey(const QString& key) const;

private:
    struct Entry {
        QString key;
        QString value;
        bool bad = false;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };
    const Entry* find(const QString& section, const QString& key) const;
    void parse(const QString& text, const QList<int>& badLines);

    Status status_ = Status::Missing;
    bool utf8_ = false;
    bool utf16_ = false;
    QString error_;
    QString path_;
    QList<Section> sections_;
};

// The service itself: the value of the key, or the default (its trailing
// blanks dropped) when the file, section or key is missing.
QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                const QString& path, int bufferSize = kBufferSize);

// The numeric value of a text as the Basic Val function reads it: blanks
// skipped, a sign, decimal digits with a point and an exponent, or
// hexadecimal after "&H" and octal after "&O" (taken as unsigned 32-bit),
// up to the first character that cannot continue the number; 0 when the
// text does not begin with one.
double numberValue(const QString& text);

// Blanks as these text files know them: the half-width space and the tab
// (a full-width one is part of a value). text::trimmed trims them.
inline constexpr QStringView kBlanks = u" \t";
bool isBlank(QChar c);

}  // namespace profile
