// How every ledger draws its document: B4 landscape, a page head with the
// title, the print time and the page number over the column heads, 45
// counted rows a page, and group and total rows boxed (TableBorder 4) where
// detail rows carry every line (TableBorder 7).
//
//     reports::LedgerDocument doc(vp, title, format, head, printedAt);
//     doc.begin();                       // after ResetPrinter and Preview
//     for (...) { if (groupEnds) doc.groupRow(subtotal); doc.detailRow(row); }
//     doc.closingRow(lastSubtotal); doc.closingRow(total);
//     doc.end();                         // EndDoc is the run's
//
// A new page starts only in front of a detail row, so a group row closing
// the 45th line stands 46th on its page and the last page may carry the
// closing rows as lines 46 to 48. A ledger whose group rows are rows like
// any other says so in its rules: they then open pages too.
#pragma once

#include "platform/print/paper.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace print {
class PageDocument;
}

namespace reports {

// Counted rows a page holds before the next detail row starts a new one.
inline constexpr int kLedgerLinesPerPage = 45;

// How a ledger lays out its group and closing rows.
struct LedgerRules {
    bool groupRowsOpenPages = false;      // a group row may open a page, as a detail row does
    int totalsBorder = print::BorderBox;  // TableBorder of group and closing rows
};

class LedgerDocument {
public:
    // `head`: the column heads, one cell each.
    LedgerDocument(print::PageDocument& vp, QString title, QString format, QStringList head, QDateTime printedAt);

    // Paper B4, landscape, TableBorder 1, StartDoc.
    void begin();
    // A detail row by its cells: a page head first when the page is full or
    // none has begun.
    void detailRow(const QStringList& cells);
    // A group row closing a group while detail rows go on: counted, but it
    // never starts a page.
    void groupRow(const QStringList& cells);
    // A row after the last detail row: no page test, not counted.
    void closingRow(const QStringList& cells);
    // TableBorder back to 7.
    void end();
    // A new section under its own title: page numbers from 1 again, on a new
    // page when an earlier section drew.
    void beginSection(const QString& title);
    // The page heads of a breakdown ledger: the group beside the page number
    // and a note line over the column heads.
    void setBreakdown(int group, const QString& note);
    void setRules(const LedgerRules& rules) { rules_ = rules; }
    // A line under the empty line of every page head, left-aligned (a
    // project's header line); empty: none.
    void setHeading(const QString& line) { heading_ = line; }
    // The next row opens a new page; the page numbers run on.
    void breakPage();

    // Whether any detail row was drawn.
    bool hasRows() const { return lines_ != kNoPage; }
    // One more than the rows counted on the page (the count starts at 1
    // under the page head); 99 before the first page.
    int lines() const { return lines_; }
    int page() const { return page_; }
    print::PageDocument& document() { return vp_; }

private:
    static constexpr int kNoPage = 99;
    void pageHead();
    void openPageIfFull();

    print::PageDocument& vp_;
    QString title_;
    QString format_;
    QStringList head_;
    QString printedAt_;
    int lines_ = kNoPage;
    int page_ = 1;
    bool drewBefore_ = false;
    int group_ = 0;
    QString note_;
    QString heading_;
    LedgerRules rules_;
};

// The fixed texts of a table (its format, its heads): pieces joined by "|",
// ended by ";". Rows of data go to the document by their cells.
QString tableRow(const QStringList& pieces);
// The column heads of a ledger: the first one between two carriage returns,
// which makes the head row three lines high.
QStringList ledgerHead(const QStringList& heads);

// The ledger title: "2024年度 工事台帳 2024/05月現在".
QString ledgerTitle(int year, const QString& name, const QDate& month);

}  // namespace reports
