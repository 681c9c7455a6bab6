// The code masters as the screens and reports look their codes up: per
// master its table, its code column, its short and full name columns,
// whether a code is kept as a number or as a text, and the list its picker
// offers. Every name lookup, name check and picker of a master reads it
// here; SQL takes table and column names only from these constants, the
// codes always as bound values. A picker's caption and a message's item
// title are the screen's own and stay with its box or column.
//
//     shell::MasterName(shell::master::Koji, code, shell::NameLength::Full);   // lookups.h
//     shell::OnFile(database, shell::master::Zaim, line.account);              // a store's check
#pragma once

#include "shell/pickerlists.h"

#include <QLatin1StringView>
#include <QVariant>

namespace db {
class Database;
}

namespace shell {

// How a master's codes are kept and looked up.
enum class CodeKind {
    Number,  // the number a typed text reads as
    Text,    // the text as typed, half-width blanks trimmed
};

// Which of a master's names.
enum class NameLength { Short, Full };

struct MasterTable {
    const char* table;
    const char* code;
    const char* shortName;
    const char* fullName;  // the short one where the master has one name
    CodeKind kind;
    CodeList (*list)();  // F9's list of its codes

    QLatin1StringView tableName() const { return QLatin1StringView(table); }
    QLatin1StringView codeColumn() const { return QLatin1StringView(code); }
    QLatin1StringView nameColumn(NameLength length = NameLength::Short) const
    {
        return QLatin1StringView(length == NameLength::Full ? fullName : shortName);
    }
    bool textCodes() const { return kind == CodeKind::Text; }
};

namespace master {
inline constexpr MasterTable Bume{"BUME_MST", "BUCD", "BUNM", "BUNM", CodeKind::Number, FillBumeList};  // 建築工種
inline constexpr MasterTable Basyo{"BASY_MST", "BASYOCD",        "BASYONM",
                                   "BASYONM",  CodeKind::Number, FillBasyoList};  // 工事場所
inline constexpr MasterTable Kazei{"KAZE_MST", "KAZEICD",        "KAZEINM",
                                   "KAZEINM",  CodeKind::Number, FillKazeiList};                         // 課税区分
inline constexpr MasterTable Dai{"ZDAI_MST", "DAICD", "DAINM", "DAINM", CodeKind::Number, FillDaiList};  // 財務大科目
inline constexpr MasterTable Kbun{"KBUN_MST", "BUNCD", "BUNNM", "BUNNM", CodeKind::Number, FillKbunList};  // 顧客分類
inline constexpr MasterTable Mitu{"MITU_MST", "MITUCD",         "MITUNM",
                                  "MITUNM",   CodeKind::Number, FillMituList};  // 見積科目
inline constexpr MasterTable Zaim{"ZAIM_MST", "ZAIMCD",         "ZAIMNM",
                                  "ZAIMNM",   CodeKind::Number, FillZaimList};  // 財務科目
inline constexpr MasterTable Koji{"KOJI_MST", "KOJICD", "KOJINM", "KOJINAME", CodeKind::Number, FillKojiList};  // 工事
inline constexpr MasterTable Gyos{"GYOS_MST", "GYOSCD", "GYOSNM", "GYOSNAME", CodeKind::Number, FillGyosList};  // 業者
inline constexpr MasterTable Skub{"SKUB_MST", "SITAKB",         "SITANM",
                                  "SITANM",   CodeKind::Number, FillSkubList};  // 支払方法
inline constexpr MasterTable Sika{"SIKA_MST", "SIKAKUCD",       "SIKAKUNM",
                                  "SIKAKUNM", CodeKind::Number, FillSikaList};  // 技術資格
inline constexpr MasterTable Kkub{"KKUB_MST", "KEIKB", "KEINM", "KEINM", CodeKind::Number, FillKkubList};  // 経審区分
inline constexpr MasterTable Ukkb{"UKKB_MST", "UKEKB", "UKENM", "UKENM", CodeKind::Number, FillUkkbList};  // 請負区分
inline constexpr MasterTable Kkya{"KKYA_MST", "KKYACD", "KKYANM", "KKYANM", CodeKind::Text, FillKkyaList};  // 顧客
inline constexpr MasterTable Syai{"SYAI_MST", "SYAICD", "SYAINM", "SYAINM", CodeKind::Text, FillSyaiList};  // 社員
}  // namespace master

// True when the master holds the code: asked on the caller's open database.
// The entry frame and the project lists run a store's check inside the
// transaction of its save, so the check and the writes read one snapshot:
// a code another computer deletes meanwhile is refused, or its delete waits
// for the save.
// One statement text per master, kept prepared by the connection: a check
// of every line asks it once per line at a lookup's cost. A database error
// raises db::Error.
bool OnFile(db::Database& database, const MasterTable& master, const QVariant& code);

}  // namespace shell
