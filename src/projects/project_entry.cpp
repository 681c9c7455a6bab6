// The single project entry's boxes, lookups and derived amounts.
#include "projects/project_entry.h"

#include "platform/text/format.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/keys.h"
#include "platform/widgets/units.h"
#include "projects/project_record.h"
#include "shell/codes.h"
#include "shell/lookups.h"
#include "shell/menu.h"
#include "shell/messages.h"
#include "shell/picker.h"
#include "shell/pickerlists.h"
#include "shell/shared.h"
#include "shell/tax.h"

#include <QDate>
#include <QLabel>
#include <QPushButton>

namespace projects {

using widgets::ImeMode::Hiragana;
using widgets::ImeMode::Off;

namespace {
constexpr int Left = 480;
constexpr int Right = 7680;
constexpr int Step = 420;
constexpr int Row0 = 1140;
int rowTop(int n) { return Row0 + n * Step; }
}  // namespace

KJM0012::KJM0012(QWidget* parent) : RecordMaster(parent)
{
    setWindowTitle(QStringLiteral("工事名個別入力"));

    const QString amountTyped = QStringLiteral("##########0");
    const QString amountShown = QStringLiteral("##,###,###,##0");

    cfrGyosCD = addCodeFrame("cfrGyosCD", QString(), Left - 120, 300, 3480, 585);
    imnKOJICD = addNumber("imnKOJICD", QStringLiteral("工事№"), 0, MaxProjectCode, QStringLiteral("#######.00"), Left,
                          420, 3240);
    imnNENDO = addNumber("imnNENDO", QStringLiteral("年    度"), 0, 9999, QStringLiteral("###0"), Left, rowTop(0),
                         2100, QStringLiteral("0000"));
    imdKANSEIYM = addDate("imdKANSEIYM", QStringLiteral("完 成 月"), Left, rowTop(1), 2400);
    imdKANSEIYM->setFormat(QStringLiteral("yyyy/mm"));
    imtKOJINM = addText("imtKOJINM", QStringLiteral("工事名（略）"), Hiragana, Left, rowTop(2), 4200);
    imtKOJINAME = addText("imtKOJINAME", QStringLiteral("工 事 名"), Hiragana, Left, rowTop(3), 6600);
    imnKANKOJICD = addNumber("imnKANKOJICD", QStringLiteral("関連工事№"), 0, MaxProjectCode,
                             QStringLiteral("#######.00"), Left, rowTop(4), 3240);
    imnBUCD = addNumber("imnBUCD", QStringLiteral("建築工種"), -9999, 9999, QStringLiteral("###0"), Left, rowTop(5), 2100);
    lblBUCD = addNameLabel("lblBUCD", Left + 2160, rowTop(5), 3600);
    imnBASYOCD = addNumber("imnBASYOCD", QStringLiteral("工事場所"), -99, 99, QStringLiteral("#0"), Left, rowTop(6), 2100);
    lblBASYOCD = addNameLabel("lblBASYOCD", Left + 2160, rowTop(6), 3600);
    imnMENSEKI = addNumber("imnMENSEKI", QStringLiteral("延 面 積"), 0, 999999.9, QStringLiteral("######.0"), Left,
                           rowTop(7), 2700);
    imnKEISKB = addNumber("imnKEISKB", QStringLiteral("契約区分"), -9, 9, QStringLiteral("0"), Left, rowTop(8), 2100);
    lblKEISKB = addNameLabel("lblKEISKB", Left + 2160, rowTop(8), 3600);
    imnUKEKB = addNumber("imnUKEKB", QStringLiteral("下請区分"), -9, 9, QStringLiteral("0"), Left, rowTop(9), 2100);
    lblUKEKB = addNameLabel("lblUKEKB", Left + 2160, rowTop(9), 3600);

    imnKINGAKU = addNumber("imnKINGAKU", QStringLiteral("契 約 金"), 0, MaxAmount, QStringLiteral("##,###,###,###"),
                           Right, rowTop(0), 3900);
    imnTAX = addNumber("imnTAX", QStringLiteral("消 費 税"), 0, MaxAmount, amountTyped, Right, rowTop(1), 3900,
                       amountShown);
    imnZIKKOKIN = addNumber("imnZIKKOKIN", QStringLiteral("実行予算"), 0, MaxAmount, amountTyped, Right, rowTop(2),
                            3900, amountShown);
    imnPC = addNumber("imnPC", QStringLiteral("ﾌﾟﾚｾｽｺﾝｸﾘｰﾄ"), 0, MaxAmount, amountTyped, Right, rowTop(3), 3900,
                      amountShown);
    Label5 = addNote("Label5", QStringLiteral("合計金額"), Right + 60, rowTop(4) + 60);
    lblGOUKEI = addNameLabel("lblGOUKEI", Right + 1440, rowTop(4), 2460);
    lblGOUKEI->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    imtKKYACD = addText("imtKKYACD", QStringLiteral("顧 客 名"), Off, Right, rowTop(5), 2500);
    lblKKYACD = addNameLabel("lblKKYACD", Right + 2560, rowTop(5), 4200);
    imdSTARTYM = addDate("imdSTARTYM", QStringLiteral("着工年月日"), Right, rowTop(6), 3000);
    imdENDYM = addDate("imdENDYM", QStringLiteral("完成予定年月"), Right, rowTop(7), 3000);
    imtTANTOCD = addText("imtTANTOCD", QStringLiteral("工事担当者"), Off, Right, rowTop(8), 2500);
    lblTANTOCD = addNameLabel("lblTANTOCD", Right + 2560, rowTop(8), 4200);
    imtEIGYOCD = addText("imtEIGYOCD", QStringLiteral("営業担当者"), Off, Right, rowTop(9), 2500);
    lblEIGYOCD = addNameLabel("lblEIGYOCD", Right + 2560, rowTop(9), 4200);
    imnKOJICD->raise();

    functionKeyBar()->setButtonLefts({120, 1320, 2520, 3720, 5100, 6300, 7500, 8700, 10080, 11280, 12480, 13680},
                                     1150);
    placeFunctionKeyBar(8760);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(0, widgets::twipsToPixels(8640, this), widgets::twipsToPixels(15000, this), 2);

    setRecordKey(kProjectTable, QStringLiteral("KOJICD"), imnKOJICD, QStringLiteral("MSG0060"));
    using masters::RecordColumn;
    setColumns({{"NENDO", imnNENDO},
                {"KANSEIYM", imdKANSEIYM},
                {"KOJINM", imtKOJINM},
                {"KOJINAME", imtKOJINAME},
                {"KANKOJICD", imnKANKOJICD, RecordColumn::Amount},
                {"BUCD", imnBUCD},
                {"BASYOCD", imnBASYOCD},
                {"KINGAKU", imnKINGAKU, RecordColumn::Amount},
                {"Tax", imnTAX, RecordColumn::Amount},
                {"ZIKKOKIN", imnZIKKOKIN, RecordColumn::Amount},
                {"PC", imnPC, RecordColumn::Amount},
                {"MENSEKI", imnMENSEKI, RecordColumn::Amount},
                {"KEISKB", imnKEISKB},
                {"UKEKB", imnUKEKB},
                {"KKYACD", imtKKYACD},
                {"Startym", imdSTARTYM},
                {"Endym", imdENDYM},
                {"TANTOCD", imtTANTOCD},
                {"EIGYOCD", imtEIGYOCD}});
    setKeptColumns({QStringLiteral("KOUKI")});
    setNameLabels({lblBUCD, lblBASYOCD, lblKEISKB, lblUKEKB, lblKKYACD, lblTANTOCD, lblEIGYOCD, lblGOUKEI});
    // The names read in the screen's own font, as its boxes do.
    for (QLabel* label : {lblBUCD, lblBASYOCD, lblKEISKB, lblUKEKB, lblKKYACD, lblTANTOCD, lblEIGYOCD, lblGOUKEI})
        label->setFont(imtKOJINAME->font());
    setRecordInputs({imnKOJICD, imnNENDO, imdKANSEIYM, imtKOJINM, imtKOJINAME, imnKANKOJICD, imnBUCD, imnBASYOCD,
                     imnMENSEKI, imnKEISKB, imnUKEKB, imnKINGAKU, imnTAX, imnZIKKOKIN, imnPC, imtKKYACD, imdSTARTYM,
                     imdENDYM, imtTANTOCD, imtEIGYOCD});
    addEnterKey(imnKOJICD, widgets::Key::Right);
    addUpKey(imnKOJICD, widgets::Key::Left);
    // Up follows the tab order, which differs from Enter's in three places.
    setPreviousInput(imnMENSEKI, imnPC);
    setPreviousInput(imnKINGAKU, imnBASYOCD);
    setPreviousInput(imtKKYACD, imnUKEKB);

    setEnterCheck(imtKOJINM, [this] {
        if (imtKOJINAME->text().isEmpty())
            imtKOJINAME->setText(storedText(imtKOJINM->text()));
        return true;
    });
    setEnterCheck(imnBUCD, [this] {
        bool failed = false;
        const std::optional<QString> name = readName(shell::master::Bume, qint64(imnBUCD->value()), &failed);
        lblBUCD->setText(name.value_or(QString()));
        if (failed)
            return false;
        if (lblBUCD->text().isEmpty()) {
            shell::ShowMessage(QStringLiteral("MSG0110"), shell::MsgOk, QString());
            return false;
        }
        return true;
    });
    auto nameCheck = [this](widgets::ImBox* box, QLabel* label, const shell::MasterTable& master) {
        setEnterCheck(box, [=, this] {
            const QVariant key = master.textCodes()
                                     ? QVariant(storedText(box->text()))
                                     : QVariant(qint64(static_cast<widgets::ImNumber*>(box)->value()));
            checkCode(label, master, key, std::nullopt);
            return true;
        });
    };
    nameCheck(imnBASYOCD, lblBASYOCD, shell::master::Basyo);
    nameCheck(imnKEISKB, lblKEISKB, shell::master::Kkub);
    nameCheck(imnUKEKB, lblUKEKB, shell::master::Ukkb);
    nameCheck(imtKKYACD, lblKKYACD, shell::master::Kkya);
    nameCheck(imtTANTOCD, lblTANTOCD, shell::master::Syai);
    nameCheck(imtEIGYOCD, lblEIGYOCD, shell::master::Syai);
    setEnterCheck(imnKINGAKU, [this] {
        enterAmount();
        return true;
    });
    setEnterCheck(imnTAX, [this] {
        showTotal();
        return true;
    });

    setSearch(imnKOJICD, [this] {
        shell::CodeList rows;
        if (databaseWork([&] { rows = shell::FillKojiListByCompletion(); }))
            shell::ShowPicker(keyPickerTarget(imtKOJINAME), rows, QStringLiteral("工事検索"));
    });
    setSearch(imnBUCD, [this] { offerPicker(imnBUCD, lblBUCD, shell::FillBumeList, QStringLiteral("建築工種検索")); });
    setSearch(imnBASYOCD,
              [this] { offerPicker(imnBASYOCD, lblBASYOCD, shell::FillBasyoList, QStringLiteral("工事場所検索")); });
    setSearch(imnKEISKB,
              [this] { offerPicker(imnKEISKB, lblKEISKB, shell::FillKkubList, QStringLiteral("契約区分検索")); });
    setSearch(imnUKEKB, [this] { offerPicker(imnUKEKB, lblUKEKB, shell::FillUkkbList, QStringLiteral("下請区分検索")); });
    setSearch(imtKKYACD, [this] { offerPicker(imtKKYACD, lblKKYACD, shell::FillKkyaList, QStringLiteral("顧客名検索")); });
    setSearch(imtTANTOCD,
              [this] { offerPicker(imtTANTOCD, lblTANTOCD, shell::FillSyaiList, QStringLiteral("工事担当者検索")); });
    setSearch(imtEIGYOCD,
              [this] { offerPicker(imtEIGYOCD, lblEIGYOCD, shell::FillSyaiList, QStringLiteral("営業担当者検索")); });

    int oldRate = 0;
    QDate revision;
    databaseWork([&] { shell::GetTaxRates(oldRate, newRate_, revision); });

    finishLoad(15000, 10000);
}

void KJM0012::recordLoaded()
{
    showNames();
    // The amount the box now shows is the one an unchanged Enter passes through.
    rememberedAmount_ = imnKINGAKU->value();
    showTotal();
}

void KJM0012::recordStarted()
{
    imnKANKOJICD->setValue(ProjectCode(imnKOJICD->value()));
    imnKEISKB->setValue(shell::codes::CertificateClass);
    rememberedAmount_ = 0;
    showTotal();
}

void KJM0012::screenCleared()
{
    lblGOUKEI->clear();
}

void KJM0012::showNames()
{
    databaseWork([this] {
        shell::Lookups names;
        lblBUCD->setText(names.GetBumeName(int(imnBUCD->value())));
        lblBASYOCD->setText(names.GetBasyoName(int(imnBASYOCD->value())));
        lblKEISKB->setText(names.GetKkubName(int(imnKEISKB->value())));
        lblUKEKB->setText(names.GetUkkbName(int(imnUKEKB->value())));
        lblKKYACD->setText(names.GetKkyaName(imtKKYACD->text()));
        lblTANTOCD->setText(names.GetSyaiName(imtTANTOCD->text()));
        lblEIGYOCD->setText(names.GetSyaiName(imtEIGYOCD->text()));
    });
}

void KJM0012::enterAmount()
{
    const double amount = imnKINGAKU->value();
    if (amount != rememberedAmount_)
        imnTAX->setValue(ContractTax(amount, newRate_));
    if (imnZIKKOKIN->value() == 0)
        imnZIKKOKIN->setValue(DefaultBudget(amount, shell::shared().BudgetRate));
    rememberedAmount_ = amount;
    showTotal();
}

void KJM0012::showTotal()
{
    lblGOUKEI->setText(text::Format(imnKINGAKU->value() + imnTAX->value(), QStringLiteral("#,##0")));
}

TAKUCHO_REGISTER_SCREEN(KJM0012);

}  // namespace projects
