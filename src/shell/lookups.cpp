// Name lookups over the masters, and the words of the fixed codes.
#include "shell/lookups.h"

#include "shell/shared.h"

#include <iterator>

namespace shell {

enum Lookups::Query : int {
    Bume, Basyo, Kazei, Dai, Kbun, Mitu, Zaim, Koji, Gyos, Skub, Sika, Kkub, Ukkb, Kkya, Syai, Zip,
    QueryCount
};

namespace {

// One query per kind, each reading only what the lookup gives. The texts
// never change, so the connection's statement cache keeps each prepared.
const QString Sql[] = {
    QStringLiteral("SELECT BUNM FROM BUME_MST WHERE BUCD = ?"),
    QStringLiteral("SELECT BASYONM FROM BASY_MST WHERE BASYOCD = ?"),
    QStringLiteral("SELECT KAZEINM FROM KAZE_MST WHERE KAZEICD = ?"),
    QStringLiteral("SELECT DAINM FROM ZDAI_MST WHERE DAICD = ?"),
    QStringLiteral("SELECT BUNNM FROM KBUN_MST WHERE BUNCD = ?"),
    QStringLiteral("SELECT MITUNM, DAICD FROM MITU_MST WHERE MITUCD = ? ORDER BY MITUCD"),
    QStringLiteral("SELECT ZAIMNM FROM ZAIM_MST WHERE ZAIMCD = ? ORDER BY ZAIMCD"),
    QStringLiteral("SELECT KOJINAME, KOJINM FROM KOJI_MST WHERE KOJICD = ? ORDER BY KOJICD"),
    QStringLiteral("SELECT GYOSNAME, GYOSNM, TEL FROM GYOS_MST WHERE GYOSCD = ? ORDER BY GYOSCD"),
    QStringLiteral("SELECT SITANM FROM SKUB_MST WHERE SITAKB = ? ORDER BY SITAKB"),
    QStringLiteral("SELECT SIKAKUNM FROM SIKA_MST WHERE SIKAKUCD = ? ORDER BY SIKAKUCD"),
    QStringLiteral("SELECT KEINM FROM KKUB_MST WHERE KEIKB = ? ORDER BY KEIKB"),
    QStringLiteral("SELECT UKENM FROM UKKB_MST WHERE UKEKB = ? ORDER BY UKEKB"),
    QStringLiteral("SELECT KKYANM FROM KKYA_MST WHERE KKYACD = ?"),
    QStringLiteral("SELECT SYAINM FROM SYAI_MST WHERE SYAICD = ? ORDER BY SYAICD"),
    QStringLiteral("SELECT KEN, SICYOU, BANTI FROM ZIP_MST WHERE ZIPCODE = ?"),
};

QString trimmedCode(const QString& code) { return db::NzText(code); }

}  // namespace

// 1000.1 + 0.2 computed in doubles (1000.3000000000001) still finds 1000.3.
double Lookups::projectKey(double code) { return QString::number(code, 'g', 15).toDouble(); }

QString Lookups::statementFor(QStringView table)
{
    const QString from = QStringLiteral(" FROM ") + table.toString() + u' ';
    for (const QString& sql : Sql)
        if (sql.contains(from)) return sql;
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

QString Lookups::GetBumeName(int code) { return text(Bume, code, u"BUNM"); }
QString Lookups::GetBasyoName(int code) { return text(Basyo, code, u"BASYONM"); }
QString Lookups::GetKazeiName(int code) { return text(Kazei, code, u"KAZEINM"); }
QString Lookups::GetDaiName(int code) { return text(Dai, code, u"DAINM"); }
QString Lookups::GetKbunName(int code) { return text(Kbun, code, u"BUNNM"); }
QString Lookups::GetMituName(int code) { return text(Mitu, code, u"MITUNM"); }
QString Lookups::GetZaimName(int code) { return text(Zaim, code, u"ZAIMNM"); }
QString Lookups::GetSkubName(int code) { return text(Skub, code, u"SITANM"); }
QString Lookups::GetSikaName(int code) { return text(Sika, code, u"SIKAKUNM"); }
QString Lookups::GetKkubName(int code) { return text(Kkub, code, u"KEINM"); }
QString Lookups::GetUkkbName(int code) { return text(Ukkb, code, u"UKENM"); }
QString Lookups::GetKkyaName(const QString& code) { return text(Kkya, trimmedCode(code), u"KKYANM"); }
QString Lookups::GetSyaiName(const QString& code) { return text(Syai, trimmedCode(code), u"SYAINM"); }

int Lookups::GetMituDai(int code)
{
    const db::Recordset rs = rows(Mitu, code);
    // The field kept as a 16-bit integer, as every caller stores it.
    return rs.Eof() ? 0 : qint16(db::NzValue(rs.value(u"DAICD")).toInt());
}

QString Lookups::GetKojiName(double code, int kind)
{
    if (kind != NameKind::Full && kind != NameKind::Short)
        return {};
    return text(Koji, projectKey(code), kind == NameKind::Full ? u"KOJINAME" : u"KOJINM");
}

QString Lookups::GetGyosText(int code, int kind)
{
    switch (kind) {
    case NameKind::Full: return text(Gyos, code, u"GYOSNAME");
    case NameKind::Short: return text(Gyos, code, u"GYOSNM");
    case NameKind::Tel: return text(Gyos, code, u"TEL");
    default: return {};
    }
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
