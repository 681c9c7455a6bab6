// The message catalogue: every user message is looked up by identifier in
// Message.ini beside the program and shown in a modal box. The lookup and
// the box's look are plain functions; the showing goes through a presenter
// that tests replace so no box ever blocks them.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace shell {

// Buttons and icons as message-box style values, and the answers.
enum MessageStyle : int {
    MsgOk = 0,
    MsgOkCancel = 1,
    MsgAbortRetryIgnore = 2,
    MsgYesNoCancel = 3,
    MsgYesNo = 4,
    MsgRetryCancel = 5,
    MsgCritical = 16,
    MsgQuestion = 32,
    MsgExclamation = 48,
    MsgInformation = 64,
    MsgDefaultButton2 = 256,
    MsgDefaultButton3 = 512,
};
enum MessageAnswer : int {
    AnswerNone = 0,  // the message could not be prepared
    AnswerOk = 1,
    AnswerCancel = 2,
    AnswerAbort = 3,
    AnswerRetry = 4,
    AnswerIgnore = 5,
    AnswerYes = 6,
    AnswerNo = 7,
};

inline const QString kMessageTitle = QStringLiteral("メッセージ");
inline const QString kProgramErrorTitle = QStringLiteral("ＰＧエラー");
inline const QString kErrorTitle = QStringLiteral("エラー");
inline const QString kMessagePlaceholder = QStringLiteral("[置換文字列]");
inline const QString kMessageSection = QStringLiteral("ERRMSG");
inline const QString kMessageFileName = QStringLiteral("Message.ini");

// One box as it is to be shown.
struct MessageBoxSpec {
    QString text;
    QString title;
    int style = 0;  // buttons + icon + default button
    // The buttons' own captions, left to right, in place of the standard
    // ones (none: OK, はい, いいえ ...); the answers stay the buttons'.
    QStringList captions;

    int buttons() const { return style & 0x0F; }
    int icon() const { return style & 0xF0; }
    int defaultButton() const { return (style & 0xF00) >> 8; }  // 0 first, 1 second, 2 third
    // The answers of the box's buttons, left to right.
    QList<int> answers() const;
};

// Shows a box and returns its answer (1 OK ... 7 No).
using MessagePresenter = std::function<int(const MessageBoxSpec&)>;

// Installs a presenter; an empty one restores the real QMessageBox. Returns
// the one installed before.
MessagePresenter setMessagePresenter(MessagePresenter presenter);

// The real one: a modal QMessageBox.
int execMessageBox(const MessageBoxSpec& box);

// A plain box with a literal text, like the slip-delete question titled
// "確認" or the "エラー" box; goes through the installed presenter.
int MsgBox(const QString& text, int style = MsgOk, const QString& title = QString());
// The same for a box of its own buttons' captions.
int MsgBox(const MessageBoxSpec& box);

// The error box of every save under an error trap: the error's text, the
// information icon, OK, titled "エラー".
void ShowErrorBox(const QString& errorText);

// --- the catalogue, without any window ---

// The catalogue's items as the reader sees them: comma-separated, quoted
// items keep their commas, each trimmed.
QStringList catalogueItems(const QString& text);

// The text of the first entry of the identifier inside [section], or none.
std::optional<QString> findMessage(const QString& catalogueText, const QString& id,
                                   const QString& section = kMessageSection);

// Replaces the first placeholder only; a blank text stays as it is.
QString insertMessageParam(const QString& text, const QString& param);

// What preparing a message gave: the text to show, or the "ＰＧエラー" box's
// text when it failed.
struct PreparedMessage {
    bool ok = false;
    QString text;
    QString unreadable;  // why the catalogue did not read whole, if it did not
};

// Looks the identifier up in <programFolder>Message.ini (programFolder with
// a trailing separator), code page 932 or, as an editor saves it, UTF-8. An
// empty identifier gives the parameter itself.
PreparedMessage prepareMessage(const QString& programFolder, const QString& id, const QString& param);

// The box ShowMessage shows for a prepared message, and the failure box.
MessageBoxSpec messageBox(const QString& text, int buttons);
MessageBoxSpec programErrorBox(const QString& text);

// --- the entries screens call ---

// Shows the catalogue text of id (first "[置換文字列]" replaced by param) with
// the buttons (MsgOk or MsgYesNo) and the information icon, titled
// "メッセージ". Returns 1 OK, 6 Yes, 7 No; 0 after the "ＰＧエラー" box when the
// catalogue or the identifier is missing.
int ShowMessage(const QString& id, int buttons = MsgOk, const QString& param = QString());
// The same with OK, for the common case.
int ShowMessage(const QString& id, const QString& param);

// A box's caption as every message names its field: without its layout
// blanks and a closing full stop ("業  者  名" as "業者名", "  業者№." as
// "業者№", "完 成 月" as "完成月").
QString CaptionName(const QString& caption);

// The text ShowMessage would show, without showing it; empty (after the
// "ＰＧエラー" box) when the catalogue or the identifier is missing.
QString GetMessage(const QString& id, const QString& param = QString());

// The text of the message last prepared.
QString MessageText();

// For tests: records every box instead of showing it, answering from a
// queue (then with the default answer: OK, or Yes for Yes/No boxes).
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void queueAnswer(int answer) { answers_.append(answer); }
    void setDefaultAnswer(int answer) { defaultAnswer_ = answer; }  // 0: the box's first button

    const QList<MessageBoxSpec>& boxes() const { return boxes_; }
    bool empty() const { return boxes_.isEmpty(); }
    const MessageBoxSpec& last() const { return boxes_.last(); }
    void clear() { boxes_.clear(); }

private:
    int present(const MessageBoxSpec& box);

    QList<MessageBoxSpec> boxes_;
    QList<int> answers_;
    int defaultAnswer_ = 0;
    MessagePresenter previous_;
};

}  // namespace shell
