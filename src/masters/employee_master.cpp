// The employee master's boxes, lookups and lists.
#include "masters/employee_master.h"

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

// addControls() has to run first, because the calls after it read the member pointers it fills.
// The rule at 6700 twips sits just above the function keys at 6800, and finishLoad() ends the
// set-up with the form's size.
KJM0030::KJM0030(QWidget* parent) : RecordMaster(parent)
{
    setObjectName(QStringLiteral("KJM0030"));
    setWindowTitle(QStringLiteral("社員ﾏｽﾀ保守"));
    addControls();
    Line1 = widgets::AddRule(this, 0, 6700, 12000);
    placeFunctionKeyBar(6800);

    setRecordKey(QStringLiteral("SYAI_MST"), QStringLiteral("SYAICD"), txtSyaiCD, QStringLiteral("MSG0010"));
    setRecordName(cfrSyaiCD->caption());
    // Eight columns with their boxes; the key stands apart in setRecordKey(). KKIN is marked as an
    // amount, unlike the other number, SIKAKUCD, which is a plain code.
    setColumns({{"SYAIKANA", txtSyaiKana},
                {"SYAINM", txtSyaiNM},
                {"POST", txtPost},
                {"ADDRESS", txtAddress},
                {"TEL", txtTel},
                {"BIRTHDAY", cdtBirthDay},
                {"KKIN", imnKKIN, RecordColumn::Amount},
                {"SIKAKUCD", imnGCode}});
    // The qualification's name is not stored with the employee. It is derived from SIKAKUCD, by
    // the enter check while typing and by recordLoaded() after a load.
    setNameLabels({lblGijyutu});
    // The key box and the eight column boxes in screen order; the label with the qualification's
    // name is no input.
    setRecordInputs({txtSyaiCD, txtSyaiKana, txtSyaiNM, txtPost, txtAddress, txtTel, cdtBirthDay, imnKKIN, imnGCode});

    // The check only offers to fill the address and then returns true, so an unknown postal code
    // does not hold the user in the box.
    setEnterCheck(txtPost, [this] {
        fillAddress(txtPost->text(), txtAddress);
        return true;
    });
    setEnterCheck(imnGCode, [this] {
        const int code = int(imnGCode->value());
        // The box takes numbers from -32768 to 32767, but only those above 0 are looked up. With 0
        // or -5 the label is cleared and the entry accepted as no qualification.
        if (code <= 0) {
            lblGijyutu->clear();
            return true;
        }
        return checkCode(lblGijyutu, shell::master::Sika, code, QStringLiteral("技術資格"));
    });
    // 検索 is offered in the qualification box only until a key is pressed there.
    connect(imnGCode, &widgets::ImBox::keyDown, this, [this](widgets::KeyArgs* key) {
        if (!key->swallowed())
            dropSearch();
    });

    // The picker target is built when the search is opened, not during set-up. It is given the
    // name box, while the code box is the one the search belongs to.
    setSearch(txtSyaiCD, [this] { KJM0035::open(keyPickerTarget(txtSyaiNM)); });
    // The picker serves the same box as the enter check above and puts its list together from the
    // qualifications.
    setPickers({{imnGCode, lblGijyutu, shell::FillSikaList, QStringLiteral("技術資格検索")}});

    finishLoad(12000, 8000);
}

// Creates the controls from one table and stores each through its member pointer, so the
// constructor calls it before it uses any box. The price box allows up to 99,999,999,999, the
// eleven digits of its input format and more than a 32-bit integer holds; code that reads it must
// not narrow it to int.
void KJM0030::addControls()
{
    // The note tells the user how one master serves both people and machines: for a machine the
    // birthday box takes the purchase date and the price is filled in, for a person the price is
    // left empty.
    const QString noteText = QStringLiteral(
        "重機などの購入品を記入する場合、誕生日には購入日を記入し、購入金額を記入してください。"
        "通常の社員を記入する場合には購入金額に記入しないでください。");
    widgets::AddControls(
        this,
        {
            {.member = &cfrSyaiCD,
             .objectName = "cfrSyaiCD",
             .caption = QStringLiteral("   社員№"),
             .twips = {1920, 720, 2895, 555}},
            {.member = &txtSyaiCD,
             .objectName = "txtSyaiCD",
             .twips = {3540, 840, 915, 345},
             .name = QStringLiteral("社員№")},
            {.member = &Label4, .objectName = "Label4", .format = QStringLiteral("半角４文字"), .twips = {4920, 840}},
            {.member = &txtSyaiKana,
             .objectName = "txtSyaiKana",
             .caption = QStringLiteral("社員カナ"),
             .twips = {1980, 1500, 3615, 345},
             .ime = KatakanaHalf},
            {.member = &txtSyaiNM,
             .objectName = "txtSyaiNM",
             .caption = QStringLiteral("社員名"),
             .twips = {1980, 1860, 3615, 345},
             .ime = Hiragana},
            {.member = &txtPost,
             .objectName = "txtPost",
             .caption = QStringLiteral("〒"),
             .twips = {1980, 2220, 2715, 345}},
            {.member = &txtAddress,
             .objectName = "txtAddress",
             .caption = QStringLiteral("住  所"),
             .twips = {1980, 2580, 6435, 345},
             .ime = Hiragana},
            {.member = &txtTel,
             .objectName = "txtTel",
             .caption = QStringLiteral("電話番号"),
             .twips = {1980, 2940, 3555, 345}},
            {.member = &cdtBirthDay,
             .objectName = "cdtBirthDay",
             .format = QStringLiteral("yyyy/mm/dd"),
             .caption = QStringLiteral("誕生日"),
             .twips = {1980, 3300, 3555, 345}},
            {.member = &Label2,
             .objectName = "Label2",
             .format = QStringLiteral("（購入日）"),
             .twips = {5640, 3300},
             .mincho = 12},
            {.member = &imnKKIN,
             .objectName = "imnKKIN",
             .format = QStringLiteral("###########"),
             .caption = QStringLiteral("購入金額"),
             .twips = {1980, 3660, 3555, 345},
             .max = 99999999999.0,
             .displayFormat = QStringLiteral("##,###,###,###")},
            {.member = &Label3,
             .objectName = "Label3",
             .format = QStringLiteral("（重機の場合）"),
             .twips = {5640, 3660},
             .mincho = 12},
            {.member = &imnGCode,
             .objectName = "imnGCode",
             .format = QStringLiteral("####0"),
             .caption = QStringLiteral("技術資格ｺｰﾄﾞ"),
             .twips = {1980, 4080, 2715, 345},
             .min = -32768,
             .max = 32767},
            nameLabel(&lblGijyutu, "lblGijyutu", {4920, 4080, 3375, 735}),
            {.member = &Label1,
             .objectName = "Label1",
             .format = noteText,
             .twips = {2040, 5280, 6375, 975},
             .mincho = 12,
             .bold = true,
             .align = Qt::AlignCenter,
             .back = 0xC0FFC0,
             .wrap = true},
        });
    // Frame and code box overlap: the frame covers 720 to 1275 twips down the form, the box 840 to
    // 1185. Without this order the frame could lie over the box and hide it.
    cfrSyaiCD->lower();
    txtSyaiCD->raise();
}

// Runs on the loaded code as it stands, with no test for 0 or less as in the enter check, so the
// label takes whatever GetSikaName() gives for such a code.
void KJM0030::recordLoaded() { lblGijyutu->setText(shell::GetSikaName(int(imnGCode->value()))); }

TAKUCHO_REGISTER_SCREEN(KJM0030);

}  // namespace masters
