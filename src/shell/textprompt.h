// The text input box of the screens that ask for one line of text (the
// project name searches): a modal box with a title, a prompt and a default.
// The showing goes through a presenter that tests replace.
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace shell {

// The answer, or none when the user cancelled.
std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString& defaultText = QString());

using TextPromptPresenter
    = std::function<std::optional<QString>(const QString& prompt, const QString& title, const QString& defaultText)>;
// Installs a presenter; an empty one restores the real box. Returns the one before.
TextPromptPresenter setTextPromptPresenter(TextPromptPresenter presenter);

}  // namespace shell
