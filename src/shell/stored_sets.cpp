#include "shell/stored_sets.h"

#include "shell/messages.h"

namespace shell {

ChangedElsewhere::ChangedElsewhere(const QString& what)
    : db::Error(QStringLiteral("%1は、この画面で読み込んだ後に、ほかの画面またはほかのコンピューターで変更されました。\n"
                               "入力した内容は保存していません（画面には残っています）。\n"
                               "変更を見るには、読み込み直してください。")
                    .arg(what))
{}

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
