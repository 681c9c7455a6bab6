/*
 * Turns the bytes of a settings file into ordered sections of key and value entries, then answers
 * lookups from them. Loading from a path goes through the byte decoder to the parser; ready text
 * goes to the parser directly. Lines that did not decode are carried as zero-based indexes, so the
 * parser can flag their entries while the error text names them for the user. Value and bad-value
 * lookups share one search, so both speak of the same entry. The Basic number reader at the end
 * stands apart and takes any text.
 */
#include "platform/profile/profile.h"

#include "platform/text/bytetext.h"
#include "platform/text/cp932.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace profile {

bool isBlank(QChar c) { return kBlanks.contains(c); }

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString stripQuotes(const QString& v)
{
    // The size test keeps a lone quote as it is. One pair at most goes, and blanks inside it stay:
    // '" a "' gives " a ".
    if (v.size() > 1 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

}  // namespace

ProfileFile ProfileFile::load(const QString& path)
{
    ProfileFile f;
    f.path_ = path;
    // A folder of that name also counts as missing, not as unreadable.
    if (!QFileInfo(path).isFile()) {
        f.status_ = Status::Missing;
        return f;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        f.status_ = Status::Unreadable;
        f.error_ = QStringLiteral("%1 を読み込めません。（%2）").arg(path, file.errorString());
        return f;
    }
    ProfileFile parsed = fromBytes(file.readAll());
    parsed.path_ = path;
    if (!parsed.error_.isEmpty())
        parsed.error_ = path + QStringLiteral(": ") + parsed.error_;
    return parsed;
}

ProfileFile ProfileFile::fromBytes(const QByteArray& input)
{
    ProfileFile f;
    f.status_ = Status::Ok;
    // Read by the rule Message.ini is read by: a file an editor saved as
    // "Unicode" (UTF-16, with its mark or without) is read as it was saved,
    // never as keyless, and so never as one without DataPath. A file saved
    // as UTF-8 (an editor's default) reads as other text in code page 932
    // to that service, and its mark would hide the first section: such a
    // file's lines beyond ASCII are bad values, never taken for any text.
    const cp932::ForeignEncoding encoding = cp932::foreignEncoding(input);
    f.utf8_ = encoding == cp932::ForeignEncoding::Utf8Mark || encoding == cp932::ForeignEncoding::Utf8;
    f.utf16_ = encoding == cp932::ForeignEncoding::Utf16Mark || encoding == cp932::ForeignEncoding::Utf16;
    QList<int> badLines;
    const QStringList lines = cp932::decodeFileLines(input, &badLines);
    if (f.utf8_) {
        // Here a line that decoded without complaint is still marked when it holds a character
        // from U+0080 up; the contains test keeps a line from being listed twice.
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (!badLines.contains(int(i))
                && std::any_of(lines[i].cbegin(), lines[i].cend(), [](QChar c) { return c.unicode() >= 0x80; }))
                badLines.append(int(i));
        // The added indexes come after the decoder's own, so sorting lets the message name the
        // lines in file order.
        std::sort(badLines.begin(), badLines.end());
    }
    if (!badLines.isEmpty()) {
        QStringList numbers;
        for (int n : badLines)
            numbers.append(QString::number(n + 1));
        f.error_ = f.utf16_ ? QStringLiteral("%1 行目に UTF-16 として読めない文字があります。")
                            : QStringLiteral("%1 行目に Shift-JIS でない文字があります。");
        f.error_ = f.error_.arg(numbers.join(QStringLiteral("、")));
        if (f.utf8_)
            f.error_ += QStringLiteral("（UTF-8 で保存されています。Shift-JIS で保存し直してください。）");
    }
    // Joined with the same line feed the parser splits at, so the indexes in badLines still point
    // at their lines.
    f.parse(lines.join(QLatin1Char('\n')), badLines);
    return f;
}

ProfileFile ProfileFile::fromText(const QString& text)
{
    ProfileFile f;
    f.status_ = Status::Ok;
    QString unified = text;
    // The pair goes first: replacing single carriage returns before it would make two line breaks
    // of one.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    f.parse(unified, {});
    return f;
}

void ProfileFile::parse(const QString& text, const QList<int>& badLines)
{
    // Lines before the first header belong to a nameless section nobody asks for.
    sections_.append(Section{});
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = text::trimmed(lines[i], kBlanks);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // The last bracket closes the name, so "[a]b] x" names the section "a]b" and the rest
            // of the line is dropped.
            const qsizetype close = line.lastIndexOf(QLatin1Char(']'));
            if (close > 0)
                sections_.append(Section{text::trimmed(line.mid(1, close - 1), kBlanks), {}});
            continue;  // a header without "]" is no header and no key
        }
        Entry e;
        // The first "=" divides: "a=b=c" is key "a" with value "b=c". A line without one becomes a
        // key with an empty value, which a lookup finds as present.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        e.key = text::trimmed(eq < 0 ? line : line.left(eq), kBlanks);
        e.value = eq < 0 ? QString() : text::trimmed(line.mid(eq + 1), kBlanks);
        e.bad = badLines.contains(int(i));
        sections_.last().entries.append(e);
    }
}

const ProfileFile::Entry* ProfileFile::find(const QString& section, const QString& key) const
{
    for (const Section& s : sections_) {
        // The nameless section is told by its place, not its name, since a header "[]" also makes
        // an empty name.
        if (&s == &sections_.front() || !sameName(s.name, section))
            continue;
        // Only the first section of the name is looked in, as the service does.
        for (const Entry& e : s.entries)
            if (sameName(e.key, key))
                return &e;
        return nullptr;
    }
    return nullptr;
}

std::optional<QString> ProfileFile::value(const QString& section, const QString& key, int bufferSize) const
{
    const Entry* e = find(section, key);
    if (!e)
        return std::nullopt;
    // Quotes go before the cut, so they take no room; a buffer of 255 leaves 254 for the value,
    // and one of 0 leaves none.
    return text::TruncateBytes(stripQuotes(e->value), std::max(bufferSize - 1, 0));
}

bool ProfileFile::hasSection(const QString& section) const
{
    // Starts past the nameless section; a file that was not loaded has no sections at all, and the
    // loop does not run.
    for (qsizetype i = 1; i < sections_.size(); ++i)
        if (sameName(sections_[i].name, section))
            return true;
    return false;
}

bool ProfileFile::mentionsKey(const QString& key) const
{
    for (const Section& s : sections_)
        for (const Entry& e : s.entries)
            if (sameName(e.key, key))
                return true;
    return false;
}

bool ProfileFile::badValue(const QString& section, const QString& key) const
{
    const Entry* e = find(section, key);
    return e && e->bad;
}

QString GetPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                const QString& path, int bufferSize)
{
    // The file is read anew at each call. A key with an empty value returns that, not the default.
    const std::optional<QString> v = ProfileFile::load(path).value(section, key, bufferSize);
    if (v)
        return *v;
    QString d = defaultValue;
    while (!d.isEmpty() && isBlank(d.back()))
        d.chop(1);
    return text::TruncateBytes(d, std::max(bufferSize - 1, 0));
}

double numberValue(const QString& input)
{
    // Blanks go from the middle too, so "1 2" reads as 12.
    QString s;
    for (QChar c : input)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            s += c;
    qsizetype i = 0;
    if (s.startsWith(QLatin1Char('&'))) {
        // Octal holds without a letter as well: "&17" gives 15, as "&O17" does.
        int base = 8;
        i = 1;
        if (i < s.size() && s[i].toUpper() == QLatin1Char('H')) {
            base = 16;
            ++i;
        } else if (i < s.size() && s[i].toUpper() == QLatin1Char('O')) {
            ++i;
        }
        quint32 v = 0;
        for (; i < s.size(); ++i) {
            const char16_t c = s[i].toUpper().unicode();
            const int d = (c >= u'0' && c <= u'9') ? c - u'0' : (c >= u'A' && c <= u'F') ? c - u'A' + 10 : -1;
            if (d < 0 || d >= base)
                break;
            // Unsigned arithmetic wraps past 32 bits: "&H100000001" gives 1.
            v = v * quint32(base) + quint32(d);
        }
        return double(v);
    }
    const qsizetype start = i;
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    // Counts digits on both sides of the point, so ".5" and "5." are numbers, while "-" or "."
    // alone gives 0.
    qsizetype digits = 0;
    while (i < s.size() && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'))
        ++i, ++digits;
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        while (i < s.size() && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0;
    // The exponent joins the number only once it has a digit: "12E+" stays 12.
    qsizetype end = i;
    if (i < s.size() && QStringLiteral("eEdD").contains(s[i])) {
        qsizetype j = i + 1;
        if (j < s.size() && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
            ++j;
        const qsizetype expStart = j;
        while (j < s.size() && s[j] >= QLatin1Char('0') && s[j] <= QLatin1Char('9'))
            ++j;
        if (j > expStart)
            end = j;
    }
    QString number = s.mid(start, end - start);
    number.replace(QLatin1Char('d'), QLatin1Char('e')).replace(QLatin1Char('D'), QLatin1Char('e'));
    bool ok = false;
    const double v = number.toDouble(&ok);
    // A number too large for a double, such as "1E999", gives 0 and not infinity.
    return ok && std::isfinite(v) ? v : 0;
}

}  // namespace profile
