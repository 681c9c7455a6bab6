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

#include <vector>

namespace projects {

using widgets::ImeMode::Hiragana;
using widgets::ImeMode::Off;

namespace {
constexpr int Left = 480;
constexpr int Right = 7680;
constexpr int Step = 420;
constexpr int Row0 = 1140;
int rowTop(int n) { return Row0 + n * Step; }

// The screen's controls in the order they are made: the code in its frame,
// then the left column (year to subcontract class) and the right one
// (amounts to the sales manager), each code with its name beside it.
std::vector<widgets::ControlSpec> controlTable(KJM0012& s)
{
    constexpr auto nameLabel = &masters::RecordMaster::nameLabel;
    const QString code = QStringLiteral("#######.00");
    // Amounts are typed without separators and shown with them: 1234567 appears as 1,234,567.
    const QString amountTyped = QStringLiteral("##########0");
    const QString amountShown = QStringLiteral("##,###,###,##0");
    // The names start 60 twips after their boxes: on the left 480 + 2100 = 2580 against 2640, on
    // the right 7680 + 2500 = 10180 against 10240. A wider code box needs these offsets moved too.
    const int name = Left + 2160, rightName = Right + 2560;
    // Each entry holds the address of one of the screen's pointers, not the control, so the table
    // can be built while the pointers are still unset. They can be used once AddControls has gone
    // through the table.
    return {
        {.member = &s.cfrGyosCD, .objectName = "cfrGyosCD", .twips = {Left - 120, 300, 3480, 585}},
        {.member = &s.imnKOJICD,
         .objectName = "imnKOJICD",
         .format = code,
         .caption = QStringLiteral("工事№"),
         .twips = {Left, 420, 3240, 345},
         .max = MaxProjectCode},
        {.member = &s.imnNENDO,
         .objectName = "imnNENDO",
         .format = QStringLiteral("###0"),
         .caption = QStringLiteral("年    度"),
         .twips = {Left, rowTop(0), 2100, 345},
         .max = 9999,
         .displayFormat = QStringLiteral("0000")},
        {.member = &s.imdKANSEIYM,
         .objectName = "imdKANSEIYM",
         .format = QStringLiteral("yyyy/mm"),
         .caption = QStringLiteral("完 成 月"),
         .twips = {Left, rowTop(1), 2400, 345}},
        {.member = &s.imtKOJINM,
         .objectName = "imtKOJINM",
         .caption = QStringLiteral("工事名（略）"),
         .twips = {Left, rowTop(2), 4200, 345},
         .ime = Hiragana},
        {.member = &s.imtKOJINAME,
         .objectName = "imtKOJINAME",
         .caption = QStringLiteral("工 事 名"),
         .twips = {Left, rowTop(3), 6600, 345},
         .ime = Hiragana},
        {.member = &s.imnKANKOJICD,
         .objectName = "imnKANKOJICD",
         .format = code,
         .caption = QStringLiteral("関連工事№"),
         .twips = {Left, rowTop(4), 3240, 345},
         .max = MaxProjectCode},
        {.member = &s.imnBUCD,
         .objectName = "imnBUCD",
         .format = QStringLiteral("###0"),
         .caption = QStringLiteral("建築工種"),
         .twips = {Left, rowTop(5), 2100, 345},
         .min = -9999,
         .max = 9999},
        nameLabel(&s.lblBUCD, "lblBUCD", {name, rowTop(5), 3600, 345}),
        {.member = &s.imnBASYOCD,
         .objectName = "imnBASYOCD",
         .format = QStringLiteral("#0"),
         .caption = QStringLiteral("工事場所"),
         .twips = {Left, rowTop(6), 2100, 345},
         .min = -99,
         .max = 99},
        nameLabel(&s.lblBASYOCD, "lblBASYOCD", {name, rowTop(6), 3600, 345}),
        {.member = &s.imnMENSEKI,
         .objectName = "imnMENSEKI",
         .format = QStringLiteral("######.0"),
         .caption = QStringLiteral("延 面 積"),
         .twips = {Left, rowTop(7), 2700, 345},
         .max = 999999.9},
        {.member = &s.imnKEISKB,
         .objectName = "imnKEISKB",
         .format = QStringLiteral("0"),
         .caption = QStringLiteral("契約区分"),
         .twips = {Left, rowTop(8), 2100, 345},
         .min = -9,
         .max = 9},
        nameLabel(&s.lblKEISKB, "lblKEISKB", {name, rowTop(8), 3600, 345}),
        {.member = &s.imnUKEKB,
         .objectName = "imnUKEKB",
         .format = QStringLiteral("0"),
         .caption = QStringLiteral("下請区分"),
         .twips = {Left, rowTop(9), 2100, 345},
         .min = -9,
         .max = 9},
        nameLabel(&s.lblUKEKB, "lblUKEKB", {name, rowTop(9), 3600, 345}),

        {.member = &s.imnKINGAKU,
         .objectName = "imnKINGAKU",
         .format = QStringLiteral("##,###,###,###"),
         .caption = QStringLiteral("契 約 金"),
         .twips = {Right, rowTop(0), 3900, 345},
         .max = MaxAmount},
        {.member = &s.imnTAX,
         .objectName = "imnTAX",
         .format = amountTyped,
         .caption = QStringLiteral("消 費 税"),
         .twips = {Right, rowTop(1), 3900, 345},
         .max = MaxAmount,
         .displayFormat = amountShown},
        {.member = &s.imnZIKKOKIN,
         .objectName = "imnZIKKOKIN",
         .format = amountTyped,
         .caption = QStringLiteral("実行予算"),
         .twips = {Right, rowTop(2), 3900, 345},
         .max = MaxAmount,
         .displayFormat = amountShown},
        {.member = &s.imnPC,
         .objectName = "imnPC",
         .format = amountTyped,
         .caption = QStringLiteral("ﾌﾟﾚｾｽｺﾝｸﾘｰﾄ"),
         .twips = {Right, rowTop(3), 3900, 345},
         .max = MaxAmount,
         .displayFormat = amountShown},
        {.member = &s.Label5,
         .objectName = "Label5",
         .format = QStringLiteral("合計金額"),
         .twips = {Right + 60, rowTop(4) + 60}},
        nameLabel(&s.lblGOUKEI, "lblGOUKEI", {Right + 1440, rowTop(4), 2460, 345}),
        {.member = &s.imtKKYACD,
         .objectName = "imtKKYACD",
         .caption = QStringLiteral("顧 客 名"),
         .twips = {Right, rowTop(5), 2500, 345},
         .ime = Off},
        nameLabel(&s.lblKKYACD, "lblKKYACD", {rightName, rowTop(5), 4200, 345}),
        {.member = &s.imdSTARTYM,
         .objectName = "imdSTARTYM",
         .format = QStringLiteral("yyyy/mm/dd"),
         .caption = QStringLiteral("着工年月日"),
         .twips = {Right, rowTop(6), 3000, 345}},
        {.member = &s.imdENDYM,
         .objectName = "imdENDYM",
         .format = QStringLiteral("yyyy/mm/dd"),
         .caption = QStringLiteral("完成予定年月"),
         .twips = {Right, rowTop(7), 3000, 345}},
        {.member = &s.imtTANTOCD,
         .objectName = "imtTANTOCD",
         .caption = QStringLiteral("工事担当者"),
         .twips = {Right, rowTop(8), 2500, 345},
         .ime = Off},
        nameLabel(&s.lblTANTOCD, "lblTANTOCD", {rightName, rowTop(8), 4200, 345}),
        {.member = &s.imtEIGYOCD,
         .objectName = "imtEIGYOCD",
         .caption = QStringLiteral("営業担当者"),
         .twips = {Right, rowTop(9), 2500, 345},
         .ime = Off},
        nameLabel(&s.lblEIGYOCD, "lblEIGYOCD", {rightName, rowTop(9), 4200, 345}),
    };
}

}  // namespace

// The order matters: addControls makes the boxes, describeRecord hands them to the base class, and
// the checks, search and pickers then take the box pointers by value, so they cannot be set up
// earlier.
KJM0012::KJM0012(QWidget* parent) : RecordMaster(parent)
{
    setObjectName(QStringLiteral("KJM0012"));
    setWindowTitle(QStringLiteral("工事名個別入力"));
    addControls();
    describeRecord();

    // Offers the short name as the full name, but just while the full name is empty, so one
    // already typed or loaded is not overwritten.
    setEnterCheck(imtKOJINM, [this] {
        if (imtKOJINAME->text().isEmpty())
            imtKOJINAME->setText(storedText(imtKOJINM->text()));
        return true;
    });
    // The work type is the one lookup here that holds the entry back. A failed read returns false
    // without MSG0110, since it does not show that the code is unknown; a code with no name, or an
    // empty one, gets the message.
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
    // Makes the check for the codes that may stay without a name: the result of checkCode is not
    // used and the entry passes in any case. The lambda copies the box and label pointers and the
    // master's description, so it does not depend on this function's parameters after the call.
    auto nameCheck = [this](widgets::ImBox* box, QLabel* label, const shell::MasterTable& master) {
        setEnterCheck(box, [=, this] {
            // A master with number codes must be paired with an ImNumber box: the static_cast does
            // not test it, and any other box would be undefined behaviour.
            const QVariant key = master.textCodes() ? QVariant(storedText(box->text()))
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

    // The list is read in full before the picker opens, and a failed read opens none.
    setSearch(imnKOJICD, [this] {
        shell::CodeList rows;
        if (databaseWork([&] { rows = shell::FillKojiListByCompletion(); }))
            shell::ShowPicker(keyPickerTarget(imtKOJINAME), rows, QStringLiteral("工事検索"));
    });
    // Each entry ties a code box to its name label, the function that fills the list and the
    // picker's title. The two staff boxes share one list and differ in title.
    setPickers({{imnBUCD, lblBUCD, shell::FillBumeList, QStringLiteral("建築工種検索")},
                {imnBASYOCD, lblBASYOCD, shell::FillBasyoList, QStringLiteral("工事場所検索")},
                {imnKEISKB, lblKEISKB, shell::FillKkubList, QStringLiteral("契約区分検索")},
                {imnUKEKB, lblUKEKB, shell::FillUkkbList, QStringLiteral("下請区分検索")},
                {imtKKYACD, lblKKYACD, shell::FillKkyaList, QStringLiteral("顧客名検索")},
                {imtTANTOCD, lblTANTOCD, shell::FillSyaiList, QStringLiteral("工事担当者検索")},
                {imtEIGYOCD, lblEIGYOCD, shell::FillSyaiList, QStringLiteral("営業担当者検索")}});

    // The call gives three values; just the new rate is kept, for enterAmount. The old rate and
    // the revision date are dropped, so the tax filled in on this screen does not depend on a
    // date.
    int oldRate = 0;
    QDate revision;
    databaseWork([&] { shell::GetTaxRates(oldRate, newRate_, revision); });

    finishLoad(15000, 10000);
}

// Tells the base class how a stored project maps to the boxes: the key, the column of each box,
// the labels and the order of the inputs. A box added to controlTable needs its column and its
// place among the inputs here as well.
void KJM0012::describeRecord()
{
    setRecordKey(kProjectTable, QStringLiteral("KOJICD"), imnKOJICD, QStringLiteral("MSG0060"));
    using masters::RecordColumn;
    // Marks the money columns and also the two other columns whose boxes take decimals, the
    // related project code and the floor area.
    const RecordColumn::Kind amount = RecordColumn::Amount;
    setColumns({{"NENDO", imnNENDO},
                {"KANSEIYM", imdKANSEIYM},
                {"KOJINM", imtKOJINM},
                {"KOJINAME", imtKOJINAME},
                {"KANKOJICD", imnKANKOJICD, amount},
                {"BUCD", imnBUCD},
                {"BASYOCD", imnBASYOCD},
                {"KINGAKU", imnKINGAKU, amount},
                {"Tax", imnTAX, amount},
                {"ZIKKOKIN", imnZIKKOKIN, amount},
                {"PC", imnPC, amount},
                {"MENSEKI", imnMENSEKI, amount},
                {"KEISKB", imnKEISKB},
                {"UKEKB", imnUKEKB},
                {"KKYACD", imtKKYACD},
                {"Startym", imdSTARTYM},
                {"Endym", imdENDYM},
                {"TANTOCD", imtTANTOCD},
                {"EIGYOCD", imtEIGYOCD}});
    // This column has no box on the screen, so it cannot go in the list above and is named
    // separately.
    setKeptColumns({QStringLiteral("KOUKI")});
    // The total is in this list too, though it shows a computed sum and not the name of a code.
    setNameLabels({lblBUCD, lblBASYOCD, lblKEISKB, lblUKEKB, lblKKYACD, lblTANTOCD, lblEIGYOCD, lblGOUKEI});
    // The order runs down the left column and then the right one, the same as in controlTable.
    setRecordInputs({imnKOJICD,  imnNENDO,   imdKANSEIYM, imtKOJINM, imtKOJINAME, imnKANKOJICD, imnBUCD,
                     imnBASYOCD, imnMENSEKI, imnKEISKB,   imnUKEKB,  imnKINGAKU,  imnTAX,       imnZIKKOKIN,
                     imnPC,      imtKKYACD,  imdSTARTYM,  imdENDYM,  imtTANTOCD,  imtEIGYOCD});
    addEnterKey(imnKOJICD, widgets::Key::Right);
    addUpKey(imnKOJICD, widgets::Key::Left);
    // Up follows the tab order, which differs from Enter's in three places.
    setPreviousInput(imnMENSEKI, imnPC);
    // By the list above, Up from the amount would lead to imnUKEKB. With the three settings, Up
    // from the customer goes through imnUKEKB, imnKEISKB and imnMENSEKI to imnPC, then up the
    // amounts to imnKINGAKU, and from there to imnBASYOCD.
    setPreviousInput(imnKINGAKU, imnBASYOCD);
    setPreviousInput(imtKKYACD, imnUKEKB);
}

void KJM0012::addControls()
{
    widgets::AddControls(this, controlTable(*this));
    // The frame covers the area of the code box, and the two are siblings, so stacking decides
    // which is seen and gets the clicks: the frame goes to the bottom, the box to the top.
    cfrGyosCD->lower();
    imnKOJICD->raise();
    lblGOUKEI->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The names read in the screen's own font, as its boxes do.
    for (QLabel* label : {lblBUCD, lblBASYOCD, lblKEISKB, lblUKEKB, lblKKYACD, lblTANTOCD, lblEIGYOCD, lblGOUKEI})
        label->setFont(imtKOJINAME->font());

    functionKeyBar()->setButtonLefts({120, 1320, 2520, 3720, 5100, 6300, 7500, 8700, 10080, 11280, 12480, 13680}, 1150);
    placeFunctionKeyBar(8760);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    // Lies 120 twips above the function keys at 8760. The position and length scale with the
    // screen's dpi, while the height is a fixed 2 pixels.
    line->setGeometry(0, widgets::twipsToPixels(8640, this), widgets::twipsToPixels(15000, this), 2);
}

// Completes what the columns alone do not give: the names for the loaded codes and the total. The
// stored tax and budget are left as loaded.
void KJM0012::recordLoaded()
{
    showNames();
    // The amount the box now shows is the one an unchanged Enter passes through.
    rememberedAmount_ = imnKINGAKU->value();
    showTotal();
}

// Fills in a new project's defaults: its own code as the related code, and the certificate class
// as the contract class. The remembered amount becomes 0, so the first amount other than 0 gets
// its tax from enterAmount.
void KJM0012::recordStarted()
{
    imnKANKOJICD->setValue(ProjectCode(imnKOJICD->value()));
    imnKEISKB->setValue(shell::codes::CertificateClass);
    // The default class is shown with its name, as a typed one is.
    databaseWork([this] { lblKEISKB->setText(shell::GetKkubName(shell::codes::CertificateClass)); });
    rememberedAmount_ = 0;
    showTotal();
}

// Forgets the computed tax and budget along with the total; otherwise the next project's values
// could be taken for computed ones just because they equal the last project's.
void KJM0012::screenCleared()
{
    lblGOUKEI->clear();
    computedTax_.reset();
    computedBudget_.reset();
}

// Names the columns whose present values came from the contract amount; for any column but KINGAKU
// there are none. If enterAmount put 1000 in the tax box and it still holds 1000, Tax is listed;
// after 999 is typed over it, it is not. With nothing computed since the last clearing, the list
// is empty.
QStringList KJM0012::computedFrom(const QString& column) const
{
    if (column != u"KINGAKU"_qs)
        return {};
    // A tax or budget typed over what the amount gave is a field of its own.
    QStringList derived;
    if (computedTax_ && imnTAX->value() == *computedTax_)
        derived << QStringLiteral("Tax");
    if (computedBudget_ && imnZIKKOKIN->value() == *computedBudget_)
        derived << QStringLiteral("ZIKKOKIN");
    return derived;
}

// Looks up all seven names in one piece of database work with one Lookups. It gives no message of
// its own for a code without a name, as a stored project has to be shown whatever its codes are.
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

// Derives the tax and the budget from the amount under different rules: the tax follows each
// change of the amount, while the budget is filled in just when it is 0. So if the amount goes
// from 1000 to 2000, the tax is computed again, but a budget already filled in stays.
void KJM0012::enterAmount()
{
    const double amount = imnKINGAKU->value();
    // Passing Enter over an unchanged amount must not replace a tax corrected by hand.
    if (amount != rememberedAmount_) {
        imnTAX->setValue(ContractTax(amount, newRate_));
        // Read back from the box and not taken from ContractTax, so any rounding or limit the box
        // applies is included and the exact comparison in computedFrom holds.
        computedTax_ = imnTAX->value();
    }
    if (imnZIKKOKIN->value() == 0) {
        imnZIKKOKIN->setValue(DefaultBudget(amount, shell::shared().BudgetRate));
        computedBudget_ = imnZIKKOKIN->value();
    }
    // Must come after the comparison above; set earlier, it would make every amount look unchanged
    // and the tax would never be computed.
    rememberedAmount_ = amount;
    showTotal();
}

// The total is the amount plus the tax, without the budget or imnPC: 1000000 and 50000 show as
// 1,050,000. It does not update by itself, so code that sets either box has to call this
// afterwards.
void KJM0012::showTotal()
{
    lblGOUKEI->setText(text::Format(imnKINGAKU->value() + imnTAX->value(), QStringLiteral("#,##0")));
}

TAKUCHO_REGISTER_SCREEN(KJM0012);

}  // namespace projects
