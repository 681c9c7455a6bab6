// The lists the code picker offers: one filler per master, four fixed code
// lists and the vendor, employee and customer searches. Each returns its rows
// in the order the picker shows them; none touches a window.
#pragma once

#include <QList>
#include <QString>

namespace shell {

struct CodeListRow {
    QString code;  // as the caller's box or cell receives it
    QString name;  // trimmed
};
using CodeList = QList<CodeListRow>;

// The picker shows at most this many rows; the fillers stop reading there.
inline constexpr int PickerMaxRows = 7000;

// Project codes as every screen shows them: "######0.00" (1234 -> "1234.00").
QString ProjectCodeText(double code);

// Master lists. Database errors reach the caller as db exceptions.
CodeList FillBumeList();          // BUME_MST by BUCD; titles 工種検索, 建築工種検索, 部門検索
CodeList FillBumeListUnsorted();  // BUME_MST in the table's own order; 建設工事の種類検索
CodeList FillGyosList();          // GYOS_MST by GYOSCD, full name; 業者検索
CodeList FillMituList();          // MITU_MST by MITUCD; 見積科目検索
CodeList FillZaimList();          // ZAIM_MST by ZAIMCD; 財務科目検索
CodeList FillSkubList();          // SKUB_MST by SITAKB; 支払方法検索
CodeList FillSikaList();          // SIKA_MST by SIKAKUCD; 技術資格検索
CodeList FillKkyaList();          // KKYA_MST by KKYACD; 顧客検索, 顧客名検索
CodeList FillSyaiList();          // SYAI_MST by SYAICD; 担当者検索 and the like
// Projects of one fiscal year (every year when year < 1), newest code first; 工事検索.
CodeList FillKojiListByYear(int year);
// Every project, newest code first; 工事検索.
CodeList FillKojiList();
// Every project by completion group, then code, both descending; 工事検索.
CodeList FillKojiListByCompletion();
CodeList FillKkubList();   // KKUB_MST by KEIKB; 経審区分検索, 契約区分検索
CodeList FillUkkbList();   // UKKB_MST by UKEKB; 請負区分検索, 下請区分検索
CodeList FillBasyoList();  // BASY_MST by BASYOCD; 場所検索, 工事場所検索
CodeList FillDaiList();    // ZDAI_MST by DAICD; 財務大科目検索
CodeList FillKbunList();   // KBUN_MST by BUNCD; 顧客分類検索
CodeList FillKazeiList();  // KAZE_MST by KAZEICD; 課税区分検索

// Fixed code lists; they match the code texts of lookups.h row for row.
CodeList FillPayslipChoice();      // 0 支払明細書を出力する, 1 支払明細書を出力しない
CodeList FillPayMethodChoice();    // 1 現金, 2 振込, 3 手形
CodeList FillAccountTypeChoice();  // 1 普通, 2 当座
CodeList FillBudgetClassChoice();  // 1 注文内, 9 予算外

// Searches: every row that meets at least one given criterion (code equal,
// kana or name containing the text anywhere), every row when none is given,
// in code order. A vendor code of 0 and texts empty once trimmed count as not
// given. The typed wildcards "*" and "?" keep their meaning (wildcards.h);
// "%", "_" and quotes find themselves.
CodeList SearchGyos(int code, const QString& kana, const QString& name);
CodeList SearchSyai(const QString& code, const QString& kana, const QString& name);
CodeList SearchKkya(const QString& code, const QString& kana, const QString& name);

}  // namespace shell
