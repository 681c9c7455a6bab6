/*
 * Asks for one line of text through the installed presenter if there is one, otherwise through
 * Qt's own modal input dialog over the active window.
 */
#include "shell/textprompt.h"

#include <QApplication>
#include <QInputDialog>

namespace shell {

namespace {
TextPromptPresenter& presenter()
{
    static TextPromptPresenter p;
    return p;
}
}  // namespace

TextPromptPresenter setTextPromptPresenter(TextPromptPresenter p)
{
    TextPromptPresenter before = std::move(presenter());
    presenter() = std::move(p);
    return before;
}

std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    if (presenter())
        return presenter()(prompt, title, defaultText);
    bool ok = false;
    const QString answer = QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal,
                                                 defaultText, &ok);
    // An accepted empty text is still an answer; only the flag tells it from a cancel.
    if (!ok)
        return std::nullopt;
    return answer;
}

}  // namespace shell
