// The texts of a paper.
#include "platform/print/paper.h"

namespace print {

QString Paper::text() const
{
    switch (kind_) {
    case PaperKind::B4: return QStringLiteral("Ｂ４用紙");
    case PaperKind::B5: return QStringLiteral("Ｂ５用紙");
    case PaperKind::A5: return QStringLiteral("Ａ５用紙");
    // A4 leaves the switch for the return below it, so every path returns a text, a value outside
    // the enum included.
    case PaperKind::A4: break;
    }
    return QStringLiteral("Ａ４用紙");
}

QString Paper::halfWidthText() const
{
    // Follows the same cases as text(); a new kind needs its line in both.
    switch (kind_) {
    case PaperKind::B4: return QStringLiteral("B4用紙");
    case PaperKind::B5: return QStringLiteral("B5用紙");
    case PaperKind::A5: return QStringLiteral("A5用紙");
    case PaperKind::A4: break;
    }
    return QStringLiteral("A4用紙");
}

}  // namespace print
