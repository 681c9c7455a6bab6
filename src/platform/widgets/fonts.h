// The screens name the Windows Japanese fonts ("ＭＳ ゴシック", "ＭＳ 明朝" and
// their proportional forms); here they are the IPA fonts, through Qt's font
// substitution, so a screen can keep the names it is described with.
#pragma once

#include <QFont>
#include <QString>

namespace widgets {

// Registers the substitutions once; later calls do nothing.
void installFontSubstitutions();

// A font by its Windows name and point size (9.75, 11.25 ...).
QFont screenFont(const QString& family, double pointSize, bool bold = false);

}  // namespace widgets
