// The vendor, employee and customer search dialogs KJM0025, KJM0035 and
// KJM0045. The opener names where the pick goes (a shell::PickerTarget) and
// opens one modally; the dialog gathers a code, a kana and a name, fills the
// code picker with the matches, closes and shows the picker, which writes the
// pick into the opener's controls.
//
//     masters::KJM0025::open(shell::PickerTarget::forControl(cnbGyosCD, cfrGyosCD));
#pragma once

#include "platform/widgets/function_keys.h"
#include "shell/picker.h"
#include "shell/pickerlists.h"

#include <QPointer>

class QLabel;
class QPushButton;

namespace widgets {
class ImBox;
class ImNumber;
class ImText;
}  // namespace widgets

namespace masters {

// What the three share: three boxes in a circle (code, kana, name), 抽出 on
// F1 and its button, 中止 on Esc and its button.
class PartySearchDialog : public widgets::FunctionKeyForm {
    Q_OBJECT
public:
    ~PartySearchDialog() override;

    void extract();  // 抽出: search, close, show the picker
    void cancel();   // 中止

    QLabel* lblMessage() const { return lblMessage_; }
    QPushButton* cmdExtract() const { return cmdF(1); }
    QPushButton* cmdEsc() const { return cmdEsc_; }
    shell::PickerTarget* target() const { return target_; }

protected:
    // The dialog takes over the target; it goes to the picker on 抽出.
    PartySearchDialog(shell::PickerTarget* target, const QString& caption);
    // Places the boxes and buttons and opens the dialog empty and centred.
    void layOut(widgets::ImBox* code, widgets::ImText* kana, widgets::ImText* name, int messageLeft, int messageTop,
                int buttonsLeft, int buttonsTop);

    virtual shell::CodeList search() = 0;
    virtual QString pickerTitle() const = 0;
    // After 中止 has closed the dialog. The close box only unloads (for
    // KJM0045 it runs 中止, which does nothing more there).
    virtual void afterCancel() {}

    void showModal();

private:
    QLabel* lblMessage_;
    QPushButton* cmdEsc_;
    QPointer<shell::PickerTarget> target_;
};

// 業者検索: vendors by number, kana and full name.
class KJM0025 : public PartySearchDialog {
    Q_OBJECT
public:
    explicit KJM0025(shell::PickerTarget* target);
    static KJM0025* open(shell::PickerTarget* target);

    widgets::ImNumber* cnbGyosCD;
    widgets::ImText* txtGyosKana;
    widgets::ImText* txtGyosNM;
    QLabel* Label1;

protected:
    shell::CodeList search() override;
    QString pickerTitle() const override { return QStringLiteral("業者検索"); }
    void afterCancel() override;
};

// 社員検索: employees by code, kana and name.
class KJM0035 : public PartySearchDialog {
    Q_OBJECT
public:
    explicit KJM0035(shell::PickerTarget* target);
    static KJM0035* open(shell::PickerTarget* target);

    widgets::ImText* txtSyaiCD;
    widgets::ImText* txtSyaiKana;
    widgets::ImText* txtSyaiNM;

protected:
    shell::CodeList search() override;
    QString pickerTitle() const override { return QStringLiteral("社員検索"); }
    void afterCancel() override;
};

// 顧客検索: customers by code, kana and name.
class KJM0045 : public PartySearchDialog {
    Q_OBJECT
public:
    explicit KJM0045(shell::PickerTarget* target);
    static KJM0045* open(shell::PickerTarget* target);

    widgets::ImText* txtKkyaCD;
    widgets::ImText* txtKkyaKana;
    widgets::ImText* txtKkyaNM;

protected:
    shell::CodeList search() override;
    QString pickerTitle() const override { return QStringLiteral("顧客検索"); }
};

}  // namespace masters
