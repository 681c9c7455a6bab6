// The function-key bar CmdF1 .. CmdF12 and the window every keyboard screen
// is built on. The window sees each key before the focused control and maps
// F1 .. F12 (and Esc) to its buttons' actions in one of three regimes; it
// also runs the input navigation of its boxes: Enter, Tab and Down check
// the box and move on, Up moves back, Shift is not looked at.
//
// A screen derives from FunctionKeyForm, names its buttons and their
// actions, lists its inputs in order with their checks, and is done:
//
//     setFunctionKey(1, "　終了　     ( &X )", [this] { close(); });
//     setFunctionKey(9, "   検索         ( &S )", [this] { search(); });
//     setInputOrder({cdtYMD, cnbGyosCD});
//     setEnterCheck(cnbGyosCD, [this] { return lookUpVendor(); });
#pragma once

#include "platform/widgets/keys.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QPushButton;

namespace widgets {

// Twelve buttons named CmdF1 .. CmdF12 along the bottom of a screen.
class FunctionKeyBar : public QWidget {
    Q_OBJECT
public:
    explicit FunctionKeyBar(QWidget* parent = nullptr);
    QPushButton* button(int n) const;  // 1 .. 12
    // Button lefts in twips, and their size (950 by 615 as a rule).
    void setButtonLefts(const QList<int>& leftsTwips, int widthTwips = 950, int heightTwips = 615);

private:
    std::array<QPushButton*, 12> buttons_{};
};

enum class KeyRegime {
    Entry,   // entry screens, masters, list editors, evaluation editors
    Report,  // report, export and maintenance screens
    Search,  // search dialogs and the project list printer: F1 and Esc
};

enum class KeyMapping {
    PassOn,       // the key goes on to the focused control
    WhenEnabled,  // runs the button's action while the button is enabled; swallowed always
    Always,       // runs the action whatever the button's state; swallowed
};

class FunctionKeyForm : public QWidget {
    Q_OBJECT
public:
    explicit FunctionKeyForm(KeyRegime regime, QWidget* parent = nullptr);
    ~FunctionKeyForm() override;

    FunctionKeyBar* functionKeyBar() const { return bar_; }
    QPushButton* cmdF(int n) const { return bar_->button(n); }

    // Key Fn and its button run the action; the caption goes on the button.
    // On report screens only the buttons given a key are shown.
    void setFunctionKey(int n, const QString& caption, std::function<void()> action);
    void setKeyMapping(int n, KeyMapping mapping);  // changes the regime's rule for Fn
    KeyMapping keyMapping(int n) const;
    // Before Fn's action a date box holding no date is refused, unless `when`
    // holds: 終了 of a screen with nothing loaded closes whatever a box holds.
    void setLeavesDatesUnchecked(int n, std::function<bool()> when);
    // Fn's button leaves the screen (終了): the focus moving to it raises no
    // date box's refusal, so a click on it does what the key does.
    void setLeavesScreen(int n);
    void setEscapeAction(std::function<void()> action);  // CmdESC of the search regime
    // Runs Fn as the key does (its mapping decides); true when the key was taken.
    bool pressFunctionKey(int n);
    void enableFunctionKeys(bool enabled);  // CmdF2 .. CmdF12

    // Outer size in twips, and the bar's top in twips.
    void setSizeTwips(int width, int height);
    void placeFunctionKeyBar(int topTwips);

    // --- input navigation ---
    // The inputs in their order; Enter, Tab and Down go to the next one that
    // is enabled, Up to the previous one.
    void setInputOrder(const QList<QWidget*>& inputs);
    // The check of an input: false keeps the focus in it (the check shows
    // its message). A check that moved the focus itself is left alone.
    void setEnterCheck(QWidget* input, std::function<bool()> check);
    // Where Enter or Up goes from an input when it is not the next or
    // previous in order; nullptr keeps the focus in it.
    void setNextInput(QWidget* input, QWidget* next);
    void setPreviousInput(QWidget* input, QWidget* previous);
    // Also moves on with these keys (Right in a project code box, say).
    void addEnterKey(QWidget* input, int keyCode);
    void addUpKey(QWidget* input, int keyCode);

    // --- storing and closing ---
    // What the screen stores before it closes: false (after its message)
    // keeps the window open. The close box, 終了 and the main window's exit
    // all run it; only unload() closes without it.
    void setStoreStep(std::function<bool()> store);
    // 終了: the store step, then the window closes; false when it stayed.
    bool storeAndClose();
    // Closes without the store step (中止 of a master, a load that failed).
    void unload();
    // Runs a save or a delete with the window taking no input meanwhile:
    // keys, clicks and closes that arrive while it runs (the progress
    // window lets pending events run) are dropped, so no second save can
    // start inside the first. Returns what the work returned; a step run
    // inside another is part of it.
    bool runStoring(const std::function<bool()>& work);
    bool isStoring() const { return storing_; }

signals:
    // Every key the window sees, before the regime maps it; a screen may
    // swallow it.
    void formKeyDown(widgets::KeyArgs* key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Runs when a key reached the window; true takes the key.
    virtual bool formKey(KeyArgs& key);

private:
    struct Navigation {
        std::function<bool()> check;
        bool hasNext = false;
        QPointer<QWidget> next;
        bool hasPrevious = false;
        QPointer<QWidget> previous;
        QList<int> enterKeys;
        QList<int> upKeys;
    };
    bool navigate(QWidget* input, KeyArgs& key);
    void focusNext(QWidget* input);
    void focusPrevious(QWidget* input);
    void attach(QWidget* input);
    Navigation& navigation(QWidget* input);
    bool refusesDatesFirst(int n) const;

    KeyRegime regime_;
    FunctionKeyBar* bar_;
    std::array<std::function<void()>, 13> actions_{};
    std::array<KeyMapping, 13> mappings_{};
    std::array<std::function<bool()>, 13> datesUnchecked_{};
    std::function<void()> escape_;
    QList<QPointer<QWidget>> order_;
    QHash<QWidget*, Navigation> navigation_;
    const QEvent* lastEvent_ = nullptr;
    int lastKey_ = 0;
    QPointer<QWidget> lastReceiver_;
    std::function<bool()> store_;
    bool storing_ = false;
    bool unloading_ = false;
};

}  // namespace widgets
