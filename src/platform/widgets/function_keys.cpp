#include "platform/widgets/function_keys.h"

#include "platform/widgets/caption_button.h"
#include "platform/widgets/fonts.h"
#include "platform/widgets/form_helpers.h"
#include "platform/widgets/inputbox.h"
#include "platform/widgets/units.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace widgets {

// --- the bar ---

FunctionKeyBar::FunctionKeyBar(QWidget* parent) : QWidget(parent)
{
    const QFont font = screenFont(QStringLiteral("ＭＳ Ｐ明朝"), 9.75);
    for (int n = 1; n <= 12; ++n) {
        auto* b = new CaptionButton(this);
        b->setObjectName(QStringLiteral("CmdF%1").arg(n));
        b->setFont(font);
        // Enter on a focused button presses it, as the last input hands
        // the cursor to 印刷 or 実行.
        b->setAutoDefault(true);
        buttons_[static_cast<size_t>(n - 1)] = b;
    }
    setButtonLefts({45, 990, 1950, 2895, 3990, 4950, 5895, 6840, 7995, 8940, 9900, 10845});
}

QPushButton* FunctionKeyBar::button(int n) const
{
    return n >= 1 && n <= 12 ? buttons_[static_cast<size_t>(n - 1)] : nullptr;
}

void FunctionKeyBar::setButtonLefts(const QList<int>& leftsTwips, int widthTwips, int heightTwips)
{
    int right = 0;
    for (int n = 1; n <= 12 && n <= leftsTwips.size(); ++n) {
        placeTwips(button(n), leftsTwips[n - 1], 0, widthTwips, heightTwips);
        right = std::max(right, leftsTwips[n - 1] + widthTwips);
    }
    setFixedSize(twipsToPixels(right + 45, this), twipsToPixels(heightTwips, this));
}

// --- the window ---

namespace {

// What a user does to a window: keys, clicks, the wheel.
bool takesInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::InputMethod: return true;
    default: return false;
    }
}

}  // namespace

FunctionKeyForm::FunctionKeyForm(KeyRegime regime, QWidget* parent) : QWidget(parent), regime_(regime)
{
    setFont(screenFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    bar_ = new FunctionKeyBar(this);
    mappings_.fill(KeyMapping::PassOn);
    switch (regime) {
    case KeyRegime::Entry:
        mappings_[1] = KeyMapping::Always;
        for (int n = 2; n <= 12; ++n)
            mappings_[static_cast<size_t>(n)] = KeyMapping::WhenEnabled;
        break;
    case KeyRegime::Report:
        mappings_[7] = KeyMapping::Always;
        mappings_[12] = KeyMapping::Always;
        mappings_[9] = KeyMapping::WhenEnabled;
        break;
    case KeyRegime::Search: mappings_[1] = KeyMapping::Always; break;
    }
    // Screens without the full bar show only the buttons they use.
    if (regime != KeyRegime::Entry)
        for (int n = 1; n <= 12; ++n)
            cmdF(n)->hide();
    placeFunctionKeyBar(6800);
    qApp->installEventFilter(this);
}

FunctionKeyForm::~FunctionKeyForm()
{
    qApp->removeEventFilter(this);
    // The inputs outlive the navigation while the window's children go.
    for (auto it = navigation_.cbegin(); it != navigation_.cend(); ++it)
        disconnect(it.key(), &QObject::destroyed, this, nullptr);
    navigation_.clear();
}

void FunctionKeyForm::setFunctionKey(int n, const QString& caption, std::function<void()> action)
{
    QPushButton* b = cmdF(n);
    if (!b)
        return;
    b->setText(caption);
    b->show();
    actions_[static_cast<size_t>(n)] = std::move(action);
    b->disconnect(this);
    connect(b, &QPushButton::clicked, this, [this, n] {
        if (refusesDatesFirst(n) && RefuseInvalidDates(this))
            return;
        if (auto a = actions_[static_cast<size_t>(n)])
            a();
    });
}

void FunctionKeyForm::setKeyMapping(int n, KeyMapping mapping)
{
    if (n >= 1 && n <= 12)
        mappings_[static_cast<size_t>(n)] = mapping;
}

KeyMapping FunctionKeyForm::keyMapping(int n) const
{
    return n >= 1 && n <= 12 ? mappings_[static_cast<size_t>(n)] : KeyMapping::PassOn;
}

void FunctionKeyForm::setLeavesDatesUnchecked(int n, std::function<bool()> when)
{
    if (n >= 1 && n <= 12)
        datesUnchecked_[static_cast<size_t>(n)] = std::move(when);
}

void FunctionKeyForm::setLeavesScreen(int n)
{
    if (QPushButton* b = cmdF(n))
        SetLeavesScreen(b);
}

bool FunctionKeyForm::refusesDatesFirst(int n) const
{
    const auto& unchecked = datesUnchecked_[static_cast<size_t>(n)];
    return !(unchecked && unchecked());
}

void FunctionKeyForm::setEscapeAction(std::function<void()> action) { escape_ = std::move(action); }

bool FunctionKeyForm::pressFunctionKey(int n)
{
    const KeyMapping m = keyMapping(n);
    if (m == KeyMapping::PassOn)
        return false;
    // Entry screens take every function key; the others only the keys of
    // the buttons they carry.
    if (regime_ != KeyRegime::Entry && !actions_[static_cast<size_t>(n)])
        return false;
    if (m == KeyMapping::WhenEnabled && !cmdF(n)->isEnabled())
        return true;
    // A date box holding no date keeps the cursor, whatever the key.
    if (refusesDatesFirst(n) && RefuseInvalidDates(this))
        return true;
    // A copy: the action may set the key's action anew.
    if (auto a = actions_[static_cast<size_t>(n)])
        a();
    return true;
}

void FunctionKeyForm::enableFunctionKeys(bool enabled) { EnableFunctionKeys(this, enabled); }

void FunctionKeyForm::setSizeTwips(int width, int height)
{
    resize(twipsToPixels(width, this), twipsToPixels(height, this));
}

void FunctionKeyForm::placeFunctionKeyBar(int topTwips) { bar_->move(0, twipsToPixels(topTwips, this)); }

bool FunctionKeyForm::formKey(KeyArgs& key)
{
    emit formKeyDown(&key);
    if (key.swallowed())
        return true;
    if (key.keyCode >= Key::F1 && key.keyCode <= Key::F12 && !(key.shift & (ShiftState::Ctrl | ShiftState::Alt)))
        return pressFunctionKey(key.keyCode - Key::F1 + 1);
    if (key.keyCode == Key::Escape && regime_ == KeyRegime::Search && escape_) {
        auto a = escape_;
        a();
        return true;
    }
    return false;
}

bool FunctionKeyForm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (storing_ && takesInput(type)) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == window())
            return true;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    // Keys of this window's own controls (a child window has its own keys).
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || (w != this && !isAncestorOf(w)) || (w->window() != window()))
        return false;
    if (type == QEvent::KeyRelease) {
        lastEvent_ = nullptr;
        return false;
    }
    // Qt draws a check box's, an option's or a button's focus mark only
    // once Tab has moved the focus in the window; Enter, Up and Down move
    // it here too, and the cursor must not vanish where they leave it.
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    // A key the focused control left alone travels up to its parents; the
    // window has seen it already. Keys sent one after another may reuse one
    // address (Shift, then F1 with Shift), so the key and a strict parent
    // tell a travelling key from a new one.
    const int qtKey = static_cast<QKeyEvent*>(event)->key();
    if (event == lastEvent_ && qtKey == lastKey_ && lastReceiver_ && w != lastReceiver_
        && w->isAncestorOf(lastReceiver_))
        return false;
    lastEvent_ = event;
    lastKey_ = qtKey;
    lastReceiver_ = w;
    KeyArgs k = keyArgsOf(static_cast<QKeyEvent*>(event));
    if (formKey(k)) {
        event->accept();
        return true;
    }
    return false;
}

// --- input navigation ---

FunctionKeyForm::Navigation& FunctionKeyForm::navigation(QWidget* input) { return navigation_[input]; }

void FunctionKeyForm::attach(QWidget* input)
{
    if (!input || navigation_.contains(input))
        return;
    navigation(input);
    if (auto* box = qobject_cast<ImBox*>(input)) {
        QPointer<QWidget> guard(input);
        box->setNavigator([this, guard](KeyArgs& k) { return guard && navigate(guard, k); });
    }
    connect(input, &QObject::destroyed, this, [this, input] { navigation_.remove(input); });
}

void FunctionKeyForm::setInputOrder(const QList<QWidget*>& inputs)
{
    order_.clear();
    for (QWidget* w : inputs) {
        order_.append(w);
        attach(w);
    }
    for (qsizetype i = 1; i < inputs.size(); ++i)
        QWidget::setTabOrder(inputs[i - 1], inputs[i]);
}

void FunctionKeyForm::setEnterCheck(QWidget* input, std::function<bool()> check)
{
    attach(input);
    navigation(input).check = std::move(check);
}

void FunctionKeyForm::setNextInput(QWidget* input, QWidget* next)
{
    attach(input);
    Navigation& n = navigation(input);
    n.hasNext = true;
    n.next = next;
}

void FunctionKeyForm::setPreviousInput(QWidget* input, QWidget* previous)
{
    attach(input);
    Navigation& n = navigation(input);
    n.hasPrevious = true;
    n.previous = previous;
}

void FunctionKeyForm::addEnterKey(QWidget* input, int keyCode)
{
    attach(input);
    navigation(input).enterKeys.append(keyCode);
}

void FunctionKeyForm::addUpKey(QWidget* input, int keyCode)
{
    attach(input);
    navigation(input).upKeys.append(keyCode);
}

bool FunctionKeyForm::navigate(QWidget* input, KeyArgs& key)
{
    const auto it = navigation_.find(input);
    if (it == navigation_.end())
        return false;
    const bool enter = key.keyCode == Key::Return || key.keyCode == Key::Tab || key.keyCode == Key::Down
                       || it->enterKeys.contains(key.keyCode);
    const bool up = key.keyCode == Key::Up || it->upKeys.contains(key.keyCode);
    if (!enter && !up)
        return false;
    key.swallow();
    if (up) {
        focusPrevious(input);
        return true;
    }
    if (const std::function<bool()> check = it->check) {
        QPointer<QWidget> guard(input);
        if (!check() || !guard)
            return true;
        const QWidget* f = QApplication::focusWidget();
        if (f && f != input && isAncestorOf(f))
            return true;  // the check has put the cursor where it belongs
    }
    focusNext(input);
    return true;
}

namespace {

bool takesFocus(const QWidget* w, const QWidget* form)
{
    return w && w->isEnabled() && w->isVisibleTo(form) && w->focusPolicy() != Qt::NoFocus;
}

}  // namespace

void FunctionKeyForm::focusNext(QWidget* input)
{
    const Navigation& n = navigation(input);
    if (n.hasNext) {
        if (n.next)
            n.next->setFocus(Qt::TabFocusReason);
        return;
    }
    for (qsizetype i = order_.indexOf(input) + 1; i > 0 && i < order_.size(); ++i)
        if (takesFocus(order_[i], this)) {
            order_[i]->setFocus(Qt::TabFocusReason);
            return;
        }
}

void FunctionKeyForm::focusPrevious(QWidget* input)
{
    const Navigation& n = navigation(input);
    if (n.hasPrevious) {
        if (n.previous)
            n.previous->setFocus(Qt::BacktabFocusReason);
        return;
    }
    for (qsizetype i = order_.indexOf(input) - 1; i >= 0; --i)
        if (takesFocus(order_[i], this)) {
            order_[i]->setFocus(Qt::BacktabFocusReason);
            return;
        }
}

// --- storing and closing ---

void FunctionKeyForm::setStoreStep(std::function<bool()> store) { store_ = std::move(store); }

bool FunctionKeyForm::storeAndClose()
{
    if (store_ && !runStoring(store_))
        return false;
    unload();
    return true;
}

void FunctionKeyForm::unload()
{
    unloading_ = true;
    close();
}

bool FunctionKeyForm::runStoring(const std::function<bool()>& work)
{
    // A step inside a step (the save that 終了 runs) is part of the same work.
    if (storing_)
        return work();
    storing_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{storing_};
    return work();
}

void FunctionKeyForm::closeEvent(QCloseEvent* event)
{
    // A close that arrives while a save runs would close over it.
    if (storing_) {
        event->ignore();
        return;
    }
    if (!unloading_ && store_ && !runStoring(store_)) {
        event->ignore();
        return;
    }
    unloading_ = true;
    event->accept();
}

}  // namespace widgets
