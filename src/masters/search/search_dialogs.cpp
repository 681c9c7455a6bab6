// The party search dialogs and what sets each apart.
#include "masters/search/search_dialogs.h"

#include "platform/widgets/caption_button.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"
#include "shell/forms.h"
#include "shell/picker.h"

#include <QLabel>
#include <QPushButton>

namespace masters {

namespace {

// A twip is 1/1440 inch, so 360 is a quarter of an inch, or 24 pixels at 96 dpi.
constexpr int BoxHeight = 360;  // twips
constexpr int ButtonWidth = 1215;
constexpr int ButtonHeight = 540;

widgets::ImText* textBox(QWidget* parent, const char* name, const QString& caption, int maxBytes, int imeMode)
{
    auto* box = new widgets::ImText(parent);
    box->setObjectName(QLatin1String(name));
    box->setCaption(caption);
    box->setMaxLength(maxBytes);
    box->setImeMode(imeMode);
    return box;
}

}  // namespace

// Builds only what the three dialogs share; each derived constructor then makes its boxes and
// calls layOut(). The pure virtual search() is reached only through the key and button actions,
// which run once the derived object is complete.
PartySearchDialog::PartySearchDialog(shell::PickerTarget* target, const QString& caption)
    : widgets::FunctionKeyForm(widgets::KeyRegime::Search),
      lblMessage_(new QLabel(QStringLiteral("検索対象条件を下記へ入力して下さい。"), this)),
      cmdEsc_(new widgets::CaptionButton(QStringLiteral("  中    止        ( &E )"), this)), target_(target)
{
    // close() hides the dialog and Qt deletes it later from the event loop. extract() and cancel()
    // may therefore go on after close(), but a pointer kept from open() dangles soon after the
    // dialog has gone.
    setAttribute(Qt::WA_DeleteOnClose);
    // CustomizeWindowHint limits the title bar to the parts named here, so there is no minimise or
    // maximise button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::CustomizeWindowHint);
    // Has to be set before show(), because Qt ignores a change of modality on a visible window
    // until it is shown again.
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(caption);

    lblMessage_->setObjectName(QStringLiteral("lblMessage"));
    lblMessage_->setAlignment(Qt::AlignCenter);
    lblMessage_->setFont(widgets::screenFont(QStringLiteral("ＭＳ 明朝"), 11.25, true));

    const QFont buttonFont = widgets::screenFont(QStringLiteral("ＭＳ Ｐ明朝"), 11.25);
    setFunctionKey(1, QStringLiteral("  抽    出        ( &F )"), [this] { extract(); });
    cmdF(1)->setFont(buttonFont);
    cmdEsc_->setObjectName(QStringLiteral("CmdESC"));
    cmdEsc_->setFont(buttonFont);
    // An auto-default button in a dialog is pressed by Enter, which here has to move between the
    // boxes.
    cmdEsc_->setAutoDefault(false);
    connect(cmdEsc_, &QPushButton::clicked, this, &PartySearchDialog::cancel);
    setEscapeAction([this] { cancel(); });
}

// target_ is null once extract() has handed it on, and a QPointer also clears itself when its
// object is destroyed elsewhere, so nothing is deleted twice.
PartySearchDialog::~PartySearchDialog()
{
    // A target nobody took: the picker never opened for it.
    if (target_)
        delete target_.data();
}

// Called by each derived constructor once its three boxes exist. All positions are in twips, and
// the caller places the boxes themselves.
void PartySearchDialog::layOut(widgets::ImBox* code, widgets::ImText* kana, widgets::ImText* name, int messageLeft,
                               int messageTop, int buttonsLeft, int buttonsTop)
{
    widgets::placeTwips(lblMessage_, messageLeft, messageTop, 4425, 300);
    // The bar holds only CmdF1 here, placed where the dialog has its 抽出.
    functionKeyBar()->setButtonLefts(QList<int>(12, buttonsLeft), ButtonWidth, ButtonHeight);
    placeFunctionKeyBar(buttonsTop);
    // The two buttons touch: with buttonsLeft 4185, 抽出 covers 4185 to 5400 and 中止 covers 5400 to
    // 6615.
    widgets::placeTwips(cmdEsc_, buttonsLeft + ButtonWidth, buttonsTop, ButtonWidth, ButtonHeight);
    // 中止 is a child of the dialog, not of the bar, yet stands at the bar's height; raised, it
    // cannot be covered by the bar.
    cmdEsc_->raise();

    // Enter, Tab and Down go round code -> kana -> name -> code; Up back.
    setInputOrder({code, kana, name});
    setNextInput(name, code);
    setPreviousInput(code, name);
    // The buttons follow the name box in Qt's own focus chain, outside the circle of the three
    // boxes.
    setTabOrder(name, cmdF(1));
    setTabOrder(cmdF(1), cmdEsc_);
}

// show() returns at once, unlike exec(), so open() can still set the focus and return while the
// dialog is up.
void PartySearchDialog::showModal()
{
    widgets::CenterForm(this);
    show();
    raise();
    activateWindow();
}

void PartySearchDialog::extract()
{
    shell::CodeList rows;
    // After a failed search the dialog stays open and keeps its target, so the user can change the
    // criteria and try again.
    if (!shell::RunWithErrorBox([&] { rows = search(); }))
        return;
    // The raw pointer is saved first, since target_ must be null before the dialog is destroyed,
    // or the destructor would delete a target the picker is using.
    shell::PickerTarget* target = target_;
    target_ = nullptr;  // the picker owns it from here
    const QString title = pickerTitle();
    // The dialog is application modal and would block the picker if it were still open. An empty
    // list of rows goes to the picker like any other.
    close();
    shell::ShowPicker(target, rows, title);
}

// target_ is kept, so afterCancel() can still use it to return the focus; the destructor deletes
// it later. Closing comes first because the opener's window is blocked while the dialog is up.
void PartySearchDialog::cancel()
{
    close();
    afterCancel();
}

KJM0025::KJM0025(shell::PickerTarget* target)
    : PartySearchDialog(target, QStringLiteral("業者検索")), cnbGyosCD(new widgets::ImNumber(this)),
      txtGyosKana(textBox(this, "txtGyosKana", QStringLiteral("業者ｶﾅ."), 10, widgets::ImeMode::KatakanaHalf)),
      txtGyosNM(textBox(this, "txtGyosNM", QStringLiteral("業者名."), 40, widgets::ImeMode::Hiragana)),
      Label1(new QLabel(this))
{
    cnbGyosCD->setObjectName(QStringLiteral("cnbGyosCD"));
    cnbGyosCD->setCaption(QStringLiteral("業者№"));
    cnbGyosCD->setRange(-9999, 9999);
    cnbGyosCD->setFormat(QStringLiteral("####"));
    cnbGyosCD->setValue(0);

    widgets::placeTwips(cnbGyosCD, 540, 960, 2865, BoxHeight);
    widgets::placeTwips(txtGyosKana, 540, 1380, 2865, BoxHeight);
    widgets::placeTwips(txtGyosNM, 540, 1800, 6135, BoxHeight);

    // The search finds the typed text anywhere in the kana and the name, and
    // the explanation says so.
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setText(QStringLiteral("■業者№が入力された場合は、その№で検索します。\n"
                                   "■業者カナが入力された場合は、入力されたカナと部分一致するものを検索します。\n"
                                   "■業者名が入力された場合は、入力された業者名と部分一致するものを検索します。\n"
                                   "■複数の項目を入力した場合は、それぞれ該当したものを合わせて検索します。\n"
                                   "■全ての項目に入力が無い場合は、登録されている全件が検索されます。\n"));
    Label1->setFrameShape(QFrame::Box);
    // Without this a QLabel does not paint its Window colour, and the palette below would have no
    // effect.
    Label1->setAutoFillBackground(true);
    QPalette palette = Label1->palette();
    // Visual Basic colours are ordered blue, green, red: C0, FF, C0 gives a light green.
    palette.setColor(QPalette::Window, widgets::fromVbColor(0xC0FFC0));
    Label1->setPalette(palette);
    Label1->setFont(widgets::screenFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    widgets::placeTwips(Label1, 240, 2400, 6495, 1215);

    // Leaving the kana or the name box switches the input method off.
    for (widgets::ImText* box : {txtGyosKana, txtGyosNM})
        connect(box, &widgets::ImBox::lostFocus, this, [box] { widgets::SetImeMode(box, widgets::ImeMode::Off); });

    layOut(cnbGyosCD, txtGyosKana, txtGyosNM, 540, 165, 4185, 3795);
    setSizeTwips(6975, 4920);
}

// The dialog belongs to itself and is deleted on closing; callers need not keep the pointer.
KJM0025* KJM0025::open(shell::PickerTarget* target)
{
    auto* dialog = new KJM0025(target);
    dialog->showModal();
    shell::FocusControl(dialog->cnbGyosCD);
    return dialog;
}

// A typed 0 gives the same search as an emptied box, so 0 cannot be looked up as a vendor number.
shell::CodeList KJM0025::search()
{
    // An emptied number box reads 0: no number criterion.
    const int code = cnbGyosCD->isEmpty() ? 0 : int(cnbGyosCD->value());
    return shell::SearchGyos(code, txtGyosKana->text(), txtGyosNM->text());
}

void KJM0025::afterCancel()
{
    // The opener may have gone in the meantime, so the target is asked before the focus is sent
    // back.
    if (auto* t = target(); t && t->isAlive())
        t->refocus();
}

KJM0035::KJM0035(shell::PickerTarget* target)
    : PartySearchDialog(target, QStringLiteral("社員検索")),
      txtSyaiCD(textBox(this, "txtSyaiCD", QStringLiteral("社員№"), 4, widgets::ImeMode::NoControl)),
      txtSyaiKana(textBox(this, "txtSyaiKana", QStringLiteral("社員カナ"), 10, widgets::ImeMode::KatakanaHalf)),
      txtSyaiNM(textBox(this, "txtSyaiNM", QStringLiteral("社員名"), 8, widgets::ImeMode::Hiragana))
{
    widgets::placeTwips(txtSyaiCD, 1020, 1200, 2475, BoxHeight);
    widgets::placeTwips(txtSyaiKana, 1020, 1620, 3615, BoxHeight);
    widgets::placeTwips(txtSyaiNM, 1020, 2025, 3615, BoxHeight);
    layOut(txtSyaiCD, txtSyaiKana, txtSyaiNM, 480, 225, 3165, 3000);
    setSizeTwips(5820, 3750);
}

KJM0035* KJM0035::open(shell::PickerTarget* target)
{
    auto* dialog = new KJM0035(target);
    dialog->showModal();
    shell::FocusControl(dialog->txtSyaiCD);
    return dialog;
}

// The code is passed as text, unlike the vendor number, so leading zeros stay: 0012 is not turned
// into 12.
shell::CodeList KJM0035::search()
{
    return shell::SearchSyai(txtSyaiCD->text(), txtSyaiKana->text(), txtSyaiNM->text());
}

void KJM0035::afterCancel()
{
    // Back to the employee code box of the employee master, the one opener.
    if (auto* t = target(); t && t->isAlive())
        t->refocus();
}

// afterCancel() is not overridden here, so 中止 closes the dialog and sends the focus nowhere in
// particular.
KJM0045::KJM0045(shell::PickerTarget* target)
    : PartySearchDialog(target, QStringLiteral("顧客検索")),
      txtKkyaCD(textBox(this, "txtKkyaCD", QStringLiteral("顧客№"), 7, widgets::ImeMode::NoControl)),
      txtKkyaKana(textBox(this, "txtKkyaKana", QStringLiteral("顧客カナ"), 10, widgets::ImeMode::KatakanaHalf)),
      txtKkyaNM(textBox(this, "txtKkyaNM", QStringLiteral("顧客名"), 20, widgets::ImeMode::Hiragana))
{
    widgets::placeTwips(txtKkyaCD, 1035, 1200, 2520, BoxHeight);
    widgets::placeTwips(txtKkyaKana, 1035, 1620, 3600, BoxHeight);
    widgets::placeTwips(txtKkyaNM, 1035, 2040, 4080, BoxHeight);
    layOut(txtKkyaCD, txtKkyaKana, txtKkyaNM, 435, 210, 3270, 3400);
    setSizeTwips(5820, 4155);
}

KJM0045* KJM0045::open(shell::PickerTarget* target)
{
    auto* dialog = new KJM0045(target);
    dialog->showModal();
    shell::FocusControl(dialog->txtKkyaCD);
    return dialog;
}

shell::CodeList KJM0045::search()
{
    return shell::SearchKkya(txtKkyaCD->text(), txtKkyaKana->text(), txtKkyaNM->text());
}

}  // namespace masters
