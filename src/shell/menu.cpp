/*
 * Holds the main menu as one flat table and keeps the registry that turns a screen code into a
 * window. The table names its screens only by code, and factories are entered under the same codes
 * at run time, so the menu needs no knowledge of the screen classes. A code from a table row can
 * be tested with isScreenRegistered and opened with createScreen, which finds a factory only after
 * registerScreen has run for it. Rows for master lists and add-ins carry a number instead, which
 * the caption and file name functions turn into text.
 */
#include "shell/menu.h"

#include <QHash>

namespace shell {

namespace {

using enum MenuAction;

// Captions exactly as the menu shows them; runs of blanks belong to them.
const MenuEntry kMenu[] = {
    {0, "mnuSystem", u"ｼｽﾃﾑ設定(&S)", Submenu, nullptr, 0},
    {1, "mnuSystem_Item(0)", u"基本設定     (&C)", Screen, "KJM0110", 0},
    {1, "mnuSystem_Item(1)", u"ﾌﾟﾘﾝﾀｰ設定  (&P)", PrinterSetup, nullptr, 0},
    {1, "mnuSystem_Item(2)", u"財務ﾃﾞｰﾀ作成  (&Z)", Submenu, nullptr, 0},
    {2, "mnuZuiji_item_s1", u"集計形式", Submenu, nullptr, 0},
    {3, "mnuZuiji_Item_Zaim_s1(0)", u"データ処理   (&1)", Screen, "KJD0001", 0},
    {3, "mnuZuiji_Item_Zaim_s1(1)", u"データ表示   (&2)", Screen, "KJD0009", 0},
    {2, "mnuZuiji_item_s2", u"明細形式", Submenu, nullptr, 0},
    {3, "mnuZuiji_Item_Zaim_s2(0)", u"データ処理   (&1)", Screen, "KJD0002", 0},
    {3, "mnuZuiji_Item_Zaim_s2(1)", u"データ表示   (&2)", Screen, "KJD0008", 0},
    {2, "mnuZuiji_item_s3", u"伝票形式", Submenu, nullptr, 0},
    {3, "mnuZuiji_Item_Zaim_s3(0)", u"データ処理   (&1)", Screen, "KJD0003", 0},
    {3, "mnuZuiji_Item_Zaim_s3(1)", u"データ表示   (&2)", Screen, "KJD0007", 0},
    {2, "mnuZuiji_item_s4", u"税務署調査用データ処理", Screen, "KJD0004", 0},
    {2, "mnuZuiji_item_s5", u"財務ソフト用データ作成", Screen, "KJD0006", 0},
    {1, "mnuSystem_Item(3)", u"バージョン    (&V)", Version, nullptr, 0},
    {1, "mnuSystem_Item(4)", u"-", Separator, nullptr, 0},
    {1, "mnuSystem_Item(5)", u"ｼｽﾃﾑの終了 (&X)", Exit, nullptr, 0},
    {0, "mnuDInput", u"日次入力(&D)", Submenu, nullptr, 0},
    {1, "mnuDInput_Item(0)", u"工事名・完成月等入力(&1)", Submenu, nullptr, 0},
    {2, "mnuDInput_Item_Koji(0)", u"個別入力処理     (&1)", Screen, "KJM0012", 0},
    {2, "mnuDInput_Item_Koji(1)", u"一覧入力処理     (&2)", Screen, "KJM0010", 0},
    {2, "mnuDInput_Item_Koji(2)", u"出力処理           (&3)", Screen, "KJM0011", 0},
    {1, "mnuDInput_Item(1)", u"-", Separator, nullptr, 0},
    {1, "mnuDInput_Item(2)", u"請求伝票【通常入力】 (&2)", Submenu, nullptr, 0},
    {2, "mnuDInput_Item_Tuujyo(0)", u"業者毎入力    (&1)", Screen, "KJI0001", 0},
    {2, "mnuDInput_Item_Tuujyo(1)", u"工事毎入力    (&2)", Screen, "KJI0002", 0},
    {1, "mnuDInput_Item(3)", u"請求伝票【詳細入力】 (&3)", Submenu, nullptr, 0},
    {2, "mnuDInput_Item_Syousai(0)", u"業者毎入力    (&1)", Screen, "KJI0010", 0},
    {2, "mnuDInput_Item_Syousai(1)", u"工事毎入力    (&2)", Screen, "KJI0011", 0},
    {1, "mnuDInput_Item(4)", u"入金伝票入力          (&4)", Submenu, nullptr, 0},
    {2, "mnuDInput_Item_Nyukin(0)", u"工事別入力        (&1)", Screen, "KJI0080", 0},
    {2, "mnuDInput_Item_Nyukin(1)", u"処理日別入力     (&2)", Screen, "KJI0070", 0},
    {2, "mnuDInput_Item_Nyukin(2)", u"入金明細表出力  (&3)", Screen, "KJP0240", 0},
    {1, "mnuDInput_Item(5)", u"支払内訳入力          (&5)", Screen, "KJI0020", 0},
    {0, "mnuMInput", u"月次入力(&C)", Submenu, nullptr, 0},
    {1, "mnuMInput_Item(0)", u"工事別種目予算入力  (&1)", Screen, "KJI0030", 0},
    {1, "mnuMInput_Item(1)", u"月別種目予算入力     (&2)", Screen, "KJI0040", 0},
    {1, "mnuMInput_Item(2)", u"見積書・実行予算入力 (&3)", Submenu, nullptr, 0},
    {2, "mnuMInput_Item_Mitu(0)", u"見積書・実行予算 入力  (&1)", Screen, "KJI0050", 0},
    {2, "mnuMInput_Item_Mitu(1)", u"見積書・実行予算 出力  (&2)", Screen, "KJP0100", 0},
    {1, "mnuMInput_Item(3)", u"注文書「予算」入力     (&4)", Submenu, nullptr, 0},
    {2, "mnuMInput_Item_Cyumon(0)", u"注文書「予算」入力     (&1)", Screen, "KJI0060", 0},
    {2, "mnuMInput_Item_Cyumon(1)", u"工事注文見積明細     (&2)", Screen, "KJP0110", 0},
    {0, "mnuMonth", u"月次帳票出力(&V)", Submenu, nullptr, 0},
    {1, "mnuMon_Item(0)", u"業者別支払一覧表    (&1)", Screen, "KJP0010", 0},
    {1, "mnuMon_Item(1)", u"工事別支払内訳明細 (&2)", Screen, "KJP0020", 0},
    {1, "mnuMon_Item(2)", u"支払内訳集計表       (&3)", Screen, "KJP0030", 0},
    {1, "mnuMon_Item(3)", u"支払明細書             (&4)", Submenu, nullptr, 0},
    {2, "mnuMon_Item_Payout(0)", u"支払明細書        (&1)", Screen, "KJP0040", 0},
    {2, "mnuMon_Item_Payout(1)", u"安全会費領収書  (&2)", Screen, "KJP0045", 0},
    {1, "mnuMon_Item(4)", u"-", Separator, nullptr, 0},
    {1, "mnuMon_Item(5)", u"支払調書「表紙」   (&5)", Screen, "KJP0050", 0},
    {1, "mnuMon_Item(6)", u"支払実績算定表   (&6)", Screen, "KJP0080", 0},
    {1, "mnuMon_Item(7)", u"工事別業者支払実績算定表(&7)", Screen, "KJP0082", 0},
    {1, "mnuMon_Item(8)", u"支払調書「明細」   (&8)", Screen, "KJP0060", 0},
    {1, "mnuMon_Item(9)", u"-", Separator, nullptr, 0},
    {1, "mnuMon_Item(10)", u"注文額実行明細   (&9)", Screen, "KJP0070", 0},
    {1, "mnuMon_Item(11)", u"支払手形集計      (&A)", Screen, "KJP0290", 0},
    {1, "mnuMon_Item(12)", u"実行予算先行管理表(&B)", Screen, "KJP0081", 0},
    {1, "mnuMon_Item(13)", u"払日別支払計画表   (&C)", Screen, "KJP0011", 0},
    {0, "mnuRuikei", u"累計帳票出力(&T)", Submenu, nullptr, 0},
    {1, "mnuRui_Item(0)", u"工事台帳                    (&1)", Screen, "KJP0170", 0},
    {1, "mnuRui_Item(1)", u"顧客別工事台帳           (&2)", Screen, "KJP0250", 0},
    {1, "mnuRui_Item(2)", u"-", Separator, nullptr, 0},
    {1, "mnuRui_Item(3)", u"月別「工事別台帳」        (&3)", Screen, "KJP0150", 0},
    {1, "mnuRui_Item(4)", u"月別「業者別台帳」        (&4)", Screen, "KJP0140", 0},
    {1, "mnuRui_Item(5)", u"業工別支払集計表        (&5)", Screen, "KJP0180", 0},
    {1, "mnuRui_Item(6)", u"累計業者別工事別台帳  (&6)", Screen, "KJP0160", 0},
    {1, "mnuRui_Item(7)", u"-", Separator, nullptr, 0},
    {1, "mnuRui_Item(8)", u"月別「入金明細」           (&7)", Screen, "KJP0130", 0},
    {1, "mnuRui_Item(10)", u"完成工事資料              (&8)", Submenu, nullptr, 0},
    {2, "mnuRui_Item_Kansei(0)", u"完成工事入金明細表   (&1)", Screen, "KJP0120", 0},
    {2, "mnuRui_Item_Kansei(1)", u"完成工事支払集計      (&2)", Screen, "KJP0200", 0},
    {2, "mnuRui_Item_Kansei(2)", u"財務大科目集計         (&3)", Screen, "KJP0260", 0},
    {1, "mnuRui_Item(11)", u"仕入帳                       (&9)", Screen, "KJP0300", 0},
    {1, "mnuRui_Item(12)", u"工事別支払明細台帳     (&A)", Screen, "KJP0310", 0},
    {0, "mnuShiryo", u"資料帳票出力(&W)", Submenu, nullptr, 0},
    {1, "mnuShiryo_Item(0)", u"完成工事実績算定表        (&1)", Screen, "KJP0210", 0},
    {1, "mnuShiryo_Item(1)", u"工事別支払財務科目明細  (&2)", Screen, "KJP0190", 0},
    {1, "mnuShiryo_Item(2)", u"工事別支払見積科目明細  (&3)", Screen, "KJP0090", 0},
    {1, "mnuShiryo_Item(3)", u"指定業者支払集計           (&4)", Screen, "KJP0280", 0},
    {0, "mnuKeisin", u"経審資料作成  (&K)", Submenu, nullptr, 0},
    {1, "mnuKeisin_Item(0)", u"経審データ作成     (&1)", Screen, "KSW0010", 0},
    {1, "mnuKeisin_Item(1)", u"工事経歴書編集    (&2)", Screen, "KSI0010", 0},
    {1, "mnuKeisin_Item(2)", u"工事経歴書出力    (&3)", Screen, "KSP0030", 0},
    {1, "mnuKeisin_Item(3)", u"証明願ﾚｲｱｳﾄ編集 (&4)", Screen, "KSI0020", 0},
    {1, "mnuKeisin_Item(4)", u"工事証明書出力    (&5)", Screen, "KSP0010", 0},
    {1, "mnuKeisin_Item(5)", u"工事証明願出力    (&6)", Screen, "KSP0020", 0},
    {1, "mnuKeisin_Item(6)", u"工事証明発送一覧表 (&7)", Screen, "KSP0040", 0},
    {1, "mnuKeisin_Item(7)", u"DMｼｰﾙ出力         (&8)", Screen, "KSP0050", 0},
    {0, "mnuMast", u"ﾏｽﾀ処理(&M)", Submenu, nullptr, 0},
    {1, "mnuMast_Item(0)", u"業者ﾏｽﾀ        (&1)", Submenu, nullptr, 0},
    {2, "mnuMast_Item_Gyos(0)", u"入力処理  (&1)", Screen, "KJM0020", 0},
    {2, "mnuMast_Item_Gyos(1)", u"出力処理  (&2)", MasterList, "KJM9999", 1},
    {1, "mnuMast_Item(1)", u"社員ﾏｽﾀ        (&2)", Submenu, nullptr, 0},
    {2, "mnuMast_Item_Syai(0)", u"入力処理  (&1)", Screen, "KJM0030", 0},
    {2, "mnuMast_Item_Syai(1)", u"出力処理  (&2)", MasterList, "KJM9999", 2},
    {1, "mnuMast_Item(2)", u"顧客ﾏｽﾀ        (&3)", Submenu, nullptr, 0},
    {2, "mnuMast_Item_Kkya(0)", u"入力処理  (&1)", Screen, "KJM0040", 0},
    {2, "mnuMast_Item_Kkya(1)", u"出力処理  (&2)", MasterList, "KJM9999", 3},
    {2, "mnuMast_Item_Kkya(2)", u"ＤＭ出力   (&3)", Screen, "KSP0060", 0},
    {1, "mnuMast_Item(3)", u"工種ﾏｽﾀ        (&4)", Submenu, nullptr, 0},
    {2, "mnuMast_Item_Bu(0)", u"入力処理  (&1)", Screen, "KJM0050", 0},
    {2, "mnuMast_Item_Bu(1)", u"出力処理  (&2)", MasterList, "KJM9999", 4},
    {1, "mnuMast_Item(4)", u"財務大科目ﾏｽﾀ(&5)", Submenu, nullptr, 0},
    {2, "mnuMast_Item_Dzaim(0)", u"入力処理  (&1)", Screen, "KJM0140", 0},
    {2, "mnuMast_Item_Dzaim(1)", u"出力処理  (&2)", MasterList, "KJM9999", 11},
    {1, "mnuMast_Item(5)", u"財務科目ﾏｽﾀ  (&6)", Submenu, nullptr, 0},
    {2, "mnuMast_Item_Zaim(0)", u"入力処理  (&1)", Screen, "KJM0060", 0},
    {2, "mnuMast_Item_Zaim(1)", u"出力処理  (&2)", MasterList, "KJM9999", 5},
    {1, "mnuMast_Item(6)", u"見積科目ﾏｽﾀ  (&7)", Submenu, nullptr, 0},
    {2, "mnuMast_Item_Mitu(0)", u"入力処理  (&1)", Screen, "KJM0070", 0},
    {2, "mnuMast_Item_Mitu(1)", u"出力処理  (&2)", MasterList, "KJM9999", 6},
    {1, "mnuMast_Item(7)", u"工事場所ﾏｽﾀ  (&8)", Submenu, nullptr, 0},
    {2, "mnuMast_Item_Basyo(0)", u"入力処理  (&1)", Screen, "KSM0010", 0},
    {2, "mnuMast_Item_Basyo(1)", u"出力処理  (&2)", MasterList, "KJM9999", 8},
    {1, "mnuMast_Item(8)", u"技術資格ﾏｽﾀ  (&9)", Submenu, nullptr, 0},
    {2, "mnuMast_Item_Sikaku(0)", u"入力処理  (&1)", Screen, "KSM0020", 0},
    {2, "mnuMast_Item_Sikaku(1)", u"出力処理  (&2)", MasterList, "KJM9999", 9},
    {1, "mnuMast_Item(9)", u"顧客分類ﾏｽﾀ  (&A)", Submenu, nullptr, 0},
    {2, "mnuMast_Item_kbunrui(0)", u"入力処理  (&1)", Screen, "KJM0130", 0},
    {2, "mnuMast_Item_kbunrui(1)", u"出力処理  (&2)", MasterList, "KJM9999", 10},
    {0, "mnuZuiji", u"その他処理(&O)", Submenu, nullptr, 0},
    {1, "mnuZuiji_item(0)", u"旧ﾃﾞｰﾀ削除     (&1)", Screen, "KJD0010", 0},
    {1, "mnuZuiji_item(1)", u"-", Separator, nullptr, 0},
    {1, "mnuZuiji_item(2)", u"ﾃﾞｰﾀ最適化     (&2)", Optimize, nullptr, 0},
    {1, "mnuZuiji_item(3)", u"ﾊﾞｯｸｱｯﾌﾟ･ﾘｽﾄｱ(&3)", Screen, "KJD0040", 0},
    {1, "mnuZuiji_item(4)", u"ﾃﾞｰﾀﾊﾟｽ変更   (&6)", Screen, "KJD0050", 0},
    {0, "mnuAddin_m", u"アドイン(&A)", Submenu, nullptr, 0},
    {1, "mnuAddin(0)", u"拡張１", Addin, nullptr, 1},
    {1, "mnuAddin(1)", u"拡張２", Addin, nullptr, 2},
    {1, "mnuAddin(2)", u"拡張３", Addin, nullptr, 3},
    {1, "mnuAddin(3)", u"拡張４", Addin, nullptr, 4},
    {1, "mnuAddin(4)", u"拡張５", Addin, nullptr, 5},
};

// Returned by reference because the functions below change the one shared hash; a returned copy
// would lose every registration. Keys are compared exactly, case included. Nothing here locks, so
// calls that change the registry must not overlap with other calls from another thread.
QHash<QString, ScreenFactory>& registry()
{
    // Built on the first call, not at program load, so a registration made from another source
    // file's static initialiser finds a ready hash whatever order the files are initialised in.
    static QHash<QString, ScreenFactory> screens;
    return screens;
}

}  // namespace

// The span views static data, so it stays valid for the whole run. Row order is the menu's
// structure: a row belongs to the nearest earlier row whose depth, the first field, is one less.
// "mnuZuiji_Item_Zaim_s1(0)" at depth 3 thus sits under "mnuZuiji_item_s1" at 2,
// "mnuSystem_Item(2)" at 1 and "mnuSystem" at 0. Moving a row can change its parent. Take
// positions from the order and not from the index in a control name, as "mnuRui_Item(8)" is
// followed by "mnuRui_Item(10)".
std::span<const MenuEntry> menuTable() { return kMenu; }

// Takes the last field of a MasterList row. Those rows share the screen code KJM9999, so this
// number alone tells them apart: "mnuMast_Item_Dzaim(1)" carries 11 and gets the caption of the
// 財務大科目 list.
QString masterListCaption(int listCode)
{
    // The codes must match the numbers in the MasterList rows of kMenu, so a new list needs an
    // entry in both places. They are not consecutive, 7 being unused, which is why the code is
    // searched for and not used as an array index.
    static constexpr std::pair<int, const char16_t*> kCaptions[] = {
        {1, u"業者ﾏｽﾀ出力 【 B4用紙 】"},      {2, u"社員ﾏｽﾀ出力 【 A4用紙 】"},
        {3, u"顧客ﾏｽﾀ出力 【 B4用紙 】"},      {4, u"工種ﾏｽﾀ出力 【 A4用紙 】"},
        {5, u"財務科目ﾏｽﾀ出力 【 A4用紙 】"},  {6, u"見積科目ﾏｽﾀ出力 【 A4用紙 】"},
        {8, u"工事場所ﾏｽﾀ出力 【 A4用紙 】"},  {9, u"技術資格ﾏｽﾀ出力 【 A4用紙 】"},
        {10, u"顧客分類ﾏｽﾀ出力 【 A4用紙 】"}, {11, u"財務大科目ﾏｽﾀ出力 【 A4用紙 】"},
    };
    for (const auto& [code, caption] : kCaptions)
        if (code == listCode)
            return QString::fromUtf16(caption);
    // A code without an entry, such as 7 or 0, gives a null string and no error, so the caller has
    // to check for it.
    return {};
}

// Takes the last field of an Addin row, which counts from 1, while the control's index counts from
// 0: "mnuAddin(0)" carries 1 and gives "TAKADD1.xls". The result is a bare file name without a
// folder, and n is not checked against the five menu rows.
QString addinFileName(int n) { return QStringLiteral("TAKADD%1.xls").arg(n); }

// Differs from addinFileName only in the case of its first letter, but is a different thing: one
// string shared by the whole program, which callers read and assign through the reference.
QString& AddinFileName()
{
    // Null until something is assigned, then keeps the last value for the rest of the run; nothing
    // here resets it.
    static QString name;
    return name;
}

// A second registration under the same code replaces the first. The menu is not told, so items
// enabled by registration need their state updated afterwards.
void registerScreen(const QString& code, ScreenFactory factory) { registry().insert(code, std::move(factory)); }

// An unknown code is ignored. Only the factory goes; windows it has already made are not touched.
void unregisterScreen(const QString& code) { registry().remove(code); }

// Looks at the key alone, so a code registered with an empty factory counts as registered although
// createScreen gives nullptr for it.
bool isScreenRegistered(const QString& code) { return registry().contains(code); }

// Runs the factory on every call and keeps no record of the result, so finding a window that is
// already open is the caller's task, as is handling nullptr.
QWidget* createScreen(const QString& code)
{
    // constFind leaves the hash unchanged on a miss. Indexing with [] would insert an empty
    // factory, and isScreenRegistered would then answer true for a code nobody registered.
    const auto it = registry().constFind(code);
    // The end test must come first, since the end iterator may not be dereferenced; the second
    // test stops a call through an empty factory.
    if (it == registry().constEnd() || !*it)
        return nullptr;
    // Called in place inside the hash, not from a copy, so a factory must not register or
    // unregister screens while it runs.
    return (*it)();
}

}  // namespace shell
