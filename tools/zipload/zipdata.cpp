// Reading the postal-code package and writing ZIP_MST.
//
// A record of the package is ["_" + code, prefecture, city, district,
// lot number, business name, and three kana readings]. The lot number and
// the business name are set only for a business's own postal code; the lot
// number goes after the district, so that such a code fills the whole
// address. Besides the seven-digit codes a file lists its three-digit
// prefixes (for lookups on a partial code) and 000.json holds the data's
// version as "_000info"; neither is a postal code.
#include "zipload/zipdata.h"

#include "platform/text/cp932.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace zipload {

namespace {

// QChar::isDigit accepts full-width digits too, so １２ and 十二 both count as numbers.
bool isNumberChar(QChar c)
{
    static const QString kanjiNumerals = QStringLiteral("〇一二三四五六七八九十百千");
    return c.isDigit() || kanjiNumerals.contains(c);
}

// Compares with '0' to '9' directly because QChar::isDigit would let full-width digits through. An
// empty text gives false.
bool allAsciiDigits(const QString& s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return !s.isEmpty();
}

// Blanks inside the text stay. A text of blanks alone comes out empty, as the second loop stops at
// b.
QString trimmed(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b].isSpace() || s[b] == u'\u3000'))
        ++b;
    while (e > b && (s[e - 1].isSpace() || s[e - 1] == u'\u3000'))
        --e;
    return s.mid(b, e - b);
}

// Japan Post's words for a code that names no district.
QString district(const QString& text)
{
    // The first phrase must be the whole text, while the second is matched at the end because a
    // place name stands before it. Trailing blanks would defeat both tests, so the caller trims
    // first.
    static const QString none = QStringLiteral("以下に掲載がない場合");
    static const QString lotFollows = QStringLiteral("の次に番地がくる場合");
    if (text == none || text.endsWith(lotFollows))
        return {};
    return text;
}

qsizetype commonLength(const QString& a, const QString& b)
{
    qsizetype n = 0;
    const qsizetype m = std::min(a.size(), b.size());
    while (n < m && a[n] == b[n])
        ++n;
    return n;
}

// The shared beginning of two prefectures or cities, cut back to the end of
// the last whole unit so that no half name (泉 of 泉大津市 and 泉北郡) remains.
QString sharedUnits(const QString& a, const QString& b, const QString& unitEnds)
{
    // For 大阪市北区 and 大阪市西区 the common part is 大阪市, which ends in a unit and is kept whole. When no
    // unit character is found, n reaches 0 and the result is empty.
    qsizetype n = commonLength(a, b);
    while (n > 0 && !unitEnds.contains(a[n - 1]))
        --n;
    return a.left(n);
}

// The shared beginning of two districts, without a number cut in its middle
// (山部西１ of 山部西１２線 and 山部西１３線) or a dangling separator.
QString sharedDistrict(const QString& a, const QString& b)
{
    static const QString separators = QStringLiteral("－-‐（(・、，,　 ");
    qsizetype n = commonLength(a, b);
    // One text going on with a number is enough: 山部１ and 山部１２ share 山部１, but the second continues
    // with ２, so the result is 山部. In 北１条東 and 北１条西 the number is complete and 北１条 stays.
    const bool numberGoesOn = (n < a.size() && isNumberChar(a[n])) || (n < b.size() && isNumberChar(b[n]));
    if (numberGoesOn)
        while (n > 0 && isNumberChar(a[n - 1]))
            --n;
    // Runs after the number is cut, since that can bare a separator: 本町－１２ and 本町－１３ share 本町－１,
    // which becomes 本町－ and then 本町.
    while (n > 0 && separators.contains(a[n - 1]))
        --n;
    return a.left(n);
}

}  // namespace

// Works from the widest part to the narrowest and leaves everything below the first difference
// empty, since a city means nothing once the prefectures differ. The result can be merged again
// with a third address, which can only shorten it further.
Address mergeAddresses(const Address& a, const Address& b)
{
    // Equal addresses return untouched; going on would strip a trailing separator from a district
    // that both records agree on.
    if (a == b)
        return a;
    Address m;
    if (a.ken != b.ken) {
        m.ken = sharedUnits(a.ken, b.ken, QStringLiteral("都道府県"));
        return m;
    }
    m.ken = a.ken;
    if (a.sicyou != b.sicyou) {
        m.sicyou = sharedUnits(a.sicyou, b.sicyou, QStringLiteral("市区郡町村"));
        return m;
    }
    m.sicyou = a.sicyou;
    m.banti = sharedDistrict(a.banti, b.banti);
    return m;
}

// What one file yields, filled by a single parseFile call and then moved into the table. records
// counts address records, so it exceeds rows.size() when a code repeats. It stands outside the
// unnamed namespaces because ZipTable::merge takes it as a parameter.
struct ParsedFile {
    std::map<QString, Address> rows;
    int records = 0;
    QString version;
};

namespace {

// Writes only through its arguments, which lets addFolder run it in several threads at once. On
// failure out may already hold some rows, so callers must drop it.
bool parseFile(const QByteArray& content, const QString& name, ParsedFile& out, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = name + QStringLiteral(": ") + why;
        return false;
    };

    // callbackName( [ ... ] ); around the JSON, or the bare array.
    qsizetype begin = 0, end = content.size();
    if (content.startsWith("\xEF\xBB\xBF"))
        begin = 3;
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (begin < end && isBlank(content[begin]))
        ++begin;
    while (end > begin && isBlank(content[end - 1]))
        --end;
    // Content that starts with '[' skips this block, and so does empty content, which the JSON
    // parser then refuses. Otherwise begin and end are narrowed until only the text between the
    // outer parentheses is left.
    if (begin < end && content[begin] != '[') {
        qsizetype i = begin;
        auto isNameChar = [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$'
                   || c == '.';
        };
        while (i < end && isNameChar(content[i]))
            ++i;
        while (i < end && isBlank(content[i]))
            ++i;
        // i == begin means there is no callback name, i == end that nothing follows it.
        if (i == begin || i == end || content[i] != '(')
            return fail(QStringLiteral("not a postal-code data file (expected a callback around a JSON array)"));
        begin = i + 1;
        // The semicolon is optional, but the closing parenthesis below is not.
        if (end > begin && content[end - 1] == ';')
            --end;
        while (end > begin && isBlank(content[end - 1]))
            --end;
        if (end <= begin || content[end - 1] != ')')
            return fail(QStringLiteral("the callback's closing parenthesis is missing (the file is cut short?)"));
        --end;
    }

    // The parser counts from the start of the slice, so begin is added to name a byte of the file:
    // after "abcd(" begin is 5, and offset 10 is reported as 15.
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(content.mid(begin, end - begin), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("malformed JSON at byte %1: %2")
                        .arg(begin + parseError.offset)
                        .arg(parseError.errorString()));
    if (!doc.isArray())
        return fail(QStringLiteral("expected a JSON array of records"));

    std::map<QString, Address>& parsed = out.rows;
    const QJsonArray list = doc.array();
    for (qsizetype r = 0; r < list.size(); ++r) {
        const QString where = QStringLiteral("record %1").arg(r + 1);
        if (!list[r].isArray())
            return fail(where + QStringLiteral(" is not a list of fields"));
        const QJsonArray fields = list[r].toArray();
        if (fields.size() < 4)
            return fail(where + QStringLiteral(" has %1 fields, at least 4 expected").arg(fields.size()));
        // Only the first five fields are checked and used; the business name and the kana may have
        // any type. A record of four fields simply has no lot number.
        const qsizetype used = std::min<qsizetype>(fields.size(), 5);
        for (qsizetype f = 0; f < used; ++f)
            if (!fields[f].isString())
                return fail(where + QStringLiteral(": field %1 is not a text").arg(f + 1));

        const QString key = fields[0].toString();
        const QString code = key.mid(1);
        // Tested before the key checks below, because "000info" is neither three nor seven digits
        // and would fail the whole file.
        if (key == QStringLiteral("_000info")) {
            out.version = trimmed(fields[2].toString());
            continue;
        }
        // A prefix such as "_100" is passed over without counting as a record.
        if (key.startsWith(u'_') && code.size() == 3 && allAsciiDigits(code))
            continue;
        if (!key.startsWith(u'_') || code.size() != 7 || !allAsciiDigits(code))
            return fail(where + QStringLiteral(": \"%1\" is not a postal code (\"_\" and seven digits)").arg(key));

        Address a;
        a.ken = trimmed(fields[1].toString());
        a.sicyou = trimmed(fields[2].toString());
        a.banti = district(trimmed(fields[3].toString()));
        // Joined without a separator. If district() emptied the text, the lot number stands alone.
        if (used > 4)
            a.banti += trimmed(fields[4].toString());
        const std::pair<const char*, const QString*> texts[] = {{"prefecture", &a.ken},
                                                                {"city", &a.sicyou},
                                                                {"district", &a.banti}};
        // Checked here, while the record number is still known for the message. Merging only cuts
        // text from the end, so merged addresses need no second check.
        for (const auto& [what, text] : texts) {
            const QString at = where + QStringLiteral(" (%1): the %2 ").arg(code, QLatin1String(what));
            for (QChar c : *text)
                if (c.category() == QChar::Other_Control)
                    return fail(at + QStringLiteral("holds a control character"));
            if (!cp932::isEncodable(*text))
                return fail(at + QStringLiteral("holds a character with no Shift-JIS form"));
        }
        ++out.records;
        // A repeated code is not an error: try_emplace leaves the first address in place, and the
        // two are then reduced to what they share.
        auto [it, added] = parsed.try_emplace(code, a);
        if (!added)
            it->second = mergeAddresses(it->second, a);
    }

    return true;
}

}  // namespace

// The first file's map is moved in whole; later ones are added code by code, and a code known from
// an earlier file is reduced just like one repeated inside a file. The last file that carries a
// version sets dataVersion_.
void ZipTable::merge(ParsedFile&& file)
{
    if (rows_.empty()) {
        rows_ = std::move(file.rows);
    } else {
        for (auto& [code, address] : file.rows) {
            auto [it, added] = rows_.try_emplace(code, address);
            if (!added)
                it->second = mergeAddresses(it->second, address);
        }
    }
    recordsRead_ += file.records;
    if (!file.version.isEmpty())
        dataVersion_ = file.version;
}

// Parses into a separate ParsedFile, so a faulty file leaves the table as it was.
bool ZipTable::addFile(const QByteArray& content, const QString& name, QString* error)
{
    ParsedFile file;
    if (!parseFile(content, name, file, error))
        return false;
    merge(std::move(file));
    return true;
}

// All or nothing: no file is merged until every file has been read and parsed, so a failure leaves
// the table unchanged. Rows already in the table are kept and merged with the new ones.
bool ZipTable::addFolder(const QString& folder, QString* error)
{
    const QDir dir(folder);
    if (!dir.exists()) {
        if (error)
            *error = folder + QStringLiteral(": no such folder");
        return false;
    }
    const QStringList names = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    if (names.isEmpty()) {
        if (error)
            *error = folder + QStringLiteral(": no .json files");
        return false;
    }
    // The files are independent: read them in name order, parse them side
    // by side, and merge in name order so the first fault named is the
    // first in the folder.
    const qsizetype n = names.size();
    std::vector<QByteArray> contents(n);
    for (qsizetype i = 0; i < n; ++i) {
        QFile file(dir.filePath(names[i]));
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = file.fileName() + QStringLiteral(": ") + file.errorString();
            return false;
        }
        contents[i] = file.readAll();
    }
    // Sized before the threads start and never resized, so each worker can write its own elements
    // without a lock.
    std::vector<ParsedFile> parsed(n);
    std::vector<QString> errors(n);
    // Holds char, not bool: vector<bool> packs several flags into one byte, and threads setting
    // neighbouring flags would race.
    std::vector<char> ok(n, 0);
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        // The atomic next++ gives each index to exactly one worker, and a worker stops when it
        // draws n or more.
        for (qsizetype i; (i = next++) < n;) {
            ok[i] = parseFile(contents[i], dir.filePath(names[i]), parsed[i], &errors[i]);
            // Frees the raw text as soon as it is parsed, so that not all of it stays in memory
            // beside the parsed rows.
            contents[i] = QByteArray();
        }
    };
    // hardware_concurrency may return 0, which the clamp raises to 1. The calling thread works
    // too, so the pool starts at 1: with 8 threads it holds 7, with 1 it stays empty.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    // The joins must come before ok, errors and parsed are read, as they make the workers' writes
    // visible here.
    for (auto& t : pool)
        t.join();
    for (qsizetype i = 0; i < n; ++i) {
        if (!ok[i]) {
            if (error)
                *error = errors[i];
            return false;
        }
    }
    for (auto& file : parsed)
        merge(std::move(file));
    return true;
}

namespace {

// The byte limits of ZIP_MST as the schema declares them ("TEXT(n)", n bytes
// in code page 932); a column without one has none.
bool readLimits(sqlite3* db, int limits[4], QString* why)
{
    // The order here fixes the meaning of limits[0] to limits[3], and writeZipMst uses the same
    // order for its values and messages.
    static const char* const columns[] = {"ZIPCODE", "KEN", "SICYOU", "BANTI"};
    // Anchored at the start only: "TEXT(8)" gives 8, while a plain "TEXT" does not match and gives
    // -1, meaning no limit.
    static const QRegularExpression textN(QStringLiteral("^\\s*TEXT\\s*\\(\\s*(\\d+)\\s*\\)"),
                                          QRegularExpression::CaseInsensitiveOption);
    bool found[4] = {};
    sqlite3_stmt* info = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA table_info(ZIP_MST)", -1, &info, nullptr) != SQLITE_OK) {
        *why = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    while (sqlite3_step(info) == SQLITE_ROW) {
        // Result columns 1 and 2 of table_info are the column's name and its declared type.
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
        const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info, 2)));
        for (int i = 0; i < 4; ++i) {
            if (name.compare(QLatin1String(columns[i]), Qt::CaseInsensitive) != 0)
                continue;
            found[i] = true;
            const auto m = textN.match(type);
            limits[i] = m.hasMatch() ? m.captured(1).toInt() : -1;
        }
    }
    sqlite3_finalize(info);
    QStringList missing;
    for (int i = 0; i < 4; ++i)
        if (!found[i])
            missing << QLatin1String(columns[i]);
    if (missing.size() == 4) {
        *why = QStringLiteral("the database has no ZIP_MST table");
        return false;
    }
    if (!missing.isEmpty()) {
        *why = QStringLiteral("ZIP_MST has no column ") + missing.join(QStringLiteral(", "));
        return false;
    }
    return true;
}

}  // namespace

// Replaces the whole content of ZIP_MST with the table's rows. Limits are read and checked first,
// and the delete and inserts share one transaction, so a failure on the way leaves the old rows in
// place.
bool writeZipMst(const QString& databasePath, const ZipTable& table, QString* error)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    bool inTransaction = false;
    // Every failure leaves through here. The statement is finalized before the rollback and the
    // close, as a connection with a live statement would not close. Finalizing or closing a null
    // pointer does nothing, so it works at any stage. Callers build the message with engineError()
    // before this body runs, so it is read before the rollback can replace it.
    auto fail = [&](const QString& why) {
        if (error)
            *error = databasePath + QStringLiteral(": ") + why;
        sqlite3_finalize(insert);
        if (inTransaction)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return false;
    };
    auto engineError = [&] { return QString::fromUtf8(sqlite3_errmsg(db)); };

    // The file must exist: this fills a database that the schema has written.
    if (sqlite3_open_v2(QFile::encodeName(databasePath).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr)
        != SQLITE_OK)
        return fail(QStringLiteral("cannot open: ") + engineError());
    int limits[4] = {-1, -1, -1, -1};
    QString why;
    if (!readLimits(db, limits, &why))
        return fail(why);

    // A value over its column's limit is refused, never cut: a cut address
    // is a wrong address. Checked before anything is written.
    static const char* const columns[] = {"ZIPCODE", "KEN", "SICYOU", "BANTI"};
    // With a limit of 40, a value of 20 characters passes on its size alone, while one of 21 has
    // its bytes counted and still passes if enough of them take a single byte.
    for (const auto& [code, a] : table.rows()) {
        const QString* values[] = {&code, &a.ken, &a.sicyou, &a.banti};
        for (int i = 0; i < 4; ++i)
            // (a character is at most two bytes: most values need no count)
            if (limits[i] >= 0 && values[i]->size() * 2 > limits[i] && cp932::byteLength(*values[i]) > limits[i])
                return fail(QStringLiteral("postal code %1: %2 \"%3\" is longer than the %4 bytes of ZIP_MST.%5")
                                .arg(code,
                                     QLatin1String(i == 0   ? "the code"
                                                   : i == 1 ? "the prefecture"
                                                   : i == 2 ? "the city"
                                                            : "the district"),
                                     *values[i])
                                .arg(limits[i])
                                .arg(QLatin1String(columns[i])));
    }

    // IMMEDIATE takes the write lock at once, so another writer is noticed here and not in the
    // middle of the work.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(engineError());
    inTransaction = true;
    if (sqlite3_exec(db, "DELETE FROM ZIP_MST", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(QStringLiteral("cannot write ZIP_MST: ") + engineError());
    if (sqlite3_prepare_v2(db, "INSERT INTO ZIP_MST (ZIPCODE, KEN, SICYOU, BANTI) VALUES (?1, ?2, ?3, ?4)", -1, &insert,
                           nullptr)
        != SQLITE_OK)
        return fail(QStringLiteral("cannot write ZIP_MST: ") + engineError());
    for (const auto& [code, a] : table.rows()) {
        const QByteArray values[] = {code.toUtf8(), a.ken.toUtf8(), a.sicyou.toUtf8(), a.banti.toUtf8()};
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since values goes away at the end of each
        // pass. An empty part is stored as an empty text, not as NULL. The text is bound as UTF-8,
        // although the limits above count code page 932 bytes.
        for (int i = 0; i < 4; ++i)
            sqlite3_bind_text(insert, i + 1, values[i].constData(), int(values[i].size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE)
            return fail(QStringLiteral("cannot write postal code %1: ").arg(code) + engineError());
        // A stepped statement must be reset before it can take new values. All four parameters are
        // bound again on each pass, so nothing carries over from the previous row.
        sqlite3_reset(insert);
    }
    // Cleared after finalizing because a failed COMMIT still goes through fail(), which would
    // finalize the same statement twice. inTransaction stays true for the same path, so the
    // rollback is still made.
    sqlite3_finalize(insert);
    insert = nullptr;
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(engineError());
    sqlite3_close(db);
    return true;
}

}  // namespace zipload
