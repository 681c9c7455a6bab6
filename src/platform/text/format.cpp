// The Basic Format patterns of the screens and reports, and the era table.
#include "platform/text/format.h"

#include <QStringList>
#include <QTime>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace text {

namespace {

// The era names were proclaimed on these days. 明治 takes the day of its
// decree (1868-10-23) rather than the backdated first of that lunar year:
// a date before it has no era here, which only matters for dates that no
// record of this office holds.
const std::array<Era, 5>& eras()
{
    static const std::array<Era, 5> table = {{
        {QDate(1868, 10, 23), QStringLiteral("明治"), QStringLiteral("M")},
        {QDate(1912, 7, 30), QStringLiteral("大正"), QStringLiteral("T")},
        {QDate(1926, 12, 25), QStringLiteral("昭和"), QStringLiteral("S")},
        {QDate(1989, 1, 8), QStringLiteral("平成"), QStringLiteral("H")},
        {QDate(2019, 5, 1), QStringLiteral("令和"), QStringLiteral("R")},
    }};
    return table;
}

// Splits a pattern into its sections at ";" outside quotes and escapes.
QStringList sections(QStringView pattern)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && c == u'\\' && i + 1 < pattern.size()) {
            cur += c;
            cur += pattern[++i];
            continue;
        } else if (!quoted && c == u';') {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

// --- numbers ---------------------------------------------------------------

struct Token {
    enum Kind { Digit, Point, Comma, Percent, Literal } kind;
    char16_t place = 0;  // '0' or '#' of a digit place
    QString text;        // a literal
};

// One section of a number pattern, with what every value needs of it
// worked out when the pattern is parsed.
struct NumberSection {
    bool empty = true;
    std::vector<Token> tokens;
    qsizetype point = -1;  // the first point, or -1
    qsizetype intEnd = 0;  // the tokens of the whole part end here
    qsizetype firstDigit = -1, lastIntDigit = -1;
    int zeroPlaces = 0;  // "0" places of the whole part
    int scale = 0;       // commas after the last whole place, each dividing by 1000
    bool percent = false, grouping = false;
    QString fracPlaces;     // "0" or "#" of each decimal place
    QString intLiterals;    // no whole place: the literals of the whole part
    QString before, after;  // grouped: the literals in front of and after the digits
};

NumberSection parseSection(const QString& section)
{
    NumberSection s;
    s.empty = section.isEmpty();
    auto& tokens = s.tokens;
    auto literal = [&](QStringView t) {
        if (!tokens.empty() && tokens.back().kind == Token::Literal)
            tokens.back().text += t;
        else
            tokens.push_back(Token{Token::Literal, 0, t.toString()});
    };
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"') {
            const qsizetype end = section.indexOf(u'"', i + 1);
            literal(QStringView(section).mid(i + 1, (end < 0 ? section.size() : end) - i - 1));
            i = end < 0 ? section.size() : end;
        } else if (c == u'\\') {
            if (i + 1 < section.size())
                literal(QStringView(section).mid(++i, 1));
        } else if (c == u'0' || c == u'#') {
            tokens.push_back(Token{Token::Digit, c.unicode(), {}});
        } else if (c == u'.') {
            tokens.push_back(Token{Token::Point, 0, {}});
        } else if (c == u',') {
            tokens.push_back(Token{Token::Comma, 0, {}});
        } else if (c == u'%') {
            tokens.push_back(Token{Token::Percent, 0, {}});
        } else {
            literal(QStringView(&c, 1));
        }
    }
    const qsizetype n = qsizetype(tokens.size());
    for (qsizetype i = 0; i < n && s.point < 0; ++i)
        if (tokens[size_t(i)].kind == Token::Point)
            s.point = i;
    s.intEnd = s.point < 0 ? n : s.point;
    for (qsizetype i = 0; i < n; ++i) {
        const Token& t = tokens[size_t(i)];
        if (t.kind == Token::Percent)
            s.percent = true;
        if (i < s.intEnd && t.kind == Token::Digit) {
            if (s.firstDigit < 0)
                s.firstDigit = i;
            s.lastIntDigit = i;
            s.zeroPlaces += t.place == u'0';
        }
    }
    // A comma between digit places groups by thousands; commas after the
    // last digit place of the whole part each divide by a thousand.
    for (qsizetype i = 0; i < s.intEnd; ++i) {
        if (tokens[size_t(i)].kind != Token::Comma || s.firstDigit < 0)
            continue;
        if (i > s.firstDigit && i < s.lastIntDigit)
            s.grouping = true;
        else if (i > s.lastIntDigit)
            ++s.scale;
    }
    if (s.point >= 0)
        for (qsizetype i = s.point + 1; i < n; ++i)
            if (tokens[size_t(i)].kind == Token::Digit)
                s.fracPlaces += QChar(tokens[size_t(i)].place);
    for (qsizetype i = 0; i < s.intEnd; ++i) {
        const Token& t = tokens[size_t(i)];
        if (t.kind != Token::Literal)
            continue;
        s.intLiterals += t.text;
        if (i < s.firstDigit)
            s.before += t.text;
        else if (i > s.lastIntDigit)
            s.after += t.text;
    }
    return s;
}

using DigitText = QVarLengthArray<char, 40>;

constexpr double kPowersOfTen[] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                   1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};

// The digits of a whole number, none for 0.
void wholeDigits(quint64 n, DigitText& out)
{
    char buffer[24];
    int at = sizeof buffer;
    for (; n != 0; n /= 10)
        buffer[--at] = char('0' + n % 10);
    out.append(buffer + at, qsizetype(sizeof buffer) - at);
}

// The decimal digits of |value| rounded half away from zero to `decimals`
// places, from its decimal form of `significant` digits (itself rounded
// half away from zero): the whole part without leading zeros (none for 0),
// the decimals in full. A whole value of no more digits than that form
// holds is its own digits.
void decimalDigits(double value, int significant, qsizetype decimals, DigitText& whole, DigitText& fraction)
{
    value = std::fabs(value);
    if (!std::isfinite(value))
        value = 0;
    if (value < kPowersOfTen[significant] && value == std::trunc(value)) {
        wholeDigits(quint64(value), whole);
        fraction.resize(decimals);
        std::fill(fraction.begin(), fraction.end(), '0');
        return;
    }
    // Far more digits than kept, so that a half is told from the digits
    // after it (to_chars itself takes a half to the even digit).
    char e[64];  // d.dddde+XX
    const auto r = std::to_chars(e, e + sizeof e, value, std::chars_format::scientific, 44);
    QVarLengthArray<char, 64> digits;
    const char* p = e;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.')
            digits.append(*p);
    int exponent = 0;
    if (p < r.ptr)
        std::from_chars(p + (p[1] == '+' ? 2 : 1), r.ptr, exponent);
    const bool halfUp = digits[significant] >= '5';
    digits.resize(significant);
    if (halfUp) {
        qsizetype i = significant - 1;
        for (; i >= 0 && digits[i] == '9'; --i)
            digits[i] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits[0] = '1';
            ++exponent;
        }
    }
    // value = 0.digits × 10^(exponent + 1)
    qsizetype pointAt = exponent + 1;
    if (pointAt <= 0) {
        digits.insert(digits.begin(), -pointAt + 1, '0');
        pointAt = 1;
    }
    while (digits.size() < pointAt + decimals + 1)
        digits.append('0');
    const bool up = digits[pointAt + decimals] >= '5';
    digits.resize(pointAt + decimals);
    if (up) {
        qsizetype i = digits.size() - 1;
        for (; i >= 0; --i) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
        }
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            ++pointAt;
        }
    }
    qsizetype lead = 0;
    while (lead < pointAt && digits[lead] == '0')
        ++lead;
    whole.append(digits.data() + lead, pointAt - lead);
    fraction.append(digits.data() + pointAt, decimals);
}

// A text being made, on the stack: made into a QString once, at its end.
class Out {
public:
    void operator+=(char16_t c) { chars_.append(c); }
    void operator+=(const QString& s) { chars_.append(reinterpret_cast<const char16_t*>(s.constData()), s.size()); }
    void digits(const char* d, qsizetype n)
    {
        for (qsizetype i = 0; i < n; ++i)
            chars_.append(char16_t(d[i]));
    }
    QString text() const { return QString(reinterpret_cast<const QChar*>(chars_.constData()), chars_.size()); }

private:
    QVarLengthArray<char16_t, 48> chars_;
};

// The section's text of the digits: the sign (when asked and the digits are
// not all zero) in front, the places filled, the literals where they stand.
void appendSection(Out& out, const NumberSection& s, const DigitText& whole, const DigitText& fraction, bool withSign)
{
    qsizetype decimals = fraction.size();
    while (decimals > 0 && s.fracPlaces[decimals - 1] == u'#' && fraction[decimals - 1] == '0')
        --decimals;
    const bool nonZero = !whole.isEmpty()
                         || std::any_of(fraction.begin(), fraction.begin() + decimals, [](char d) { return d > '0'; });
    if (withSign && nonZero)
        out += u'-';
    if (s.firstDigit < 0) {
        // No digit place in the whole part: the digits go where the point is.
        out += s.intLiterals;
        if (s.point < 0)
            return;
        out.digits(whole.data(), whole.size());
    } else if (s.grouping) {
        const qsizetype n = std::max<qsizetype>(whole.size(), s.zeroPlaces), pad = n - whole.size();
        out += s.before;
        for (qsizetype i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                out += u',';
            out += char16_t(i < pad ? '0' : whole[i - pad]);
        }
        out += s.after;
    } else {
        // Digits fill the places from the right; literals stay in place and
        // digits beyond the places go in front of the first one. Built from
        // the right, then turned round.
        QVarLengthArray<char16_t, 64> reversed;
        qsizetype next = whole.size() - 1;
        for (qsizetype i = s.intEnd - 1; i >= 0; --i) {
            const Token& t = s.tokens[size_t(i)];
            if (t.kind == Token::Literal) {
                for (qsizetype j = t.text.size() - 1; j >= 0; --j)
                    reversed.append(t.text[j].unicode());
            } else if (t.kind == Token::Digit) {
                if (next >= 0)
                    reversed.append(char16_t(whole[next--]));
                else if (t.place == u'0')
                    reversed.append(u'0');
                if (i == s.firstDigit)
                    while (next >= 0)
                        reversed.append(char16_t(whole[next--]));
            }
        }
        for (qsizetype i = reversed.size() - 1; i >= 0; --i)
            out += reversed[i];
    }
    if (s.point >= 0) {
        out += u'.';
        qsizetype f = 0;
        for (size_t i = size_t(s.point) + 1; i < s.tokens.size(); ++i) {
            const Token& t = s.tokens[i];
            if (t.kind == Token::Digit) {
                if (f < decimals)
                    out += char16_t(fraction[f]);
                ++f;
            } else if (t.kind == Token::Literal) {
                out += t.text;
            }
        }
    }
    if (s.percent) {
        // The % itself prints where it stands; literals were placed already,
        // so it is added at the end, where the patterns put it.
        out += u'%';
    }
}

QString formatSection(const NumberSection& s, double value, int significant, bool withSign)
{
    if (s.percent)
        value *= 100;
    for (int i = 0; i < s.scale; ++i)
        value /= 1000;
    DigitText whole, fraction;
    decimalDigits(value, significant, s.fracPlaces.size(), whole, fraction);
    Out out;
    appendSection(out, s, whole, fraction, withSign);
    return out.text();
}

// --- dates -----------------------------------------------------------------

// A run of one date letter ("yyyy", "m"), or a literal.
struct DatePart {
    char16_t letter = 0;  // y m d h n s g e in lower case; 0 for a literal
    int count = 0;
    bool minutes = false;  // m or mm right after an hour
    QString literal;
};

std::vector<DatePart> parseDate(const QString& pattern, bool* era)
{
    std::vector<DatePart> parts;
    auto literal = [&](QStringView t) {
        if (!parts.empty() && parts.back().letter == 0)
            parts.back().literal += t;
        else
            parts.push_back(DatePart{0, 0, false, t.toString()});
    };
    bool afterHour = false;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == u'"') {
            const qsizetype end = pattern.indexOf(u'"', i + 1);
            literal(QStringView(pattern).mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1));
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        if (c == u'\\') {
            if (i + 1 < pattern.size())
                literal(QStringView(pattern).mid(i + 1, 1));
            i += 2;
            continue;
        }
        const QChar l = c.toLower();
        if (!QStringView(u"ymdhnsge").contains(l)) {
            literal(QStringView(&c, 1));
            ++i;
            continue;
        }
        int n = 1;
        while (i + n < pattern.size() && pattern[i + n].toLower() == l)
            ++n;
        i += n;
        parts.push_back(DatePart{l.unicode(), n, l == u'm' && afterHour, {}});
        *era = *era || l == u'g' || l == u'e';
        afterHour = l == u'h';
    }
    return parts;
}

void appendNumber(Out& out, int v, bool pad)
{
    if (v < 0) {
        out += QString::number(v);
        return;
    }
    if (pad && v < 10)
        out += u'0';
    DigitText digits;
    wholeDigits(quint64(v), digits);
    if (digits.isEmpty())
        out += u'0';
    out.digits(digits.data(), digits.size());
}

bool readsAsNumber(const QString& text, double& value)
{
    QString t = text.trimmed();
    t.remove(u',');
    if (t.isEmpty())
        return false;
    bool ok = false;
    value = t.toDouble(&ok);
    return ok;
}

bool readsAsMoment(const QString& text, QDateTime& moment)
{
    const QString t = text.trimmed();
    static const char* const forms[] = {
        "yyyy/M/d H:m:s", "yyyy/M/d H:m", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss", "yyyy/M/d",
        "yyyy-M-d",       "yyyy/M"};
    for (const char* form : forms) {
        moment = QDateTime::fromString(t, QString::fromLatin1(form));
        if (moment.isValid())
            return true;
    }
    return false;
}

QString formatText(const QString& value, const QString& pattern)
{
    const qsizetype at = pattern.indexOf(u'@');
    if (at < 0)
        return value;
    qsizetype n = 1;
    while (at + n < pattern.size() && pattern[at + n] == u'@')
        ++n;
    QString filled = value;
    if (filled.size() < n)
        filled = QString(n - filled.size(), u' ') + filled;
    QString out = pattern;
    out.replace(at, n, filled);
    return out;
}

}  // namespace

struct Pattern::Parsed {
    QString text;
    std::vector<NumberSection> sections;
    std::vector<DatePart> date;
    bool era = false;  // the date parts name an era

    QString number(double value, int significant) const
    {
        if (text.isEmpty()) {
            QString s = QString::number(value, 'g', significant);
            return s == u"-0" ? QStringLiteral("0") : s;
        }
        if (value < 0 && sections.size() >= 2 && !sections[1].empty)
            return formatSection(sections[1], value, significant, false);
        if (value == 0 && sections.size() >= 3 && !sections[2].empty)
            return formatSection(sections[2], value, significant, false);
        return formatSection(sections[0], value, significant, value < 0);
    }

    QString moment(const QDate& date, const QTime& time) const;
};

QString Pattern::Parsed::moment(const QDate& day, const QTime& time) const
{
    if (!day.isValid())
        return {};
    const Era* eraHere = era ? eraOf(day) : nullptr;
    int year = 0, month = 0, dayOfMonth = 0;
    day.getDate(&year, &month, &dayOfMonth);
    Out out;
    for (const DatePart& part : date) {
        const int n = part.count;
        switch (part.letter) {
        case 0: out += part.literal; break;
        case 'y':
            if (n <= 1)
                appendNumber(out, day.dayOfYear(), false);
            else if (n == 2)
                appendNumber(out, year % 100, true);
            else
                appendNumber(out, year, false);
            break;
        case 'm': appendNumber(out, part.minutes ? time.minute() : month, n >= 2); break;
        case 'd': appendNumber(out, dayOfMonth, n >= 2); break;
        case 'h': appendNumber(out, time.hour(), n >= 2); break;
        case 'n': appendNumber(out, time.minute(), n >= 2); break;
        case 's': appendNumber(out, time.second(), n >= 2); break;
        case 'g':
            if (eraHere)
                out += n == 1 ? eraHere->initial : n == 2 ? eraHere->name.left(1) : eraHere->name;
            break;
        case 'e':
            if (eraHere)
                appendNumber(out, eraYear(day), n >= 2);
            else
                appendNumber(out, year, false);
            break;
        }
    }
    return out.text();
}

Pattern::Pattern(QStringView pattern)
{
    auto p = std::make_shared<Parsed>();
    p->text = pattern.toString();
    for (const QString& section : sections(pattern))
        p->sections.push_back(parseSection(section));
    p->date = parseDate(p->text, &p->era);
    p_ = std::move(p);
}

QString Pattern::operator()(double value) const { return p_->number(value, 15); }

QString Pattern::single(float value) const { return p_->number(double(value), 7); }

QString Pattern::whole(qint64 value) const
{
    if (value > -qint64(1e15) && value < qint64(1e15))
        return p_->number(double(value), 15);
    const auto& secs = p_->sections;
    const NumberSection& s = value < 0 && secs.size() >= 2 && !secs[1].empty ? secs[1] : secs[0];
    if (p_->text.isEmpty() || s.percent || s.scale > 0)
        return p_->number(double(value), 15);
    DigitText digits, fraction;
    wholeDigits(value < 0 ? 0 - quint64(value) : quint64(value), digits);
    fraction.resize(s.fracPlaces.size());
    std::fill(fraction.begin(), fraction.end(), '0');
    Out out;
    appendSection(out, s, digits, fraction, value < 0 && &s == &secs[0]);
    return out.text();
}

QString Pattern::operator()(const QDate& date) const { return p_->moment(date, QTime(0, 0)); }

QString Pattern::operator()(const QDateTime& moment) const
{
    return moment.isValid() ? p_->moment(moment.date(), moment.time()) : QString();
}

QString Pattern::operator()(const QVariant& value) const
{
    if (value.isNull() || !value.isValid())
        return p_->sections.size() >= 4 ? formatSection(p_->sections[3], 0, 15, false) : QString();
    switch (value.typeId()) {
    case QMetaType::QDate: return (*this)(*static_cast<const QDate*>(value.constData()));
    case QMetaType::QDateTime: return (*this)(value.toDateTime());
    case QMetaType::Float: return single(value.toFloat());
    case QMetaType::Double: return (*this)(*static_cast<const double*>(value.constData()));
    case QMetaType::Int: return (*this)(double(*static_cast<const int*>(value.constData())));
    case QMetaType::QString: {
        const QString& s = *static_cast<const QString*>(value.constData());
        double number = 0;
        QDateTime moment;
        if (readsAsNumber(s, number))
            return (*this)(number);
        if (readsAsMoment(s, moment))
            return (*this)(moment);
        return formatText(s, p_->text);
    }
    default: break;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? (*this)(number) : formatText(value.toString(), p_->text);
}

const QString& Pattern::text() const { return p_->text; }

namespace {

// The patterns the free functions met last, parsed: most callers format
// a few patterns over and over.
const Pattern& kept(const QString& text)
{
    struct Kept {
        QString text;
        std::optional<Pattern> pattern;
    };
    thread_local std::array<Kept, 16> patterns;
    thread_local size_t next = 0;
    for (Kept& k : patterns)
        if (k.pattern && (k.text.constData() == text.constData() ? k.text.size() == text.size() : k.text == text))
            return *k.pattern;
    Kept& k = patterns[next++ % patterns.size()];
    k.pattern.emplace(text);
    k.text = text;
    return *k.pattern;
}

}  // namespace

const Era* eraOf(const QDate& date)
{
    if (!date.isValid())
        return nullptr;
    const auto& table = eras();
    for (auto it = table.rbegin(); it != table.rend(); ++it)
        if (date >= it->start)
            return &*it;
    return nullptr;
}

int eraYear(const QDate& date)
{
    const Era* era = eraOf(date);
    return era ? date.year() - era->start.year() + 1 : 0;
}

QString Format(double value, const QString& pattern) { return kept(pattern)(value); }

QString formatSingle(float value, const QString& pattern) { return kept(pattern).single(value); }

QString Format(const QDate& date, const QString& pattern) { return kept(pattern)(date); }

QString Format(const QDateTime& moment, const QString& pattern) { return kept(pattern)(moment); }

QString Format(const QVariant& value, const QString& pattern) { return kept(pattern)(value); }

}  // namespace text
