// The table file format: writing values in their column's form and reading
// them back record by record.
#include "export/maintenance/table_csv.h"

#include "platform/db/db.h"
#include "platform/text/cp932.h"
#include "platform/widgets/numberformat.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace maintenance {

namespace {

// Turns database values into CSV fields and CSV bytes back into typed values. CsvLine appends to
// the caller's byte array: header(), value() and storedBytes() first note the column name for
// error texts, then write a field with its separator ahead of it, and end() closes the line for
// the next one. CsvRecords::next() splits the data into fields, which readValue() converts by
// column kind. The two directions must agree on the forms used: doubled quotes, an empty date for
// no date, and an unquoted Null.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Returns a view into the same bytes, not a copy, so the data must outlive it. Blanks alone give
// an empty view, which readValue() takes as an empty field.
QByteArrayView trimmed(QByteArrayView b)
{
    qsizetype from = 0, to = b.size();
    while (from < to && isBlank(b[from]))
        ++from;
    while (to > from && isBlank(b[to - 1]))
        --to;
    return b.sliced(from, to - from);
}

// Uses int where the number fits and qlonglong beyond: 2147483647 gives an int, 2147483648 a
// qlonglong.
QVariant integerValue(qint64 n)
{
    if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
        return int(n);
    return qlonglong(n);
}

// "12", "-5", "+3", "123.5", ".5", "1e3": a decimal number, nothing else.
bool parseDouble(QByteArrayView t, double* out)
{
    // std::from_chars takes a minus but no plus, so the plus is dropped here.
    if (t.startsWith('+'))
        t = t.sliced(1);
    const qsizetype digitAt = t.startsWith('-') ? 1 : 0;
    if (t.size() <= digitAt)
        return false;
    // The first character after the sign must be a digit or a point, because std::from_chars would
    // also accept words such as "inf" and "nan".
    const char c = t[digitAt];
    if (!(c >= '0' && c <= '9') && c != '.')
        return false;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), *out, std::chars_format::general);
    // The whole text must be used up: "12a" stops at the "a" and is refused. A number too large
    // for a double, such as "1e999", fails by its error code.
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// "2026-02-28", "2026-02-28 23:59:00", "2026-02-28T23:59" (its outer
// blanks gone): a day, with a time of day after it as another tool may
// store one; the program reads it as that day.
QDate storedDay(const QString& s)
{
    if (s.size() == 10)
        return QDate::fromString(s, Qt::ISODate);
    // Longer text needs a blank or "T" right after the ten characters of the day. What follows is
    // not checked, only cut off: "2026-02-28T23:59" gives 2026-02-28.
    if (s.size() < 10 || (s[10] != u' ' && s[10] != u'T'))
        return QDate();
    return QDate::fromString(s.left(10), Qt::ISODate);
}

// A number field's text as a clerk types a number: full-width digits,
// signs, points and commas as their half-width forms, a comma only between
// groups of three ("1,234", "１２３"). None for any other text, and in a
// whole-number field for a number the field cannot hold.
std::optional<double> typedNumber(const QString& s, db::ColumnKind kind, int wholeBits)
{
    QString t = s;
    for (QChar& c : t) {
        // The full-width forms lie a fixed 0xFEE0 above their ASCII characters: "１" is U+FF11,
        // less 0xFEE0 is 0x31, "1". The full-width blank is outside that range and is handled
        // apart.
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(char16_t(c.unicode() - 0xFEE0));
        else if (c.unicode() == 0x3000)
            c = QChar(u' ');
    }
    const std::optional<QString> number = widgets::typedNumber(t);
    bool ok = false;
    // A missing or empty result leaves ok false, so both end as no number.
    const double x = number && !number->isEmpty() ? number->toDouble(&ok) : 0;
    if (!ok || !std::isfinite(x))
        return std::nullopt;
    if (kind == db::ColumnKind::Integer) {
        // Allows -32768 to 32767 for 16 bits and the 32-bit range for any other width. Being whole
        // and in range is what lets numberText() cast the result to an integer without loss.
        const double top = wholeBits == 16 ? 32767.0 : 2147483647.0;
        if (x != std::trunc(x) || x > top || x < -top - 1)
            return std::nullopt;
    }
    return x;
}

// The characters of the text that have no code-page-932 form.
int unencodableCount(const QString& s)
{
    int n = 0;
    for (qsizetype i = 0; i < s.size();) {
        const qsizetype units = cp932::unitsAt(s, i);
        n += !cp932::isEncodable(s.mid(i, units));
        i += units;
    }
    return n;
}

QString unencodableError(const QString& what, const QString& s)
{
    return QStringLiteral("%1: シフトJISで表せない文字があるため書き出せません: %2").arg(what, s);
}

// A memo's bytes that need no quotes. Code page 932 has these four bytes
// only as the characters they are, never as a double byte's second.
bool plainMemo(QByteArrayView bytes)
{
    for (char c : bytes)
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return false;
    return true;
}

// Counts CR LF as one break and a lone CR or LF as one each: "a\r\nb\rc\n" has three. next() uses
// it to keep line numbers right across quoted values.
int breaksIn(QByteArrayView b)
{
    int n = 0;
    for (qsizetype i = 0; i < b.size(); ++i) {
        if (b[i] == '\n')
            ++n;
        else if (b[i] == '\r' && (i + 1 >= b.size() || b[i + 1] != '\n'))
            ++n;
    }
    return n;
}

}  // namespace

void CsvLine::separate()
{
    if (!first_)
        out_.append(',');
    first_ = false;
}

// Each value reaches the line in one append, its separator with it: these
// run for every field of every line.
char* CsvLine::begin(char* buf)
{
    if (!first_)
        *buf++ = ',';
    first_ = false;
    return buf;
}

// A number of zero or more has a blank in the sign's place and every number a blank after it: 5
// becomes " 5 " and -5 becomes "-5 ". The conversion stops one byte short of the buffer's end to
// leave room for that last blank.
void CsvLine::integer(qint64 n)
{
    char buf[32];
    char* p = begin(buf);
    if (n >= 0)
        *p++ = ' ';
    p = std::to_chars(p, buf + sizeof buf - 1, n).ptr;
    *p++ = ' ';
    out_.append(buf, p - buf);
}

void CsvLine::real(double x)
{
    // Infinity and NaN have no decimal form to write. value() sends them to numberText()
    // beforehand, so this stops only other callers.
    if (!std::isfinite(x))
        throw db::Error(QStringLiteral("%1: 数値でない値（無限大、非数）は書き出せません。").arg(what_));
    // text::numberText's digits, written in place.
    char buf[400];
    // The digits go one place after the sign's slot. For 2.5 the slot becomes a blank, " 2.5 ";
    // for -2.5 the text is moved one place left over it, "-2.5 ".
    char* const sign = begin(buf);
    char* end = sign + 2;
    sign[1] = '0';
    // Gives the shortest digits that read back as the same double, without an exponent. Zero skips
    // this and keeps the "0" set above, so negative zero is written without a minus.
    if (x != 0)
        end = std::to_chars(sign + 1, buf + sizeof buf - 1, x, std::chars_format::fixed).ptr;
    if (sign[1] == '-') {
        // The minus takes the sign's place.
        std::memmove(sign, sign + 1, size_t(end - sign - 1));
        --end;
    } else {
        *sign = ' ';
    }
    *end++ = ' ';
    out_.append(buf, end - buf);
}

void CsvLine::date(const QDate& d)
{
    int y = 0, m = 0, day = 0;
    if (d.isValid())
        d.getDate(&y, &m, &day);
    // The pairs of digits below hold only a four-digit year, so any other year takes the slower
    // way through Qt.
    if (d.isValid() && (y < 1 || y > 9999)) {
        separate();
        out_.append('"');
        out_.append(d.toString(QStringLiteral("yyyy/MM/dd")).toLatin1());
        out_.append('"');
        return;
    }
    // In place of d.toString("yyyy/MM/dd"), which costs a calendar's
    // formatting for every date of every line.
    char buf[16];
    char* p = begin(buf);
    *p++ = '"';
    if (d.isValid()) {
        // Each part is written as two digits and -1 stands for a slash: 2026-02-28 goes out as 20,
        // 26, /, 02, /, 28. An invalid date skips the loop and leaves an empty pair of quotes,
        // which readValue() reads back as no date.
        for (const int part : {y / 100, y % 100, -1, m, -1, day}) {
            if (part < 0) {
                *p++ = '/';
                continue;
            }
            *p++ = char('0' + part / 10);
            *p++ = char('0' + part % 10);
        }
    }
    *p++ = '"';
    out_.append(buf, p - buf);
}

// Appends the field even when some characters could not be encoded, and returns false then. The
// caller decides: text() and memo() throw, textValue() reports the change.
bool CsvLine::written(const QString& s, bool memo)
{
    separate();
    bool ok = true;
    textBytes(cp932::encode(s, &ok), memo);
    return ok;
}

// Quotes the value unless it is a memo without a comma, quote or line break. A quote inside is
// doubled, so a"b becomes "a""b". The last branch has nothing to double and copies the bytes in
// one go.
void CsvLine::textBytes(QByteArrayView bytes, bool memo)
{
    if (memo && plainMemo(bytes)) {
        out_.append(bytes);
        return;
    }
    if (bytes.contains('"')) {
        out_.append('"');
        for (char c : bytes) {
            if (c == '"')
                out_.append('"');
            out_.append(c);
        }
        out_.append('"');
        return;
    }
    const qsizetype at = out_.size();
    out_.resize(at + bytes.size() + 2);
    char* p = out_.data() + at;
    *p++ = '"';
    std::memcpy(p, bytes.data(), size_t(bytes.size()));
    p[bytes.size()] = '"';
}

// Throws on a character outside code page 932, when the field is already in the line; the output
// is not to be used after that.
void CsvLine::text(const QString& s)
{
    if (!written(s, false))
        throw db::Error(unencodableError(what_, s));
}

void CsvLine::memo(const QString& s)
{
    if (!written(s, true))
        throw db::Error(unencodableError(what_, s));
}

// Unlike text() and memo(), lets the encoder's replacement characters stand and returns how many
// characters were affected.
ValueChange CsvLine::textValue(const QString& s, bool memo)
{
    if (written(s, memo))
        return {};
    return {ValueChange::Marks, 0, unencodableCount(s)};
}

// What a number field holds that is no number.
ValueChange CsvLine::numberText(const db::TableColumn& column, const QVariant& v, int wholeBits)
{
    if (db::typeOf(v) == QMetaType::QString) {
        // Another tool's empty cell: no number, as Null is none.
        if (db::NzText(v).isEmpty()) {
            integer(0);
            return {ValueChange::EmptyNumber};
        }
        // The type check above makes the direct cast to QString valid. The text "1,234" is written
        // as 1234 and reported with that value.
        if (const std::optional<double> x = typedNumber(*static_cast<const QString*>(v.constData()), column.kind,
                                                        wholeBits)) {
            if (column.kind == db::ColumnKind::Integer)
                integer(qint64(*x));
            else
                real(*x);
            return {ValueChange::Number, *x};
        }
    }
    // Reached by text that is no number, by infinity and NaN, and by types value() doesn't handle.
    // Zero keeps the field readable, and the result tells the caller that the stored value was
    // lost.
    integer(0);
    return {ValueChange::Zero};
}

// Writes text that is already in code page 932, without decoding it. Outer blanks are dropped, and
// a negative maxBytes selects the memo form, by the same test as in value().
void CsvLine::storedBytes(const db::TableColumn& column, QByteArrayView cp932)
{
    what_ = column.name;
    // A blank is one byte in code page 932 and never the second of two.
    qsizetype from = 0, to = cp932.size();
    while (from < to && cp932[from] == ' ')
        ++from;
    while (to > from && cp932[to - 1] == ' ')
        --to;
    separate();
    textBytes(cp932.sliced(from, to - from), column.maxBytes < 0);
}

void CsvLine::header(const QString& name)
{
    what_ = name;
    text(name);
}

// Writes one field by the column's kind and the type actually stored, which may differ. An empty
// result means there is no change to report; otherwise it says what was written instead. A Null in
// a number column is written as 0.
ValueChange CsvLine::value(const db::TableColumn& column, const QVariant& v, int wholeBits)
{
    what_ = column.name;
    const int type = db::typeOf(v);
    switch (column.kind) {
    case db::ColumnKind::Integer:
    case db::ColumnKind::Real:
        switch (type) {
        case QMetaType::UnknownType: integer(0); return {};
        case QMetaType::Double:
        case QMetaType::Float:
            // Goes to numberText() because real() would throw; the field becomes 0 and the change
            // is reported.
            if (!std::isfinite(v.toDouble()))
                return numberText(column, v, wholeBits);
            real(v.toDouble());
            return {};
        case QMetaType::Int: integer(*static_cast<const int*>(v.constData())); return {};
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool: integer(v.toLongLong()); return {};
        default: return numberText(column, v, wholeBits);
        }
    // Tried in order: a real date or Null, empty text, text that starts with a day, then any other
    // text unchanged. Text such as "2026-02-28 23:59:00" is written as 2026/02/28, its time
    // dropped without a reported change.
    case db::ColumnKind::Date:
        if (type == QMetaType::QDate || type == QMetaType::UnknownType) {
            date(v.toDate());
        } else if (const QString s = db::NzText(v); s.isEmpty()) {
            date(QDate());
        } else if (const QDate day = storedDay(s); day.isValid()) {
            date(day);
        } else {
            // Not a date the program wrote: kept as it is, for the user to see.
            return textValue(s, false);
        }
        return {};
    case db::ColumnKind::Text: return textValue(db::NzText(v), column.maxBytes < 0);
    case db::ColumnKind::Other:
        separate();
        // Null is written without quotes, which is how readValue() tells it from text.
        out_.append(type == QMetaType::UnknownType ? QByteArrayLiteral("Null") : cp932::encode(v.toString()));
        return {};
    }
    return {};
}

void CsvLine::end()
{
    out_.append("\r\n", 2);
    // Makes the next field the first of a new line, so one CsvLine can write many lines.
    first_ = true;
}

QByteArray csvHeader(const db::TableInfo& table)
{
    QByteArray out;
    CsvLine line(out);
    for (const db::TableColumn& c : table.columns)
        line.header(c.name);
    line.end();
    return out;
}

// Keeps only a view, so the data must outlive the reader. firstLine sets the number of the data's
// first line, for data that doesn't begin at the top of a file.
CsvRecords::CsvRecords(QByteArrayView data, int firstLine) : data_(data), lineNo_(firstLine) {}

// Returns false both at the end of the data and on a fault, and writes *fault only for the latter,
// so the caller needs a cleared fault to tell them apart. The fields are views into the data or
// into scratch_, which the next call clears: use or copy them before that.
bool CsvRecords::next(std::vector<Field>& fields, CsvFault* fault)
{
    fields.clear();
    scratch_.clear();
    const qsizetype size = data_.size();
    // Line breaks alone up to the end are no record.
    qsizetype rest = pos_;
    // Looks ahead without moving. An empty line followed by more data is still a record, with one
    // empty field.
    while (rest < size && (data_[rest] == '\r' || data_[rest] == '\n'))
        ++rest;
    if (rest >= size) {
        pos_ = size;
        return false;
    }
    // Faults give the line the record starts on, even when a quoted value has moved the count
    // further on.
    recordLine_ = lineNo_;
    // Kept between records: a file's records are read by the hundred thousand.
    std::vector<Pending>& pending = pending_;
    pending.clear();
    const char* d = data_.data();
    for (;;) {
        while (pos_ < size && isBlank(d[pos_]))
            ++pos_;
        // A quote opens a quoted value only at the start of a field; within an unquoted one it is
        // an ordinary character.
        if (pos_ < size && d[pos_] == '"') {
            ++pos_;
            const qsizetype begin = pos_;
            const qsizetype scratchBegin = qsizetype(scratch_.size());
            bool inScratch = false;
            for (;;) {
                qsizetype q = pos_;
                while (q < size && d[q] != '"')
                    ++q;
                if (q >= size) {
                    *fault = {recordLine_, int(pending.size()), QStringLiteral("引用符 \" が閉じられていません。")};
                    return false;
                }
                lineNo_ += breaksIn(data_.sliced(pos_, q - pos_));
                // A doubled quote stands for one. For "a""b" the first pass puts a" into scratch_,
                // the second adds b, giving a"b. A value without doubled quotes is never copied.
                if (q + 1 < size && d[q + 1] == '"') {
                    scratch_.append(d + pos_, size_t(q + 1 - pos_));
                    inScratch = true;
                    pos_ = q + 2;
                    continue;
                }
                // Positions are stored, not views, because scratch_ may move in memory as later
                // fields are added. The views are made once the record is complete.
                if (inScratch) {
                    scratch_.append(d + pos_, size_t(q - pos_));
                    pending.push_back({scratchBegin, qsizetype(scratch_.size()) - scratchBegin, true, true});
                } else {
                    pending.push_back({begin, q - begin, false, true});
                }
                pos_ = q + 1;
                break;
            }
            while (pos_ < size && isBlank(d[pos_]))
                ++pos_;
            if (pos_ < size && d[pos_] != ',' && d[pos_] != '\r' && d[pos_] != '\n') {
                *fault = {
                    recordLine_, int(pending.size()) - 1,
                    QStringLiteral("引用符で囲んだ値の後に余分な文字があります（値の中の \" は \"\" と書きます）。")};
                return false;
            }
        } else {
            const qsizetype begin = pos_;
            while (pos_ < size && d[pos_] != ',' && d[pos_] != '\r' && d[pos_] != '\n')
                ++pos_;
            qsizetype end = pos_;
            while (end > begin && isBlank(d[end - 1]))
                --end;
            pending.push_back({begin, end - begin, false, false});
        }
        // Goes round again even when the comma is the last byte, so "1," gives two fields, the
        // second empty.
        if (pos_ < size && d[pos_] == ',') {
            ++pos_;
            continue;
        }
        // Takes CR LF, a lone CR or a lone LF as one line end.
        if (pos_ < size && d[pos_] == '\r')
            ++pos_;
        if (pos_ < size && d[pos_] == '\n')
            ++pos_;
        ++lineNo_;
        break;
    }
    fields.reserve(pending.size());
    for (const Pending& p : pending)
        fields.push_back({p.inScratch ? QByteArrayView(scratch_.data() + p.start, p.length)
                                      : data_.sliced(p.start, p.length),
                          p.quoted});
    return true;
}

// Converts one field by its column's kind. On false, *reason is set and *out left as it was. The
// field's width in bits or bytes is not checked here.
bool readValue(const db::TableColumn& column, const CsvRecords::Field& field, QVariant* out, QString* reason)
{
    switch (column.kind) {
    case db::ColumnKind::Integer: {
        const QByteArrayView t = trimmed(field.bytes);
        if (t.isEmpty()) {
            *out = 0;
            return true;
        }
        qint64 n = 0;
        const QByteArrayView digits = t.startsWith('+') ? t.sliced(1) : t;
        // The exact way comes first because a double cannot hold every 64-bit number:
        // 9007199254740993 would lose its last digit. Only forms such as "12.0" or "1e3" go on to
        // parseDouble().
        if (const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n);
            r.ec == std::errc() && r.ptr == digits.data() + digits.size() && !digits.isEmpty()) {
            *out = integerValue(n);
            return true;
        }
        double x = 0;
        if (!parseDouble(t, &x)) {
            *reason = QStringLiteral("数値として読めません。");
            return false;
        }
        if (x != std::trunc(x)) {
            *reason = QStringLiteral("整数の項目に小数は入れられません。");
            return false;
        }
        // The upper bound itself is excluded: it is 2^63, one more than a qint64 holds, and
        // casting it would be undefined.
        if (!(x >= -9223372036854775808.0 && x < 9223372036854775808.0)) {
            *reason = QStringLiteral("整数の範囲を超えています。");
            return false;
        }
        *out = integerValue(qint64(x));
        return true;
    }
    case db::ColumnKind::Real: {
        const QByteArrayView t = trimmed(field.bytes);
        double x = 0;
        if (t.isEmpty()) {
            *out = 0.0;
            return true;
        }
        if (!parseDouble(t, &x)) {
            *reason = QStringLiteral("数値として読めません。");
            return false;
        }
        if (!std::isfinite(x)) {
            *reason = QStringLiteral("数値の範囲を超えています。");
            return false;
        }
        *out = x;
        return true;
    }
    case db::ColumnKind::Date: {
        const QByteArrayView t = trimmed(field.bytes);
        if (t.isEmpty()) {
            *out = QVariant();
            return true;
        }
        // yyyy/mm/dd; a month or day of one digit is read too.
        int part[3] = {0, 0, 0};
        // Digits are counted besides the values so that a short year is refused: "26/02/28" fails,
        // while "2026/2/8" passes with 4, 1 and 1.
        int digits[3] = {0, 0, 0};
        int k = 0;
        bool ok = true;
        for (char c : t) {
            if (c == '/') {
                if (++k > 2)
                    ok = false;
            } else if (c >= '0' && c <= '9' && k <= 2) {
                part[k] = part[k] * 10 + (c - '0');
                ++digits[k];
            } else {
                ok = false;
            }
            if (!ok)
                break;
        }
        const QDate d = ok && k == 2 && digits[0] == 4 && digits[1] >= 1 && digits[1] <= 2 && digits[2] >= 1
                                && digits[2] <= 2
                            ? QDate(part[0], part[1], part[2])
                            : QDate();
        // Also catches days the calendar lacks: "2026/02/30" has the right form but makes an
        // invalid QDate.
        if (!d.isValid()) {
            *reason = QStringLiteral("日付（yyyy/mm/dd）として読めません。");
            return false;
        }
        *out = d;
        return true;
    }
    case db::ColumnKind::Text: *out = cp932::decode(field.bytes.toByteArray()); return true;
    case db::ColumnKind::Other:
        // Only the bare word means Null; a quoted "Null" is read as text.
        if (!field.quoted && field.bytes == "Null")
            *out = QVariant();
        else
            *out = cp932::decode(field.bytes.toByteArray());
        return true;
    }
    return true;
}

// Shortens a value for display in a message: over 40 UTF-16 units it is cut to 40 and gets an
// ellipsis.
QString shownValue(const CsvRecords::Field& field)
{
    QString s = cp932::decode(field.bytes.toByteArray());
    if (s.size() > 40)
        s = s.left(40) + QStringLiteral("…");
    return s;
}

}  // namespace maintenance
