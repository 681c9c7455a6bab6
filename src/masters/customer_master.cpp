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
using widgets::ImeMode::NoControl;

KJM0040::KJM0040(QWidget* parent) : RecordMaster(parent)
{
    setWindowTitle(QStringLiteral("顧客ﾏｽﾀ保守"));

    cfrKkyaCD = addCodeFrame("cfrKkyaCD", QStringLiteral("  顧客№"), 1920, 420, 2895, 555);
    txtKkyaCD = addText("txtKkyaCD", QString(), NoControl, 3540, 540, 975);
    Label1 = addNote("Label1", QStringLiteral("半角７文字"), 5040, 600);
    txtKkyaKana = addText("txtKkyaKana", QStringLiteral("顧客名カナ"), KatakanaHalf, 1980, 1260, 3615);
    txtKkyaNM = addText("txtKkyaNM", QStringLiteral("顧  客  名"), Hiragana, 1980, 1620, 4095);
    txtKkyaNM2 = addText("txtKkyaNM2", QStringLiteral("顧 客 名 ２"), Hiragana, 1980, 1980, 4095);
    cnbSimebi = addNumber("cnbSimebi", QStringLiteral("締    日"), -99, 99, QStringLiteral("##"), 1980, 2460, 2235);
    txtTantoCD = addText("txtTantoCD", QStringLiteral("担 当 者"), NoControl, 1965, 2820, 2250);
    lblTantoCDN = addNameLabel("lblTantoCDN", 4245, 2820, 2085);
    txtPost = addText("txtPost", QStringLiteral("〒"), NoControl, 1980, 3300, 2715);
    txtAddr1 = addText("txtAddr1", QStringLiteral("住    所"), Hiragana, 1980, 3660, 6435);
    txtAddr2 = addText("txtAddr2", QString(), Hiragana, 3540, 4020, 4875);
    txtTel = addText("txtTel", QStringLiteral("電話番号"), NoControl, 1980, 4380, 3555);
    txtFax = addText("txtFax", QStringLiteral("ＦＡＸ番号"), NoControl, 1980, 4725, 3555);
    txtEMail = addText("txtEMail", QStringLiteral("Ｅメール"), NoControl, 1980, 5100, 6435);
    imnBUNCD = addNumber("imnBUNCD", QStringLiteral("顧客分類"), 0, 99, QStringLiteral("##"), 1980, 5490, 2235);
    lblBUNCD = addNameLabel("lblBUNCD", 4245, 5490, 2085);
    txtBikou = addText("txtBikou", QStringLiteral("備    考"), Hiragana, 1980, 5925, 3555);
    txtKkyaCD->raise();

    functionKeyBar()->setButtonLefts({60, 1005, 1965, 2910, 4005, 4965, 5910, 6855, 8010, 8955, 9915, 10860});
    Line1 = widgets::AddRule(this, 0, 6700, 12000);
    placeFunctionKeyBar(6800);

    setRecordKey(QStringLiteral("KKYA_MST"), QStringLiteral("KKYACD"), txtKkyaCD, QStringLiteral("MSG0010"),
                 QStringLiteral("顧客コード"));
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
    setNameLabels({lblTantoCDN, lblBUNCD});
    setRecordInputs({txtKkyaCD, txtKkyaKana, txtKkyaNM, txtKkyaNM2, cnbSimebi, txtTantoCD, txtPost, txtAddr1,
                     txtAddr2, txtTel, txtFax, txtEMail, imnBUNCD, txtBikou});

    // A code of blanks only is looked up as the empty code, and is not found.
    setEnterCheck(txtTantoCD, [this] {
        if (txtTantoCD->text().isEmpty()) {
            lblTantoCDN->clear();
            return true;
        }
        return checkCode(lblTantoCDN, shell::master::Syai, storedText(txtTantoCD->text()), QStringLiteral("担当者"));
    });
    setEnterCheck(txtPost, [this] {
        fillAddress(txtPost->text(), txtAddr1);
        return true;
    });
    setEnterCheck(imnBUNCD, [this] {
        const int code = int(imnBUNCD->value());
        if (code <= 0) {
            lblBUNCD->clear();
            return true;
        }
        return checkCode(lblBUNCD, shell::master::Kbun, code, QStringLiteral("顧客分類"));
    });

    setSearch(txtKkyaCD, [this] { KJM0045::open(keyPickerTarget(txtKkyaNM)); });
    setSearch(txtTantoCD, [this] {
        offerPicker(txtTantoCD, lblTantoCDN, shell::FillSyaiList, QStringLiteral("担当者検索"));
    });
    setSearch(imnBUNCD, [this] {
        offerPicker(imnBUNCD, lblBUNCD, shell::FillKbunList, QStringLiteral("顧客分類検索"));
    });

    finishLoad(12000, 8000);
}

void KJM0040::recordLoaded()
{
    lblTantoCDN->setText(shell::GetSyaiName(storedText(txtTantoCD->text())));
    lblBUNCD->setText(shell::GetKbunName(int(imnBUNCD->value())));
}

TAKUCHO_REGISTER_SCREEN(KJM0040);

}  // namespace masters
