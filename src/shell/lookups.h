// Name lookups: the text that goes beside a code on a screen or a report,
// read from its master; the words of the fixed codes; the address of a
// postal code.
//
// A code that is not on file, or a Null field, gives the empty text (0 for
// GetMituDai); only a database error (db::Error) reaches the caller. Results
// are trimmed of half-width blanks; ideographic spaces inside stay.
//
// Nothing is remembered: every call reads the database afresh, so a change
// to a master shows at the next call. Screens call the free functions. A
// loop that looks up once per line (a report, an export) keeps one Lookups
// object for the operation: it holds the database open and runs one fixed
// query text per kind, which the connection keeps prepared, so a lookup
// costs a microsecond or two. Make one per operation and let it go at the
// end; never keep one across user actions.
//
//     shell::Lookups lookups;
//     for (...) line.name = lookups.GetGyosText(code, 2);
#pragma once

#include "platform/db/db.h"
#include "shell/master_tables.h"

#include <QString>
#include <QVariantList>

#include <optional>

namespace shell {

// Which field GetKojiName and GetGyosText give.
namespace NameKind {
inline constexpr int Full = 1;   // KOJINAME, GYOSNAME
inline constexpr int Short = 2;  // KOJINM, GYOSNM
inline constexpr int Tel = 3;    // GYOS_MST.TEL
}  // namespace NameKind

class Lookups {
public:
    Lookups();  // the program's database
    explicit Lookups(const QString& databasePath);
    ~Lookups();
    Lookups(const Lookups&) = delete;
    Lookups& operator=(const Lookups&) = delete;

    QString GetBumeName(int code);               // BUME_MST.BUNM
    QString GetBasyoName(int code);              // BASY_MST.BASYONM
    QString GetKazeiName(int code);              // KAZE_MST.KAZEINM
    QString GetDaiName(int code);                // ZDAI_MST.DAINM
    QString GetKbunName(int code);               // KBUN_MST.BUNNM
    QString GetMituName(int code);               // MITU_MST.MITUNM
    int GetMituDai(int code);                    // MITU_MST.DAICD, 0 when none
    QString GetZaimName(int code);               // ZAIM_MST.ZAIMNM
    QString GetKojiName(double code, int kind);  // kind 1 KOJINAME, 2 KOJINM
    QString GetGyosText(int code, int kind);     // kind 1 GYOSNAME, 2 GYOSNM, 3 TEL
    // The same of a code as a line stored it: a number as above, a text
    // another tool stored where a number belongs looked up as it stands.
    QString GetKojiName(const QVariant& code, int kind);
    QString GetGyosText(const QVariant& code, int kind);
    QString GetSkubName(int code);               // SKUB_MST.SITANM
    QString GetSikaName(int code);               // SIKA_MST.SIKAKUNM
    QString GetKkubName(int code);               // KKUB_MST.KEINM
    QString GetUkkbName(int code);               // UKKB_MST.UKENM
    QString GetKkyaName(const QString& code);    // KKYA_MST.KKYANM, code trimmed
    QString GetSyaiName(const QString& code);    // SYAI_MST.SYAINM, code trimmed
    // "123-4567" and "1234567" find the same row: KEN, SICYOU and BANTI
    // joined; the empty text for an empty postal code without a query.
    QString LookupAddressByZip(const QString& zip);

    // The statement the lookups in `table` ("GYOS_MST") run, bound to the
    // code; empty for a table none reads. For a reader that must run the
    // very same statements without this class (a benchmark's bare side).
    static QString statementFor(QStringView table);
    // The code a project lookup binds: in plain decimal of at most 15
    // significant digits, as the old query text carried it.
    static double projectKey(double code);

private:
    enum Query : int;
    // The rows of the query for the key.
    db::Recordset rows(Query query, const QVariant& key);
    // One column of the first row; empty when there is none.
    QString text(Query query, const QVariant& key, QAnyStringView column);
    QString kojiName(const QVariant& key, int kind);
    QString gyosText(const QVariant& key, int kind);

    db::Database db_;
};

// The same lookups, one call each.
QString GetBumeName(int code);
QString GetBasyoName(int code);
QString GetKazeiName(int code);
QString GetDaiName(int code);
QString GetKbunName(int code);
QString GetMituName(int code);
int GetMituDai(int code);
QString GetZaimName(int code);
QString GetKojiName(double code, int kind);
QString GetGyosText(int code, int kind);
QString GetSkubName(int code);
QString GetSikaName(int code);
QString GetKkubName(int code);
QString GetUkkbName(int code);
QString GetKkyaName(const QString& code);
QString GetSyaiName(const QString& code);
QString LookupAddressByZip(const QString& zip);

// The name of a code in its master (trimmed, Null as ""), or none when no
// row has the code: a code not on file told apart from a nameless one. A
// text code is compared as given; the caller trims it.
std::optional<QString> MasterName(const MasterTable& master, const QVariant& code,
                                  NameLength length = NameLength::Short);

// Words of the fixed codes (no database); any other value gives "".
QString PayslipChoiceText(int code);  // GYOS_MST.SIHAKB: 0 支払明細書を出力する, 1 …しない
QString YesNoText(int code);          // the same, short: 0 する, 1 しない
QString PayMethodText(int code);      // NYUK_HYO.NYUKB: 1 現金, 2 振込, 3 手形
QString AccountTypeText(int code);    // GYOS_MST.KAMOKU: 1 普通, 2 当座
QString BudgetClassText(int code);    // SEIK_HYO.YOSANCD: 1 注文内, 9 予算外

}  // namespace shell
