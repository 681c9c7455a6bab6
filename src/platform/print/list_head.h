// The head of a printed list's page: the title in 14 point bold, centred,
// and on the right in 10 point the run's time stamp and the page number.
// Every list, ledger and statement that opens its pages so draws the head
// here; what follows it (a heading line, the column heads) is the list's.
//
//     print::drawListHead(vp, {.title = title, .stamp = print::stampText(runTime)}, page);
#pragma once

#include <QDateTime>
#include <QString>

namespace print {

class PageDocument;

struct ListHead {
    QString title;
    // The run's time as stampText writes it; empty: "Page:" alone.
    QString stamp;
    // A breakdown ledger's group, "  ｸﾞﾙｰﾌﾟ:n" between the stamp and
    // "Page:"; 0: none.
    int group = 0;
    // The stamp on the line under the title, nothing under it; else on the
    // title's line, with an empty line under both.
    bool stampUnderTitle = false;
};

// "yyyy.mm.dd hh:nn:ss"
QString stampText(const QDateTime& moment);

// Draws the head of page `page` at the current position and leaves the
// document in 10 point, not bold, right-aligned.
void drawListHead(PageDocument& vp, const ListHead& head, int page);

}  // namespace print
