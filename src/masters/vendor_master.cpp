// The vendor master's boxes, lookups and lists.
#include "masters/vendor_master.h"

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
using widgets::ImeMode::Off;

KJM0020::KJM0020(QWidget* parent) : RecordMaster(parent)
{
    setWindowTitle(QStringLiteral("業者ﾏｽﾀ保守"));

    cfrGyosCD = addCodeFrame("cfrGyosCD", QStringLiteral("  業者№."), 1080, 525, 2715, 615);
    cnbGyosCD = addNumber("cnbGyosCD", QString(), -9999, 9999, QStringLiteral("####"), 2700, 675, 960);
    Label1 = addNote("Label1", QStringLiteral("数字４桁"), 3960, 720);
    txtGyosName = addText("txtGyosName", QStringLiteral("業  者  名"), Hiragana, 1155, 1500, 6420);
    txtGyosKana = addText("txtGyosKana", QStringLiteral("業者名カナ"), KatakanaHalf, 1155, 1860, 2865);
    txtGyosNM = addText("txtGyosNM", QStringLiteral("業者名(略)"), Hiragana, 1155, 2220, 3540);
    txtPost = addText("txtPost", QStringLiteral("〒"), NoControl, 1155, 2940, 2715);
    txtAddress = addText("txtAddress", QStringLiteral("住    所"), Hiragana, 1155, 3300, 6420);
    txtAddress2 = addText("txtAddress2", QString(), Hiragana, 1155, 3660, 4380);
    txtTel = addText("txtTel", QStringLiteral("電話番号"), NoControl, 1155, 4020, 3510);
    txtFax = addText("txtFax", QStringLiteral("ＦＡＸ"), NoControl, 1155, 4360, 3510);
    cnbMituCD = addNumber("cnbMituCD", QStringLiteral("見積科目"), -9999, 9999, QStringLiteral("###0"), 1155, 4980, 2295);
    lblMituCDN = addNameLabel("lblMituCDN", 3450, 4980, 2700);
    cnbZaimCD = addNumber("cnbZaimCD", QStringLiteral("財務科目"), -99, 99, QStringLiteral("#0"), 1155, 5340, 2295);
    lblZaimCDN = addNameLabel("lblZaimCDN", 3450, 5340, 2700);
    cnbSitaKB = addNumber("cnbSitaKB", QStringLiteral("支払方法"), -9, 9, QStringLiteral("0"), 1155, 5700, 2295);
    lblSitaKBN = addNameLabel("lblSitaKBN", 3450, 5700, 2700);
    cnbSihaKB = addNumber("cnbSihaKB", QStringLiteral("支払明細区分"), -9, 9, QStringLiteral("0"), 1155, 6060, 2295);
    lblSihaKBN = addNameLabel("lblSihaKBN", 3450, 6060, 2700);
    cnbHARAIBI = addNumber("cnbHARAIBI", QStringLiteral("支払日"), 0, 99, QStringLiteral("#0"), 1140, 6420, 2295);
    txtBankNM = addText("txtBankNM", QStringLiteral("銀  行  名"), Hiragana, 6255, 4980, 4170);
    txtSitenNM = addText("txtSitenNM", QStringLiteral("支  店  名"), Hiragana, 6285, 5340, 4140);
    cnbKamoku = addNumber("cnbKamoku", QStringLiteral("科      目"), -9, 9, QStringLiteral("0"), 6255, 5700, 2685);
    lblKamokuN = addNameLabel("lblKamokuN", 8955, 5700, 1455);
    cnbKouzaNO = addText("cnbKouzaNO", QStringLiteral("口 座 番 号"), Off, 6255, 6060, 4140);
    txtKouzaNM = addText("txtKouzaNM", QStringLiteral("口 座 名 義"), KatakanaHalf, 6255, 6420, 4170);
    cnbUkeNO = addNumber("cnbUkeNO", QStringLiteral("備       考"), -999, 999, QStringLiteral("###"), 6255, 6765, 2700);
    cnbGyosCD->raise();

    functionKeyBar()->setButtonLefts({75, 1020, 1980, 2925, 4020, 4980, 5925, 6870, 8025, 8970, 9930, 10875});
    Line1 = widgets::AddRule(this, 0, 7185, 12000);
    placeFunctionKeyBar(7275);

    setRecordKey(QStringLiteral("GYOS_MST"), QStringLiteral("GYOSCD"), cnbGyosCD, QStringLiteral("MSG0060"));
    setColumns({{"GYOSKANA", txtGyosKana}, {"GYOSNM", txtGyosNM},     {"GYOSNAME", txtGyosName},
                {"MITUCD", cnbMituCD},     {"ZAIMCD", cnbZaimCD},     {"HOUHOU", cnbSitaKB},
                {"SIHAKB", cnbSihaKB},     {"POST", txtPost},         {"ADDRESS", txtAddress},
                {"ADDR2", txtAddress2},    {"TEL", txtTel},           {"FAX", txtFax},
                {"BANKNM", txtBankNM},     {"SITENNM", txtSitenNM},   {"KAMOKU", cnbKamoku},
                {"KOUZANO", cnbKouzaNO},   {"KOUZANM", txtKouzaNM},   {"UKENO", cnbUkeNO},
                {"HARAIBI", cnbHARAIBI}});
    setNameLabels({lblMituCDN, lblZaimCDN, lblSitaKBN, lblSihaKBN, lblKamokuN});
    setRecordInputs({cnbGyosCD, txtGyosName, txtGyosKana, txtGyosNM, txtPost, txtAddress, txtAddress2, txtTel,
                     txtFax, cnbMituCD, cnbZaimCD, cnbSitaKB, cnbSihaKB, cnbHARAIBI, txtBankNM, txtSitenNM,
                     cnbKamoku, cnbKouzaNO, txtKouzaNM, cnbUkeNO});
    for (QWidget* box : {static_cast<QWidget*>(cnbGyosCD), static_cast<QWidget*>(cnbHARAIBI),
                         static_cast<QWidget*>(cnbKamoku), static_cast<QWidget*>(cnbUkeNO)})
        addUpKey(box, widgets::Key::Left);

    setEnterCheck(txtGyosName, [this] {
        copyName(txtGyosName->text(), txtGyosNM);
        return true;
    });
    setEnterCheck(txtPost, [this] {
        fillAddress(txtPost->text().trimmed(), txtAddress);
        return true;
    });
    // A 見積科目 not on file passes quietly; 財務科目 and 支払方法 are named.
    setEnterCheck(cnbMituCD, [this] {
        return checkCode(lblMituCDN, shell::master::Mitu, int(cnbMituCD->value()), std::nullopt);
    });
    setEnterCheck(cnbZaimCD, [this] {
        return checkCode(lblZaimCDN, shell::master::Zaim, int(cnbZaimCD->value()), QStringLiteral("財務科目"));
    });
    setEnterCheck(cnbSitaKB, [this] {
        return checkCode(lblSitaKBN, shell::master::Skub, int(cnbSitaKB->value()), QStringLiteral("支払方法"));
    });
    setEnterCheck(cnbSihaKB, [this] {
        lblSihaKBN->setText(shell::PayslipChoiceText(int(cnbSihaKB->value())));
        return true;
    });
    setEnterCheck(cnbKamoku, [this] {
        lblKamokuN->setText(shell::AccountTypeText(int(cnbKamoku->value())));
        return true;
    });

    setSearch(cnbGyosCD, [this] { KJM0025::open(keyPickerTarget(txtGyosName)); });
    setSearch(cnbMituCD, [this] {
        offerPicker(cnbMituCD, lblMituCDN, shell::FillMituList, QStringLiteral("見積科目検索"));
    });
    setSearch(cnbZaimCD, [this] {
        offerPicker(cnbZaimCD, lblZaimCDN, shell::FillZaimList, QStringLiteral("財務科目検索"));
    });
    setSearch(cnbSitaKB, [this] {
        offerPicker(cnbSitaKB, lblSitaKBN, shell::FillSkubList, QStringLiteral("支払方法検索"));
    });
    setSearch(cnbSihaKB, [this] {
        offerPicker(cnbSihaKB, lblSihaKBN, shell::FillPayslipChoice, QStringLiteral("支払区分区分検索"));
    });
    setSearch(cnbKamoku, [this] {
        offerPicker(cnbKamoku, lblKamokuN, shell::FillAccountTypeChoice, QStringLiteral("銀行科目検索"));
    });

    finishLoad(12000, 8600);
}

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
