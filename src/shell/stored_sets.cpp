/*
 * Builds the refusals raised when stored rows no longer match what a screen loaded, and shows
 * them. Each refusal joins what happened, the note that nothing was saved and the advice to
 * reload; the first two are also kept apart from the advice for screens that ask their own
 * question.
 */
#include "shell/stored_sets.h"

#include "shell/messages.h"

namespace shell {

namespace {

const QString kNotSaved = QStringLiteral("入力した内容は保存していません（画面には残っています）。");
const QString kReadAgain = QStringLiteral("変更を見るには、読み込み直してください。");

}  // namespace

// The base error carries the full text with the advice on its own line, while refusal_ keeps the
// part before it.
ChangedElsewhere::ChangedElsewhere(const QString& refusal, const QString& advice)
    : db::Error(refusal + QLatin1Char('\n') + advice), refusal_(refusal)
{}

ChangedElsewhere::ChangedElsewhere(const QString& what)
    : ChangedElsewhere(
          QStringLiteral("%1は、この画面で読み込んだ後に、ほかの画面またはほかのコンピューターで変更されました。\n")
                  .arg(what) +
              kNotSaved,
          kReadAgain)
{}

ChangedElsewhere ChangedElsewhere::Added(const QString& what)
{
    return ChangedElsewhere(
        QStringLiteral("%1は、この画面で開いた後に、ほかのコンピューターで登録されました。\n").arg(what) + kNotSaved,
        kReadAgain);
}

ChangedElsewhere ChangedElsewhere::Deleted(const QString& what)
{
    return ChangedElsewhere(
        QStringLiteral("%1は、この画面で読み込んだ後に、ほかのコンピューターで削除されました。\n").arg(what)
            + kNotSaved,
        kReadAgain);
}

// Call this inside the save's transaction and before its first write, so that the exception leaves
// the stored rows as they were.
void RequireUnchanged(const RowsPrint& stored, const RowsPrint& loaded, const QString& what)
{
    if (!(stored == loaded))
        throw ChangedElsewhere(what);
}

void TellChangedElsewhere(const ChangedElsewhere& refusal)
{
    MsgBox(refusal.text(), MsgOk | MsgExclamation, QStringLiteral("メッセージ"));
}

}  // namespace shell
