// The employee master's boxes, lookups and lists.
#include "masters/employee_master.h"

#include "masters/search/search_dialogs.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/lookups.h"
#include "shell/menu.h"
#include "shell/pickerlists.h"

#include <QLabel>

namespace masters {

using widgets::ImeMode::Hiragana;
using widgets::ImeMode::KatakanaHalf;
using widgets::ImeMode::NoControl;

KJM0030::KJM0030(QWidget* parent) : RecordMaster(parent)
{
    setWindowTitle(QStringLiteral("社員ﾏｽﾀ保守"));

    const QFont noteFont = widgets::screenFont(QStringLiteral("ＭＳ 明朝"), 12);
    cfrSyaiCD = addCodeFrame("cfrSyaiCD", QStringLiteral("   社員№"), 1920, 720, 2895, 555);
    txtSyaiCD = addText("txtSyaiCD", QString(), NoControl, 3540, 840, 915);
    Label4 = addNote("Label4", QStringLiteral("半角４文字"), 4920, 840);
    txtSyaiKana = addText("txtSyaiKana", QStringLiteral("社員カナ"), KatakanaHalf, 1980, 1500, 3615);
    txtSyaiNM = addText("txtSyaiNM", QStringLiteral("社員名"), Hiragana, 1980, 1860, 3615);
    txtPost = addText("txtPost", QStringLiteral("〒"), NoControl, 1980, 2220, 2715);
    txtAddress = addText("txtAddress", QStringLiteral("住  所"), Hiragana, 1980, 2580, 6435);
    txtTel = addText("txtTel", QStringLiteral("電話番号"), NoControl, 1980, 2940, 3555);
    cdtBirthDay = addDate("cdtBirthDay", QStringLiteral("誕生日"), 1980, 3300, 3555);
    Label2 = addNote("Label2", QStringLiteral("（購入日）"), 5640, 3300);
    Label2->setFont(noteFont);
    Label2->adjustSize();
    imnKKIN = addNumber("imnKKIN", QStringLiteral("購入金額"), 0, 99999999999.0, QStringLiteral("###########"), 1980,
                        3660, 3555, QStringLiteral("##,###,###,###"));
    Label3 = addNote("Label3", QStringLiteral("（重機の場合）"), 5640, 3660);
    Label3->setFont(noteFont);
    Label3->adjustSize();
    imnGCode = addNumber("imnGCode", QStringLiteral("技術資格ｺｰﾄﾞ"), -32768, 32767, QStringLiteral("####0"), 1980, 4080,
                         2715);
    lblGijyutu = addNameLabel("lblGijyutu", 4920, 4080, 3375, 735);

    Label1 = new QLabel(QStringLiteral("重機などの購入品を記入する場合、誕生日には購入日を記入し、購入金額を記入してください。"
                                       "通常の社員を記入する場合には購入金額に記入しないでください。"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setAutoFillBackground(true);
    QPalette p = Label1->palette();
    p.setColor(QPalette::Window, widgets::fromVbColor(0xC0FFC0));
    Label1->setPalette(p);
    Label1->setFont(widgets::screenFont(QStringLiteral("ＭＳ 明朝"), 12, true));
    widgets::placeTwips(Label1, 2040, 5280, 6375, 975);
    txtSyaiCD->raise();

    Line1 = widgets::AddRule(this, 0, 6700, 12000);
    placeFunctionKeyBar(6800);

    setRecordKey(QStringLiteral("SYAI_MST"), QStringLiteral("SYAICD"), txtSyaiCD, QStringLiteral("MSG0010"));
    setColumns({{"SYAIKANA", txtSyaiKana},
                {"SYAINM", txtSyaiNM},
                {"POST", txtPost},
                {"ADDRESS", txtAddress},
                {"TEL", txtTel},
                {"BIRTHDAY", cdtBirthDay},
                {"KKIN", imnKKIN, RecordColumn::Amount},
                {"SIKAKUCD", imnGCode}});
    setNameLabels({lblGijyutu});
    setRecordInputs(
        {txtSyaiCD, txtSyaiKana, txtSyaiNM, txtPost, txtAddress, txtTel, cdtBirthDay, imnKKIN, imnGCode});

    setEnterCheck(txtPost, [this] {
        fillAddress(txtPost->text(), txtAddress);
        return true;
    });
    setEnterCheck(imnGCode, [this] {
        const int code = int(imnGCode->value());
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

    setSearch(txtSyaiCD, [this] { KJM0035::open(keyPickerTarget(txtSyaiNM)); });
    setSearch(imnGCode, [this] {
        offerPicker(imnGCode, lblGijyutu, shell::FillSikaList, QStringLiteral("技術資格検索"));
    });

    finishLoad(12000, 8000);
}

void KJM0030::recordLoaded()
{
    lblGijyutu->setText(shell::GetSikaName(int(imnGCode->value())));
}

TAKUCHO_REGISTER_SCREEN(KJM0030);

}  // namespace masters
