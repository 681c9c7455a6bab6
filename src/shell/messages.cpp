/*
 * Turns a message identifier or a literal text into a modal box and the number of the button
 * chosen. A catalogue message is prepared first: the file is read, split into items, searched for
 * the identifier and given its parameter. The result becomes a MessageBoxSpec, which goes to the
 * installed presenter, or to execMessageBox when none is installed. The presenter, the text last
 * prepared and the complaints already shown live in function statics, so they are shared by the
 * whole program.
 */
#include "shell/messages.h"

#include "platform/profile/profile.h"
#include "platform/text/bytetext.h"
#include "platform/text/cp932.h"
#include "shell/settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace shell {
namespace {

// Built at its first use, so a call made while other files' statics are still being initialised
// finds it ready. An empty function stands for the real box.
MessagePresenter& presenter()
{
    static MessagePresenter p;
    return p;
}

QString& lastMessageText()
{
    static QString text;
    return text;
}

int present(const MessageBoxSpec& box)
{
    const MessagePresenter& p = presenter();
    return p ? p(box) : execMessageBox(box);
}

bool isLineEnd(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

// Steps over one line end (CR LF, LF or CR) at p.
qsizetype skipLineEnd(const QString& t, qsizetype p)
{
    // Both steps are optional, so CR LF is passed as one line end, while LF CR counts as two. At
    // the end of the text p comes back unchanged.
    if (p < t.size() && t[p] == QLatin1Char('\r'))
        ++p;
    if (p < t.size() && t[p] == QLatin1Char('\n'))
        ++p;
    return p;
}

}  // namespace

// The order matters: execMessageBox adds the buttons in it and pairs spec.captions with it by
// position. A button value without a case, 6 to 15, gives a plain OK box.
QList<int> MessageBoxSpec::answers() const
{
    switch (buttons()) {
    case MsgOkCancel: return {AnswerOk, AnswerCancel};
    case MsgAbortRetryIgnore: return {AnswerAbort, AnswerRetry, AnswerIgnore};
    case MsgYesNoCancel: return {AnswerYes, AnswerNo, AnswerCancel};
    case MsgYesNo: return {AnswerYes, AnswerNo};
    case MsgRetryCancel: return {AnswerRetry, AnswerCancel};
    default: return {AnswerOk};
    }
}

MessagePresenter setMessagePresenter(MessagePresenter p)
{
    // A moved-from std::function is left in an unspecified state, so the static must be assigned
    // anew right after. The caller owns the returned one and can install it again later.
    MessagePresenter before = std::move(presenter());
    presenter() = std::move(p);
    return before;
}

int execMessageBox(const MessageBoxSpec& spec)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(spec.title.isEmpty() ? QCoreApplication::applicationName() : spec.title);
    // Parameters carry user text and paths: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(spec.text);
    // The icon bits are compared as one value, not tested bit by bit: MsgExclamation is 48, which
    // is also 16 + 32.
    switch (spec.icon()) {
    case MsgCritical: box.setIcon(QMessageBox::Critical); break;
    case MsgQuestion: box.setIcon(QMessageBox::Question); break;
    case MsgExclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }

    struct Choice {
        int answer;
        QMessageBox::StandardButton button;
        const char* caption;
    };
    static const Choice choices[] = {
        {AnswerOk, QMessageBox::Ok, "OK"},
        {AnswerCancel, QMessageBox::Cancel, "キャンセル"},
        {AnswerAbort, QMessageBox::Abort, "中止(&A)"},
        {AnswerRetry, QMessageBox::Retry, "再試行(&R)"},
        {AnswerIgnore, QMessageBox::Ignore, "無視(&I)"},
        {AnswerYes, QMessageBox::Yes, "はい(&Y)"},
        {AnswerNo, QMessageBox::No, "いいえ(&N)"},
    };
    const QList<int> answers = spec.answers();
    QList<QAbstractButton*> buttons;
    // Keeps buttons[i] the button of answers[i]; the default, the Esc button and the final answer
    // are looked up by that index. A new answer in answers() therefore needs its row in choices.
    // With fewer captions than answers, the remaining buttons get their standard captions.
    for (qsizetype i = 0; i < answers.size(); ++i) {
        if (i < spec.captions.size()) {
            // Buttons of one role keep the order they were added in.
            buttons.append(box.addButton(spec.captions[i], QMessageBox::ActionRole));
            continue;
        }
        for (const Choice& c : choices) {
            if (c.answer != answers[i])
                continue;
            QPushButton* b = box.addButton(c.button);
            b->setText(QString::fromUtf8(c.caption));
            buttons.append(b);
        }
    }
    // Clamped to the last button: MsgDefaultButton3 gives index 2, which on a Yes/No box becomes
    // 1, the No button.
    const int def = std::min<int>(spec.defaultButton(), int(buttons.size()) - 1);
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.value(def)));
    // Esc answers as the system box does: Cancel, else No on Yes/No, else the only button.
    if (answers.contains(AnswerCancel))
        box.setEscapeButton(buttons.value(answers.indexOf(AnswerCancel)));
    else if (answers.contains(AnswerNo))
        box.setEscapeButton(buttons.value(answers.indexOf(AnswerNo)));
    else if (answers.size() == 1)
        box.setEscapeButton(buttons.value(0));

    box.exec();
    // Without a clicked button among ours the index is -1, and the default button's answer is
    // returned.
    const qsizetype clicked = buttons.indexOf(box.clickedButton());
    return clicked >= 0 ? answers.value(clicked) : answers.value(def);
}

int MsgBox(const QString& text, int style, const QString& title) { return present(MessageBoxSpec{text, title, style}); }

int MsgBox(const MessageBoxSpec& box) { return present(box); }

void ShowErrorBox(const QString& errorText) { MsgBox(errorText, MsgOk + MsgInformation, kErrorTitle); }

// Splits at commas and line ends alike: `E1=a,"E2=b,c"` gives `E1=a` and `E2=b,c`. Text without
// quotes is cut at its commas, so a message that contains one must stand in quotes. A comma at the
// very end adds no empty item.
QStringList catalogueItems(const QString& t)
{
    QStringList items;
    const qsizetype n = t.size();
    qsizetype p = 0;
    while (p < n) {
        while (p < n && profile::isBlank(t[p]))
            ++p;
        if (p < n && t[p] == QLatin1Char('"')) {
            // A quoted item may run over line ends. Without a closing quote it takes the rest of
            // the text, and p becomes n + 1; the p < n tests below and in skipLineEnd allow for
            // that.
            const qsizetype close = t.indexOf(QLatin1Char('"'), p + 1);
            const qsizetype end = close < 0 ? n : close;
            items.append(text::trimmed(t.mid(p + 1, end - p - 1), profile::kBlanks));
            // What stands between the closing quote and the next comma or line end is dropped.
            p = end + 1;
            while (p < n && t[p] != QLatin1Char(',') && !isLineEnd(t[p]))
                ++p;
            if (p < n && t[p] == QLatin1Char(','))
                ++p;
            else
                p = skipLineEnd(t, p);
            continue;
        }
        const qsizetype start = p;
        while (p < n && t[p] != QLatin1Char(',') && !isLineEnd(t[p]))
            ++p;
        items.append(text::trimmed(t.mid(start, p - start), profile::kBlanks));
        // Just one separator is consumed, so `a,,b` keeps its empty middle item. The scan above
        // stopped at a comma, a line end or the end of the text, so the outer loop cannot stall.
        if (p < n && t[p] == QLatin1Char(','))
            ++p;
        else
            p = skipLineEnd(t, p);
    }
    return items;
}

std::optional<QString> findMessage(const QString& catalogueText, const QString& id, const QString& section)
{
    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    const QString key = id + QLatin1Char('=');
    bool entered = false;
    for (const QString& item : catalogueItems(catalogueText)) {
        if (item.isEmpty() || item.startsWith(QLatin1Char(';')))
            continue;
        // Tested before the header comparison, so the section ends at the next item starting with
        // a bracket, even a repeated header of the same name.
        if (entered && item.startsWith(QLatin1Char('[')))
            break;
        if (item == header) {
            entered = true;
            continue;
        }
        if (!entered)
            continue;
        // The text starts after the first "id=" of the item.
        const qsizetype at = item.indexOf(key);
        if (at >= 0)
            return item.mid(at + key.size());
    }
    return std::nullopt;
}

// A text without the placeholder comes back as it is and the parameter is dropped. Replacing by
// position leaves a placeholder that occurs inside the parameter untouched.
QString insertMessageParam(const QString& text, const QString& param)
{
    if (text::trimmed(text, profile::kBlanks).isEmpty())
        return text;
    const qsizetype at = text.indexOf(kMessagePlaceholder);
    if (at < 0)
        return text;
    QString result = text;
    result.replace(at, kMessagePlaceholder.size(), param);
    return result;
}

// Reads the file anew at each call, so an edited catalogue takes effect with the next message. An
// empty identifier returns before the file is touched and works without a catalogue.
PreparedMessage prepareMessage(const QString& programFolder, const QString& id, const QString& param)
{
    if (id.isEmpty())
        return {true, param};
    const QString path = withTrailingSeparator(programFolder) + kMessageFileName;
    const QString shownPath = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile())
        return {false, shownPath + QStringLiteral(" が見つかりません。")};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {false, shownPath + QStringLiteral(" を読み込めません。（") + file.errorString() + QStringLiteral("）")};
    // An editor may have saved it as UTF-8. A stray byte spoils only the
    // entry it stands in, never the whole catalogue.
    bool readable = true;
    const QString text = cp932::decodeFile(file.readAll(), &readable);
    const QString unreadable = readable ? QString()
                                        : shownPath
                                              + QStringLiteral(" に、Shift-JIS としても UTF-8 としても読めない文字が"
                                                               "あります。メッセージが正しく表示されないことがあります。\n"
                                                               "Shift-JIS で保存し直してください。");
    // A missing identifier still hands on the unreadable notice, because a spoilt entry may be the
    // reason it was not found.
    const std::optional<QString> found = findMessage(text, id);
    if (!found)
        return {false, QStringLiteral("メッセージ番号：") + id + QStringLiteral("はありません。"), unreadable};
    return {true, insertMessageParam(*found, param), unreadable};
}

// The icon is added, not or-ed, so `buttons` must carry no icon of its own: MsgYesNo gives 4 + 64
// = 68, but MsgQuestion would give 32 + 64 = 96, which matches no icon.
MessageBoxSpec messageBox(const QString& text, int buttons) { return {text, kMessageTitle, buttons + MsgInformation}; }

MessageBoxSpec programErrorBox(const QString& text) { return {text, kProgramErrorTitle, MsgOk + MsgCritical}; }

namespace {

std::optional<QString> prepareOrComplain(const QString& id, const QString& param)
{
    const PreparedMessage m = prepareMessage(ProgramFolder(), id, param);
    // Told once a start for each file; the message itself still follows.
    static QStringList told;
    // The notice contains the file's path, so it serves as the key. It is noted before the box
    // opens, so a message raised while that box is up does not show it again.
    if (!m.unreadable.isEmpty() && !told.contains(m.unreadable)) {
        told.append(m.unreadable);
        present(programErrorBox(m.unreadable));
    }
    // Set on failure too: MessageText() then returns the failure text.
    lastMessageText() = m.text;
    if (!m.ok) {
        present(programErrorBox(m.text));
        return std::nullopt;
    }
    return m.text;
}

}  // namespace

int ShowMessage(const QString& id, int buttons, const QString& param)
{
    const std::optional<QString> text = prepareOrComplain(id, param);
    if (!text)
        return AnswerNone;
    return present(messageBox(*text, buttons));
}

int ShowMessage(const QString& id, const QString& param) { return ShowMessage(id, MsgOk, param); }

// A failure and an empty catalogue text both come back as an empty string; only the failure has
// shown a box.
QString GetMessage(const QString& id, const QString& param) { return prepareOrComplain(id, param).value_or(QString()); }

QString MessageText() { return lastMessageText(); }

// previous_ is declared last, so the lists and the default answer exist before the presenter that
// uses them is installed. The lambda holds `this`, so the recorder must stay where it is.
MessageRecorder::MessageRecorder()
    : previous_(setMessagePresenter([this](const MessageBoxSpec& box) { return present(box); }))
{}

// Puts back what was installed at construction, so nested recorders must end in the reverse order
// of their creation.
MessageRecorder::~MessageRecorder() { setMessagePresenter(std::move(previous_)); }

// Queued answers are not checked against the box's buttons. With 7 queued and no default set, a
// first Yes/No box gets 7 (No) and the next gets 6 (Yes).
int MessageRecorder::present(const MessageBoxSpec& box)
{
    boxes_.append(box);
    if (!answers_.isEmpty())
        return answers_.takeFirst();
    return defaultAnswer_ != 0 ? defaultAnswer_ : box.answers().value(0);
}

QString CaptionName(const QString& caption)
{
    QString name;
    for (const QChar c : caption)
        if (!c.isSpace())
            name += c;
    // Runs after the blanks are gone, so a full stop followed by blanks is found as well. Several
    // closing stops are removed, narrow or wide.
    while (name.endsWith(u'.') || name.endsWith(u'．'))
        name.chop(1);
    return name;
}

}  // namespace shell
