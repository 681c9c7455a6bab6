// The head of a printed list's page.
#include "platform/print/list_head.h"

#include "platform/print/page_document.h"
#include "platform/text/format.h"

namespace print {

QString stampText(const QDateTime& moment) { return text::Format(moment, QStringLiteral("yyyy.mm.dd hh:nn:ss")); }

void drawListHead(PageDocument& vp, const ListHead& head, int page)
{
    const QString cr = QStringLiteral("\r");
    vp.setFontSize(14);
    vp.setFontBold(true);
    vp.setTextAlign(AlignCenter);
    // The break puts the stamp on a line of its own; without it the title and the stamp are runs
    // of one line, one centred and one right-aligned.
    vp.Text(head.stampUnderTitle ? head.title + cr : head.title);
    vp.setFontSize(10);
    vp.setFontBold(false);
    vp.setTextAlign(AlignRight);
    QString line = head.stamp;
    if (head.group != 0)
        line += QStringLiteral("  ｸﾞﾙｰﾌﾟ:") + QString::number(head.group);
    // Only after a stamp or a group, so that without either the line is just "Page:3" on page 3.
    if (!line.isEmpty())
        line += QStringLiteral("  ");
    vp.Text(line + QStringLiteral("Page:") + QString::number(page) + cr);
    if (!head.stampUnderTitle)
        vp.Text(cr);
}

}  // namespace print
