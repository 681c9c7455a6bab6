// Qt's own texts (the printer set-up, the file and folder choosers, the
// standard buttons) in Japanese, from the translations the system keeps.
#pragma once

#include <QString>

class QTranslator;

namespace shell {

// Installs Qt's Japanese translations from `folder` (Qt's own translations
// folder when empty) on the application. Where they are missing Qt stays in
// English without a word. Returns the translator installed (owned by the
// application), or nullptr.
QTranslator* InstallQtTranslations(const QString& folder = QString());

}  // namespace shell
