// Name lookups over the masters, and the words of the fixed codes.
#include "shell/lookups.h"

#include "shell/database.h"
#include "shell/shared.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

namespace shell {

enum Lookups::Query : int {
    Bume,
    Basyo,
    Kazei,
    Dai,
    Kbun,
    Mitu,
    Zaim,
    Koji,
    Gyos,
    Skub,
    Sika,
    Kkub,
    Ukkb,
    Kkya,
    Syai,
    Zip,
    QueryCount
};

namespace {

constexpr QLatin1StringView kTel("TEL");

// The query of a master's row by its code, reading only the columns given.
QString byCode(const MasterTable& m, std::initializer_list<QLatin1StringView> columns)
{
    QStringList read;
    for (QLatin1StringView c : columns)
        read << c;
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
        .arg(read.join(QStringLiteral(", ")), m.tableName(), m.codeColumn());
}

// One query per kind, each reading only what the lookup gives.
const QString Built[] = {
    byCode(master::Bume, {master::Bume.nameColumn()}),
    byCode(master::Basyo, {master::Basyo.nameColumn()}),
    byCode(master::Kazei, {master::Kazei.nameColumn()}),
    byCode(master::Dai, {master::Dai.nameColumn()}),
    byCode(master::Kbun, {master::Kbun.nameColumn()}),
    byCode(master::Mitu, {master::Mitu.nameColumn(), QLatin1StringView("DAICD")}),
    byCode(master::Zaim, {master::Zaim.nameColumn()}),
    byCode(master::Koji, {master::Koji.nameColumn(NameLength::Full), master::Koji.nameColumn()}),
    byCode(master::Gyos, {master::Gyos.nameColumn(NameLength::Full), master::Gyos.nameColumn(), kTel}),
    byCode(master::Skub, {master::Skub.nameColumn()}),
    byCode(master::Sika, {master::Sika.nameColumn()}),
    byCode(master::Kkub, {master::Kkub.nameColumn()}),
    byCode(master::Ukkb, {master::Ukkb.nameColumn()}),
    byCode(master::Kkya, {master::Kkya.nameColumn()}),
    byCode(master::Syai, {master::Syai.nameColumn()}),
    QStringLiteral("SELECT KEN, SICYOU, BANTI FROM ZIP_MST WHERE ZIPCODE = ?"),
};

// The same texts as static data, as a literal is: they never change, so the
// connection keeps each prepared and finds it again by its address, without
// hashing the text at every lookup.
const std::array<QString, std::size(Built)> Sql = [] {
    std::array<QString, std::size(Built)> texts;
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = QString::fromRawData(Built[i].constData(), Built[i].size());
    return texts;
}();

QString trimmedCode(const QString& code) { return db::NzText(code); }

// A code exactly halfway between two of 15 significant digits: the text of
// the one away from zero, as the code's text took it, where to_chars takes
// the even one; its length, or 0 for any other code. 16 digits
// ("d.ddddddddddddddde±x") show a halfway case by their last, 5, when no
// digit of the exact value (767 at the most) is left beyond them.
int halfwayAwayFromZero(double code, char (&text)[48])
{
    char digits[32];
    const char* const end = std::to_chars(digits, digits + sizeof digits, code, std::chars_format::scientific, 15).ptr;
    const char* const mantissa = digits + (code < 0);
    if (mantissa[16] != '5')
        return 0;
    char exact[800];
    const char* const exactEnd
        = std::to_chars(exact, exact + sizeof exact, code, std::chars_format::scientific, 766).ptr;
    const char* const beyond = exact + (code < 0) + 17;
    if (!std::all_of(beyond, std::find(beyond, exactEnd, 'e'), [](char c) { return c == '0'; }))
        return 0;
    unsigned long long first15 = 0;
    for (const char* c = mantissa; c < mantissa + 16; ++c)
        if (*c != '.')
            first15 = first15 * 10 + unsigned(*c - '0');
    int exponent = 0;
    std::from_chars(mantissa + 18 + (mantissa[18] == '+'), end, exponent);
    return std::snprintf(text, sizeof text, "%s%llue%d", code < 0 ? "-" : "", first15 + 1, exponent - 14);
}

}  // namespace

// 1000.1 + 0.2 computed in doubles (1000.3000000000001) still finds 1000.3.
// The key is the code rounded as its text of 15 significant digits read
// back, without making the text: Not a Number stays one, a zero of either
// sign is 0, and the largest codes round past the largest double to an
// infinity.
double Lookups::projectKey(double code)
{
    // A whole code of up to 15 digits, as the office numbers its projects,
    // is its own key.
    if (std::fabs(code) < 1e15 && code == std::trunc(code))
        return code + 0.0;
    if (!std::isfinite(code))
        return std::isnan(code) ? std::numeric_limits<double>::quiet_NaN() : code;
    char text[48];
    int length = halfwayAwayFromZero(code, text);
    if (length == 0)
        length = int(std::to_chars(text, text + sizeof text, code, std::chars_format::scientific, 14).ptr - text);
    double key = code;
    if (std::from_chars(text, text + length, key).ec == std::errc::result_out_of_range)
        return std::copysign(std::numeric_limits<double>::infinity(), code);
    return key;
}

QString Lookups::statementFor(QStringView table)
{
    const QString from = QStringLiteral(" FROM ") + table.toString() + u' ';
    for (const QString& sql : Sql)
        if (sql.contains(from))
            return sql;
    return {};
}

Lookups::Lookups() : Lookups(DatabasePath()) {}

Lookups::Lookups(const QString& databasePath) : db_(db::Database::Open(databasePath))
{
    static_assert(std::size(Sql) == QueryCount);
}

Lookups::~Lookups() = default;

db::Recordset Lookups::rows(Query query, const QVariant& key)
{
    return db::Recordset(db_, Sql[query], db::ReadOnly, {key});
}

QString Lookups::text(Query query, const QVariant& key, QAnyStringView column)
{
    db::Recordset rs = rows(query, key);
    // Through the field: the text is trimmed from the row itself, with no value made.
    return rs.Eof() ? QString() : db::NzText(rs[column]);
}

QString Lookups::GetBumeName(int code) { return text(Bume, code, master::Bume.nameColumn()); }
QString Lookups::GetBasyoName(int code) { return text(Basyo, code, master::Basyo.nameColumn()); }
QString Lookups::GetKazeiName(int code) { return text(Kazei, code, master::Kazei.nameColumn()); }
QString Lookups::GetDaiName(int code) { return text(Dai, code, master::Dai.nameColumn()); }
QString Lookups::GetKbunName(int code) { return text(Kbun, code, master::Kbun.nameColumn()); }
QString Lookups::GetMituName(int code) { return text(Mitu, code, master::Mitu.nameColumn()); }
QString Lookups::GetZaimName(int code) { return text(Zaim, code, master::Zaim.nameColumn()); }
QString Lookups::GetSkubName(int code) { return text(Skub, code, master::Skub.nameColumn()); }
QString Lookups::GetSikaName(int code) { return text(Sika, code, master::Sika.nameColumn()); }
QString Lookups::GetKkubName(int code) { return text(Kkub, code, master::Kkub.nameColumn()); }
QString Lookups::GetUkkbName(int code) { return text(Ukkb, code, master::Ukkb.nameColumn()); }
QString Lookups::GetKkyaName(const QString& code) { return text(Kkya, trimmedCode(code), master::Kkya.nameColumn()); }
QString Lookups::GetSyaiName(const QString& code) { return text(Syai, trimmedCode(code), master::Syai.nameColumn()); }

int Lookups::GetMituDai(int code)
{
    const db::Recordset rs = rows(Mitu, code);
    // The field kept as a 16-bit integer, as every caller stores it.
    return rs.Eof() ? 0 : qint16(db::NzValue(rs.value(u"DAICD")).toInt());
}

QString Lookups::kojiName(const QVariant& key, int kind)
{
    if (kind != NameKind::Full && kind != NameKind::Short)
        return {};
    return text(Koji, key, master::Koji.nameColumn(kind == NameKind::Full ? NameLength::Full : NameLength::Short));
}

QString Lookups::gyosText(const QVariant& key, int kind)
{
    switch (kind) {
    case NameKind::Full: return text(Gyos, key, master::Gyos.nameColumn(NameLength::Full));
    case NameKind::Short: return text(Gyos, key, master::Gyos.nameColumn());
    case NameKind::Tel: return text(Gyos, key, kTel);
    default: return {};
    }
}

QString Lookups::GetKojiName(double code, int kind) { return kojiName(projectKey(code), kind); }
QString Lookups::GetGyosText(int code, int kind) { return gyosText(code, kind); }

QString Lookups::GetKojiName(const QVariant& code, int kind)
{
    return code.typeId() == QMetaType::QString ? kojiName(code, kind) : GetKojiName(db::numberOf(code), kind);
}

QString Lookups::GetGyosText(const QVariant& code, int kind)
{
    return gyosText(code.typeId() == QMetaType::QString ? code : QVariant(int(db::numberOf(code))), kind);
}

QString Lookups::LookupAddressByZip(const QString& zip)
{
    if (zip.isEmpty())
        return {};
    const QString key = zip.size() >= 4 && zip.at(3) == u'-' ? zip.left(3) + zip.mid(4, 4) : zip;
    const db::Recordset rs = rows(Zip, key);
    if (rs.Eof())
        return {};
    return db::NzText(rs.value(u"KEN")) + db::NzText(rs.value(u"SICYOU")) + db::NzText(rs.value(u"BANTI"));
}

QString GetBumeName(int code) { return Lookups().GetBumeName(code); }
QString GetBasyoName(int code) { return Lookups().GetBasyoName(code); }
QString GetKazeiName(int code) { return Lookups().GetKazeiName(code); }
QString GetDaiName(int code) { return Lookups().GetDaiName(code); }
QString GetKbunName(int code) { return Lookups().GetKbunName(code); }
QString GetMituName(int code) { return Lookups().GetMituName(code); }
int GetMituDai(int code) { return Lookups().GetMituDai(code); }
QString GetZaimName(int code) { return Lookups().GetZaimName(code); }
QString GetKojiName(double code, int kind) { return Lookups().GetKojiName(code, kind); }
QString GetGyosText(int code, int kind) { return Lookups().GetGyosText(code, kind); }
QString GetSkubName(int code) { return Lookups().GetSkubName(code); }
QString GetSikaName(int code) { return Lookups().GetSikaName(code); }
QString GetKkubName(int code) { return Lookups().GetKkubName(code); }
QString GetUkkbName(int code) { return Lookups().GetUkkbName(code); }
QString GetKkyaName(const QString& code) { return Lookups().GetKkyaName(code); }
QString GetSyaiName(const QString& code) { return Lookups().GetSyaiName(code); }

std::optional<QString> MasterName(const MasterTable& master, const QVariant& code, NameLength length)
{
    const QLatin1StringView name = master.nameColumn(length);
    db::Database database;
    db::Recordset rs;
    OpenDataQuery(database, rs, byCode(master, {name}), db::ReadOnly, {code});
    if (rs.Eof())
        return std::nullopt;
    return db::NzText(rs.value(name));
}

QString LookupAddressByZip(const QString& zip)
{
    // An empty code reads nothing, not even the database file.
    return zip.isEmpty() ? QString() : Lookups().LookupAddressByZip(zip);
}

QString PayslipChoiceText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("支払明細書を出力する");
    case 1: return QStringLiteral("支払明細書を出力しない");
    default: return {};
    }
}

QString YesNoText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("する");
    case 1: return QStringLiteral("しない");
    default: return {};
    }
}

QString PayMethodText(int code)
{
    switch (code) {
    case 1: return QStringLiteral("現金");
    case 2: return QStringLiteral("振込");
    case 3: return QStringLiteral("手形");
    default: return {};
    }
}

QString AccountTypeText(int code)
{
    switch (code) {
    case 1: return QStringLiteral("普通");
    case 2: return QStringLiteral("当座");
    default: return {};
    }
}

QString BudgetClassText(int code)
{
    switch (code) {
    case 1: return QStringLiteral("注文内");
    case 9: return QStringLiteral("予算外");
    default: return {};
    }
}

}  // namespace shell
