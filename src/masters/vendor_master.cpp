// The vendor master's boxes, lookups and lists.
#include "masters/vendor_master.h"

#include "masters/search/search_dialogs.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/inputbox.h"
#include "shell/lookups.h"
#include "shell/menu.h"
#include "shell/pickerlists.h"

#include <QLabel>

#include <vector>

namespace masters {

using widgets::ImeMode::Hiragana;
using widgets::ImeMode::KatakanaHalf;
using widgets::ImeMode::Off;

namespace {

// The screen's controls in the order they are made: the code in its frame,
// the names and the address, the codes with their names, the pay day, and
// on the right the bank account.
std::vector<widgets::ControlSpec> controlTable(KJM0020& s)
{
    // A static member function, so the pointer is called below without an object.
    constexpr auto nameLabel = &RecordMaster::nameLabel;
    // Each row carries the address of a member pointer, through which the control made for it is
    // stored in the screen. C++20 wants the designators in the order ControlSpec declares its
    // fields. The twips are left, top, width and height. A name label begins where its code box
    // ends: cnbMituCD at 1155 with width 2295 reaches 3450, the left of lblMituCDN. cnbKouzaNO is
    // an ImText in spite of its prefix, so it has no range and an account number keeps its leading
    // zeros.
    return {
        {.member = &s.cfrGyosCD,
         .objectName = "cfrGyosCD",
         .caption = QStringLiteral("  業者№."),
         .twips = {1080, 525, 2715, 615}},
        {.member = &s.cnbGyosCD,
         .objectName = "cnbGyosCD",
         .format = QStringLiteral("####"),
         .twips = {2700, 675, 960, 345},
         .min = -9999,
         .max = 9999,
         .name = QStringLiteral("業者№")},
        {.member = &s.Label1, .objectName = "Label1", .format = QStringLiteral("数字４桁"), .twips = {3960, 720}},
        {.member = &s.txtGyosName,
         .objectName = "txtGyosName",
         .caption = QStringLiteral("業  者  名"),
         .twips = {1155, 1500, 6420, 345},
         .ime = Hiragana},
        {.member = &s.txtGyosKana,
         .objectName = "txtGyosKana",
         .caption = QStringLiteral("業者名カナ"),
         .twips = {1155, 1860, 2865, 345},
         .ime = KatakanaHalf},
        {.member = &s.txtGyosNM,
         .objectName = "txtGyosNM",
         .caption = QStringLiteral("業者名(略)"),
         .twips = {1155, 2220, 3540, 345},
         .ime = Hiragana},
        {.member = &s.txtPost,
         .objectName = "txtPost",
         .caption = QStringLiteral("〒"),
         .twips = {1155, 2940, 2715, 345}},
        {.member = &s.txtAddress,
         .objectName = "txtAddress",
         .caption = QStringLiteral("住    所"),
         .twips = {1155, 3300, 6420, 345},
         .ime = Hiragana},
        {.member = &s.txtAddress2,
         .objectName = "txtAddress2",
         .twips = {1155, 3660, 4380, 345},
         .ime = Hiragana,
         .name = QStringLiteral("住所2")},
        {.member = &s.txtTel,
         .objectName = "txtTel",
         .caption = QStringLiteral("電話番号"),
         .twips = {1155, 4020, 3510, 345}},
        {.member = &s.txtFax,
         .objectName = "txtFax",
         .caption = QStringLiteral("ＦＡＸ"),
         .twips = {1155, 4360, 3510, 345}},
        {.member = &s.cnbMituCD,
         .objectName = "cnbMituCD",
         .format = QStringLiteral("###0"),
         .caption = QStringLiteral("見積科目"),
         .twips = {1155, 4980, 2295, 345},
         .min = -9999,
         .max = 9999},
        nameLabel(&s.lblMituCDN, "lblMituCDN", {3450, 4980, 2700, 345}),
        {.member = &s.cnbZaimCD,
         .objectName = "cnbZaimCD",
         .format = QStringLiteral("#0"),
         .caption = QStringLiteral("財務科目"),
         .twips = {1155, 5340, 2295, 345},
         .min = -99,
         .max = 99},
        nameLabel(&s.lblZaimCDN, "lblZaimCDN", {3450, 5340, 2700, 345}),
        {.member = &s.cnbSitaKB,
         .objectName = "cnbSitaKB",
         .format = QStringLiteral("0"),
         .caption = QStringLiteral("支払方法"),
         .twips = {1155, 5700, 2295, 345},
         .min = -9,
         .max = 9},
        nameLabel(&s.lblSitaKBN, "lblSitaKBN", {3450, 5700, 2700, 345}),
        {.member = &s.cnbSihaKB,
         .objectName = "cnbSihaKB",
         .format = QStringLiteral("0"),
         .caption = QStringLiteral("支払明細区分"),
         .twips = {1155, 6060, 2295, 345},
         .min = -9,
         .max = 9},
        nameLabel(&s.lblSihaKBN, "lblSihaKBN", {3450, 6060, 2700, 345}),
        {.member = &s.cnbHARAIBI,
         .objectName = "cnbHARAIBI",
         .format = QStringLiteral("#0"),
         .caption = QStringLiteral("支払日"),
         .twips = {1140, 6420, 2295, 345},
         .max = 99},
        {.member = &s.txtBankNM,
         .objectName = "txtBankNM",
         .caption = QStringLiteral("銀  行  名"),
         .twips = {6255, 4980, 4170, 345},
         .ime = Hiragana},
        {.member = &s.txtSitenNM,
         .objectName = "txtSitenNM",
         .caption = QStringLiteral("支  店  名"),
         .twips = {6285, 5340, 4140, 345},
         .ime = Hiragana},
        {.member = &s.cnbKamoku,
         .objectName = "cnbKamoku",
         .format = QStringLiteral("0"),
         .caption = QStringLiteral("科      目"),
         .twips = {6255, 5700, 2685, 345},
         .min = -9,
         .max = 9},
        nameLabel(&s.lblKamokuN, "lblKamokuN", {8955, 5700, 1455, 345}),
        {.member = &s.cnbKouzaNO,
         .objectName = "cnbKouzaNO",
         .caption = QStringLiteral("口 座 番 号"),
         .twips = {6255, 6060, 4140, 345},
         .ime = Off},
        {.member = &s.txtKouzaNM,
         .objectName = "txtKouzaNM",
         .caption = QStringLiteral("口 座 名 義"),
         .twips = {6255, 6420, 4170, 345},
         .ime = KatakanaHalf},
        {.member = &s.cnbUkeNO,
         .objectName = "cnbUkeNO",
         .format = QStringLiteral("###"),
         .caption = QStringLiteral("備       考"),
         .twips = {6255, 6765, 2700, 345},
         .min = -999,
         .max = 999},
    };
}

}  // namespace

// The order matters: the controls are made first, then the key, columns, checks and pickers are
// bound to them, and finishLoad() ends the set-up.
KJM0020::KJM0020(QWidget* parent) : RecordMaster(parent)
{
    setObjectName(QStringLiteral("KJM0020"));
    setWindowTitle(QStringLiteral("業者ﾏｽﾀ保守"));
    // The member pointers hold no valid address before this call, and nearly everything below
    // passes them on.
    addControls();
    // One left edge for each of the twelve function keys, in three groups of four: within a group
    // the step is 945 or 960 twips, between groups more, as from 2925 to 4020.
    functionKeyBar()->setButtonLefts({75, 1020, 1980, 2925, 4020, 4980, 5925, 6870, 8025, 8970, 9930, 10875});
    // The rule runs across the full width of 12000 twips and lies 90 above the key bar at 7275.
    Line1 = widgets::AddRule(this, 0, 7185, 12000);
    placeFunctionKeyBar(7275);

    // GYOSCD is the key and has its own box, which is why it is missing from the columns below.
    setRecordKey(QStringLiteral("GYOS_MST"), QStringLiteral("GYOSCD"), cnbGyosCD, QStringLiteral("MSG0060"));
    // Reads the caption that the control table gave the frame, so the controls must exist by now.
    setRecordName(cfrGyosCD->caption());
    // Ties each table column to the box that shows it. Some pairs are easy to mix up: GYOSNAME is
    // the full name in txtGyosName and GYOSNM the short one in txtGyosNM, while HOUHOU belongs to
    // cnbSitaKB. A new box needs an entry here as well as in the control table and the input list.
    setColumns({{"GYOSKANA", txtGyosKana},
                {"GYOSNM", txtGyosNM},
                {"GYOSNAME", txtGyosName},
                {"MITUCD", cnbMituCD},
                {"ZAIMCD", cnbZaimCD},
                {"HOUHOU", cnbSitaKB},
                {"SIHAKB", cnbSihaKB},
                {"POST", txtPost},
                {"ADDRESS", txtAddress},
                {"ADDR2", txtAddress2},
                {"TEL", txtTel},
                {"FAX", txtFax},
                {"BANKNM", txtBankNM},
                {"SITENNM", txtSitenNM},
                {"KAMOKU", cnbKamoku},
                {"KOUZANO", cnbKouzaNO},
                {"KOUZANM", txtKouzaNM},
                {"UKENO", cnbUkeNO},
                {"HARAIBI", cnbHARAIBI}});
    // These labels are no columns: their texts are derived from the codes beside them, by the
    // Enter checks and by recordLoaded().
    setNameLabels({lblMituCDN, lblZaimCDN, lblSitaKBN, lblSihaKBN, lblKamokuN});
    // The key and the nineteen column boxes, in the order of the screen: down the left side to the
    // pay day, then down the bank data on the right. This differs from the column order above.
    setRecordInputs({cnbGyosCD, txtGyosName, txtGyosKana, txtGyosNM,  txtPost,    txtAddress, txtAddress2,
                     txtTel,    txtFax,      cnbMituCD,   cnbZaimCD,  cnbSitaKB,  cnbSihaKB,  cnbHARAIBI,
                     txtBankNM, txtSitenNM,  cnbKamoku,   cnbKouzaNO, txtKouzaNM, cnbUkeNO});
    // In these four boxes the Left key works as an additional Up key.
    for (QWidget* box : {static_cast<QWidget*>(cnbGyosCD), static_cast<QWidget*>(cnbHARAIBI),
                         static_cast<QWidget*>(cnbKamoku), static_cast<QWidget*>(cnbUkeNO)})
        addUpKey(box, widgets::Key::Left);

    // Offers the full name to the short name box. The check returns true whatever the name, so it
    // refuses nothing.
    setEnterCheck(txtGyosName, [this] {
        copyName(txtGyosName->text(), txtGyosNM);
        return true;
    });
    // The postal code is trimmed before the lookup, and the result goes into the first address
    // line only. A code that is not found is not refused here.
    setEnterCheck(txtPost, [this] {
        fillAddress(txtPost->text().trimmed(), txtAddress);
        return true;
    });
    // A 見積科目 not on file passes quietly; 財務科目 and 支払方法 are named.
    setEnterCheck(cnbMituCD,
                  [this] { return checkCode(lblMituCDN, shell::master::Mitu, int(cnbMituCD->value()), std::nullopt); });
    // The cast to int loses nothing, as the box takes only -99 to 99 and its format has no
    // decimals.
    setEnterCheck(cnbZaimCD, [this] {
        return checkCode(lblZaimCDN, shell::master::Zaim, int(cnbZaimCD->value()), QStringLiteral("財務科目"));
    });
    setEnterCheck(cnbSitaKB, [this] {
        return checkCode(lblSitaKBN, shell::master::Skub, int(cnbSitaKB->value()), QStringLiteral("支払方法"));
    });
    // The text comes from a function of the number and not through checkCode(), so this check
    // accepts every value the box allows. 科目 below works the same way.
    setEnterCheck(cnbSihaKB, [this] {
        lblSihaKBN->setText(shell::PayslipChoiceText(int(cnbSihaKB->value())));
        return true;
    });
    setEnterCheck(cnbKamoku, [this] {
        lblKamokuN->setText(shell::AccountTypeText(int(cnbKamoku->value())));
        return true;
    });

    // The dialog opens without waiting for an answer: the pick arrives later through the target,
    // which the dialog takes over. The returned pointer is dropped because the dialog deletes
    // itself on closing.
    setSearch(cnbGyosCD, [this] { KJM0025::open(keyPickerTarget(txtGyosName)); });
    // Each row joins a code box, its name label, the function that fills the list and the title of
    // the picker. The five pairs are those of the name labels above; a new code with a name needs
    // an entry in both, an Enter check and a line in recordLoaded().
    setPickers({{cnbMituCD, lblMituCDN, shell::FillMituList, QStringLiteral("見積科目検索")},
                {cnbZaimCD, lblZaimCDN, shell::FillZaimList, QStringLiteral("財務科目検索")},
                {cnbSitaKB, lblSitaKBN, shell::FillSkubList, QStringLiteral("支払方法検索")},
                {cnbSihaKB, lblSihaKBN, shell::FillPayslipChoice, QStringLiteral("支払区分区分検索")},
                {cnbKamoku, lblKamokuN, shell::FillAccountTypeChoice, QStringLiteral("銀行科目検索")}});

    // Comes last, when all controls and bindings are in place; the width equals that of the rule.
    finishLoad(12000, 8600);
}

void KJM0020::addControls()
{
    // The table takes the addresses of this object's member pointers, so it is harmless that they
    // are still unset when it is built.
    widgets::AddControls(this, controlTable(*this));
    // The number box lies inside the frame's area (2700 to 3660 within 1080 to 3795) but is its
    // sibling, not its child. Without the stacking order the frame could hide it.
    cfrGyosCD->lower();
    cnbGyosCD->raise();
}

// Loading fills the column boxes only, so the five name labels are worked out again from the
// codes. The first three names are looked up by code, the last two are texts derived from the
// number. Nothing is checked or refused here, unlike on Enter.
void KJM0020::recordLoaded()
{
    lblMituCDN->setText(shell::GetMituName(int(cnbMituCD->value())));
    lblZaimCDN->setText(shell::GetZaimName(int(cnbZaimCD->value())));
    lblSitaKBN->setText(shell::GetSkubName(int(cnbSitaKB->value())));
    lblSihaKBN->setText(shell::PayslipChoiceText(int(cnbSihaKB->value())));
    lblKamokuN->setText(shell::AccountTypeText(int(cnbKamoku->value())));
}

TAKUCHO_REGISTER_SCREEN(KJM0020);

}  // namespace masters
