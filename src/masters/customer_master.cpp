// The customer master's boxes, lookups and lists.
#include "masters/customer_master.h"

#include "masters/search/search_dialogs.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/inputbox.h"
#include "shell/lookups.h"
#include "shell/menu.h"
#include "shell/pickerlists.h"

#include <QLabel>

namespace masters {

using widgets::ImeMode::Hiragana;
using widgets::ImeMode::KatakanaHalf;

// The boxes must exist before anything is wired: addControls() fills the member pointers, and the
// key, column, check and picker calls below read them. finishLoad() comes last, once those lists
// are in place.
KJM0040::KJM0040(QWidget* parent) : RecordMaster(parent)
{
    setObjectName(QStringLiteral("KJM0040"));
    setWindowTitle(QStringLiteral("顧客ﾏｽﾀ保守"));
    addControls();
    functionKeyBar()->setButtonLefts({60, 1005, 1965, 2910, 4005, 4965, 5910, 6855, 8010, 8955, 9915, 10860});
    Line1 = widgets::AddRule(this, 0, 6700, 12000);
    placeFunctionKeyBar(6800);

    setRecordKey(QStringLiteral("KKYA_MST"), QStringLiteral("KKYACD"), txtKkyaCD, QStringLiteral("MSG0010"),
                 QStringLiteral("顧客コード"));
    // The name is read from the frame made in addControls(), so a change to that caption changes
    // the record's name too.
    setRecordName(cfrKkyaCD->caption());
    // Thirteen columns, each with the box that holds its value. The key is given apart in
    // setRecordKey(), and the two looked-up names are left out because they follow from TANTOCD
    // and BUNCD.
    setColumns({{"KKYAKANA", txtKkyaKana},
                {"KKYANM", txtKkyaNM},
                {"KKYANM2", txtKkyaNM2},
                {"SIMEBI", cnbSimebi},
                {"TANTOCD", txtTantoCD},
                {"POST", txtPost},
                {"ADDR1", txtAddr1},
                {"ADDR2", txtAddr2},
                {"TEL", txtTel},
                {"FAX", txtFax},
                {"EMAIL", txtEMail},
                {"BUNCD", imnBUNCD},
                {"BIKOU", txtBikou}});
    // These labels show names derived from a code and take no typing, so the enter checks and
    // recordLoaded() have to keep them in step with txtTantoCD and imnBUNCD.
    setNameLabels({lblTantoCDN, lblBUNCD});
    // The key box and the thirteen column boxes, from the top of the screen to the bottom. A box
    // added to setColumns() needs its place here as well.
    setRecordInputs({txtKkyaCD, txtKkyaKana, txtKkyaNM, txtKkyaNM2, cnbSimebi, txtTantoCD, txtPost, txtAddr1, txtAddr2,
                     txtTel, txtFax, txtEMail, imnBUNCD, txtBikou});

    // A code of blanks only is looked up as the empty code, and is not found.
    setEnterCheck(txtTantoCD, [this] {
        // An empty box is accepted and means no person in charge. The label is cleared so that the
        // name of an earlier code does not stay beside it.
        if (txtTantoCD->text().isEmpty()) {
            lblTantoCDN->clear();
            return true;
        }
        return checkCode(lblTantoCDN, shell::master::Syai, storedText(txtTantoCD->text()), QStringLiteral("担当者"));
    });
    // A postal code is never refused, as the check returns true whatever fillAddress() finds. Only
    // the first address line is handed over; txtAddr2 is not.
    setEnterCheck(txtPost, [this] {
        fillAddress(txtPost->text(), txtAddr1);
        return true;
    });
    setEnterCheck(imnBUNCD, [this] {
        const int code = int(imnBUNCD->value());
        // 0 means no class: the label is cleared and nothing is looked up. A code such as 3 goes
        // to checkCode(), whose answer decides whether the entry is accepted.
        if (code <= 0) {
            lblBUNCD->clear();
            return true;
        }
        return checkCode(lblBUNCD, shell::master::Kbun, code, QStringLiteral("顧客分類"));
    });

    setSearch(txtKkyaCD, [this] { KJM0045::open(keyPickerTarget(txtKkyaNM)); });
    // Each entry ties a code box to its name label, the function that supplies the list and the
    // picker's title. They are the same two boxes whose codes are checked above.
    setPickers({{txtTantoCD, lblTantoCDN, shell::FillSyaiList, QStringLiteral("担当者検索")},
                {imnBUNCD, lblBUNCD, shell::FillKbunList, QStringLiteral("顧客分類検索")}});

    finishLoad(12000, 8000);
}

// Creates the controls from one table, each entry storing the new control through its member
// pointer. The header gives these pointers no initial value, so none may be used before this has
// run. A box without a caption, such as txtAddr2, is given its name separately, and a plain label
// carries its text in the format field.
void KJM0040::addControls()
{
    widgets::AddControls(
        this,
        {
            {.member = &cfrKkyaCD,
             .objectName = "cfrKkyaCD",
             .caption = QStringLiteral("  顧客№"),
             .twips = {1920, 420, 2895, 555}},
            {.member = &txtKkyaCD,
             .objectName = "txtKkyaCD",
             .twips = {3540, 540, 975, 345},
             .name = QStringLiteral("顧客№")},
            {.member = &Label1, .objectName = "Label1", .format = QStringLiteral("半角７文字"), .twips = {5040, 600}},
            {.member = &txtKkyaKana,
             .objectName = "txtKkyaKana",
             .caption = QStringLiteral("顧客名カナ"),
             .twips = {1980, 1260, 3615, 345},
             .ime = KatakanaHalf},
            {.member = &txtKkyaNM,
             .objectName = "txtKkyaNM",
             .caption = QStringLiteral("顧  客  名"),
             .twips = {1980, 1620, 4095, 345},
             .ime = Hiragana},
            {.member = &txtKkyaNM2,
             .objectName = "txtKkyaNM2",
             .caption = QStringLiteral("顧 客 名 ２"),
             .twips = {1980, 1980, 4095, 345},
             .ime = Hiragana},
            {.member = &cnbSimebi,
             .objectName = "cnbSimebi",
             .format = QStringLiteral("##"),
             .caption = QStringLiteral("締    日"),
             .twips = {1980, 2460, 2235, 345},
             .min = -99,
             .max = 99},
            {.member = &txtTantoCD,
             .objectName = "txtTantoCD",
             .caption = QStringLiteral("担 当 者"),
             .twips = {1965, 2820, 2250, 345}},
            nameLabel(&lblTantoCDN, "lblTantoCDN", {4245, 2820, 2085, 345}),
            {.member = &txtPost,
             .objectName = "txtPost",
             .caption = QStringLiteral("〒"),
             .twips = {1980, 3300, 2715, 345}},
            {.member = &txtAddr1,
             .objectName = "txtAddr1",
             .caption = QStringLiteral("住    所"),
             .twips = {1980, 3660, 6435, 345},
             .ime = Hiragana},
            {.member = &txtAddr2,
             .objectName = "txtAddr2",
             .twips = {3540, 4020, 4875, 345},
             .ime = Hiragana,
             .name = QStringLiteral("住所2")},
            {.member = &txtTel,
             .objectName = "txtTel",
             .caption = QStringLiteral("電話番号"),
             .twips = {1980, 4380, 3555, 345}},
            {.member = &txtFax,
             .objectName = "txtFax",
             .caption = QStringLiteral("ＦＡＸ番号"),
             .twips = {1980, 4725, 3555, 345}},
            {.member = &txtEMail,
             .objectName = "txtEMail",
             .caption = QStringLiteral("Ｅメール"),
             .twips = {1980, 5100, 6435, 345}},
            {.member = &imnBUNCD,
             .objectName = "imnBUNCD",
             .format = QStringLiteral("##"),
             .caption = QStringLiteral("顧客分類"),
             .twips = {1980, 5490, 2235, 345},
             .max = 99},
            nameLabel(&lblBUNCD, "lblBUNCD", {4245, 5490, 2085, 345}),
            {.member = &txtBikou,
             .objectName = "txtBikou",
             .caption = QStringLiteral("備    考"),
             .twips = {1980, 5925, 3555, 345},
             .ime = Hiragana},
        });
    // The code box lies inside the frame's area: the frame spans 1920 to 4815 twips across, the
    // box 3540 to 4515. The frame goes to the back and the box to the front so that the frame
    // cannot cover it.
    cfrKkyaCD->lower();
    txtKkyaCD->raise();
}

// The name labels are no columns of the record, so they are looked up afresh from the codes just
// loaded. The employee code passes through storedText() as in the enter check, so that both look
// up the same form of it.
void KJM0040::recordLoaded()
{
    lblTantoCDN->setText(shell::GetSyaiName(storedText(txtTantoCD->text())));
    lblBUNCD->setText(shell::GetKbunName(int(imnBUNCD->value())));
}

TAKUCHO_REGISTER_SCREEN(KJM0040);

}  // namespace masters
