/*
 * Builds the financial account grid on the shared GridMaster and adds a note panel and a
 * major-account search. Entering a major-account number looks up its name and writes it into the
 * label cell beside it, and the picker is aimed at the same two cells. Focus decides whether the
 * search is on offer: cellFocused() sets the flag that both the button and search() go by.
 */
#include "masters/financial_account_master.h"

#include "platform/widgets/fonts.h"
#include "platform/widgets/units.h"
#include "shell/forms.h"
#include "shell/lookups.h"
#include "shell/menu.h"
#include "shell/picker.h"
#include "shell/pickerlists.h"

#include <QLabel>
#include <QPushButton>

namespace masters {

using widgets::ImeMode::Hiragana;
using widgets::ImeMode::Off;

namespace {

// Positions in the column list of financialAccountConfig(), counted from 0. Inserting or moving a
// column there means changing these too, or the lookup would read and overwrite the wrong cells.
constexpr int kDaiCodeCol = 2;
constexpr int kDaiNameCol = 3;

const QStringList kNote{
    u"※作表№について"_qs,
    u"■作表№は大科目が経費の場合のみ入力してください。"_qs,
    u"■作表№は経費の内訳を作表するときのｸﾞﾙｰﾌﾟ番号となります"_qs,
    u"■同じｸﾞﾙｰﾌﾟ番号は９個以下記入してください。（１０個以上指定した場合は１０個目以降は作表されません）"_qs,
    u"■ｸﾞﾙｰﾌﾟ番号は１から９までが使用できます。"_qs,
    u"■財務勘定科目は4桁以内の数字を記入、税区分も財務ソフトの税区分を2桁以内で入力"_qs,
    u"ただし、財務ソフトへのリンクをご使用にならない場合は、記入の必要はありません"_qs,
};

}  // namespace

GridMasterConfig financialAccountConfig()
{
    GridMasterConfig c;
    c.caption = QStringLiteral("財務科目ﾏｽﾀ保守");
    c.table = QStringLiteral("ZAIM_MST");
    c.codeField = QStringLiteral("ZAIMCD");
    c.nameCaption = QStringLiteral("財務科目名");
    c.widthTwips = 15360;
    c.gridTwips = {120, 240, 11400, 6345};
    // 0 is a valid account code on this screen.
    c.lowestCode = 0;
    c.nameNeeded = NameNeeded::CodeNotEmpty;
    c.codeCheckOnEnter = false;
    c.rowKeys = false;
    c.gridErrorIsRequired = true;
    c.imeOffOnLeave = true;
    // The last two numbers of a column are a row step and the next column. The major-account
    // number goes from column 2 straight to 4, past the name in column 3, which is a label filled
    // by enterCell().
    c.columns = {
        {u"財務科目№"_qs, u"ZAIMCD"_qs, 100, 2, Off, CellKind::Number, OnEnter::Trim, 0, 1},
        {u"財務科目名"_qs, u"ZAIMNM"_qs, 120, 10, Hiragana, CellKind::Text, OnEnter::TrimAndCut, 0, 2},
        {u"大科目№"_qs, u"DAICD"_qs, 80, 1, Off, CellKind::Number, OnEnter::AsTyped, 0, 4},
        {u"大科目名"_qs, u"DAINM"_qs, 120, 10, Hiragana, CellKind::Text, OnEnter::TrimAndCut, 0, -1,
         widgets::ColStyle::Label},
        {u"作表№"_qs, u"GCODE"_qs, 80, 1, Off, CellKind::Number, OnEnter::Trim, 0, 5},
        {u"財務勘定科目"_qs, u"KCode"_qs, 120, 4, Off, CellKind::Number, OnEnter::Trim, 0, 6},
        {u"税区分"_qs, u"HCode"_qs, 120, 4, Off, CellKind::Number, OnEnter::Trim, 1, 0},
    };
    return c;
}

// A text that gives no code, or a number above 32767, ends with an empty name before any lookup:
// 40000 never reaches the database. The bound also keeps the 64-bit code within int for the cast.
QString majorAccountNameFor(const QString& typedCode)
{
    const auto code = codeOf(typedCode);
    if (!code || *code > 32767)
        return QString();
    return shell::GetDaiName(static_cast<int>(*code));
}

KJM0060::KJM0060(QWidget* parent) : GridMaster(financialAccountConfig(), parent)
{
    setObjectName(QStringLiteral("KJM0060"));
    grid()->setObjectName(QStringLiteral("pfgZaim"));

    note_ = new QLabel(kNote.join(u"\n\n"_qs), this);
    note_->setObjectName(QStringLiteral("Label1"));
    note_->setWordWrap(true);
    note_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    note_->setFrameShape(QFrame::Box);
    note_->setAutoFillBackground(true);
    note_->setStyleSheet(QStringLiteral("background-color: #C0FFC0;"));
    note_->setFont(widgets::screenFont(QStringLiteral("ＭＳ 明朝"), 12));
    // The note starts where the grid ends, at 120 + 11400 = 11520 twips, and its right edge at
    // 15135 stays within the form's 15360. A wider grid would need the note moved.
    note_->setGeometry(widgets::twipsToPixels(11520, this), widgets::twipsToPixels(240, this),
                       widgets::twipsToPixels(3615, this), widgets::twipsToPixels(6495, this));

    // The 検索 button opens the picker; the F9 key itself does nothing here.
    setFunctionKey(9, QStringLiteral("   検索         ( &S )"), [this] { search(); });
    connect(this, &FunctionKeyForm::formKeyDown, this, [](widgets::KeyArgs* key) {
        if (key->keyCode == widgets::Key::F(9))
            key->swallow();
    });
    // The search stays off until cellFocused() reports the major-account number.
    cmdF(9)->setEnabled(false);
}

void KJM0060::cellFocused(int, int col)
{
    searchFlag_ = col == kDaiCodeCol;
    cmdF(9)->setEnabled(searchFlag_);
}

bool KJM0060::enterCell(int row, int col)
{
    if (col != kDaiCodeCol)
        return true;
    // The name follows the number: one not on file, no number and a
    // cleared cell all leave no name behind.
    QString name;
    // A failed lookup is not the same as an unknown number: the cell is held and the old name
    // kept, since the right name could not be found out.
    if (!shell::RunWithErrorBox([&] { name = majorAccountNameFor(grid()->cellText(row, col)); })) {
        grid()->holdCell();
        return false;
    }
    grid()->setCellText(row, kDaiNameCol, name);
    return true;
}

void KJM0060::search()
{
    // The flag is tested again because search() is public and can be called without the button.
    if (!searchFlag_)
        return;
    shell::CodeList list;
    if (!shell::RunWithErrorBox([&] { list = shell::FillDaiList(); }))
        return;
    // The hold is set before the picker opens, and only once the list has been read, so a failed
    // read leaves the grid as it was.
    grid()->setCellErrorHold(true);
    // The row is taken now, so the choice goes to the row the search was started from.
    shell::ShowPicker(shell::GridPickerTarget(grid(), grid()->row(), kDaiCodeCol, kDaiNameCol), list,
                      QStringLiteral("財務大科目検索"));
}

}  // namespace masters

using masters::KJM0060;
TAKUCHO_REGISTER_SCREEN(KJM0060);
