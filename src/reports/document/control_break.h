// The control-break walk of the account ledgers and the payment summaries:
// detail rows in key order, a total row under each group of a level whose
// sums are not all 0, carried into the level above, and a grand total row
// once anything was drawn. The walk yields the lines to draw, so a ledger
// knows before it opens a document whether it has anything to show.
//
//     reports::ControlBreak walk(3, {vendorTotal}, grandTotal);
//     for (const Row& r : rows)
//         walk.add({double(r.vendor)}, r.sums, r.sums != zero, [&] { return detailCells(r); });
//     walk.finish();
//     if (walk.drew()) drawLedgerLines(doc, walk.lines());
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <vector>

namespace reports {

class LedgerDocument;

using Sums = std::vector<double>;

struct LedgerLine {
    enum Kind {
        Detail,   // may start a page
        Total,    // boxed, never starts a page
        Section,  // a new section: its title the one cell, page numbers from 1 on a new page
    };
    Kind kind;
    QStringList cells;
};

class ControlBreak {
public:
    using TotalRow = std::function<QStringList(const Sums&)>;

    // `levels` are the group levels, outermost first, each giving its total
    // row; `grand` the row that closes the walk.
    ControlBreak(size_t width, std::vector<TotalRow> levels, TotalRow grand);

    // One detail group: its keys, one per level; `draw` whether it gets a
    // row, whose cells are asked for only then.
    void add(std::initializer_list<double> keys, const Sums& sums, bool draw,
             const std::function<QStringList()>& cells);
    // Closes every open group and draws the grand total when anything was drawn.
    void finish();

    bool drew() const { return drew_; }
    const Sums& grand() const { return grand_; }
    const std::vector<LedgerLine>& lines() const { return lines_; }
    std::vector<LedgerLine>& lines() { return lines_; }

private:
    void close(size_t level);

    size_t width_;
    std::vector<TotalRow> levels_;
    TotalRow grandRow_;
    std::vector<double> keys_;
    std::vector<Sums> sums_;
    Sums grand_;
    bool started_ = false;
    bool drew_ = false;
    std::vector<LedgerLine> lines_;
};

bool anyNonZero(const Sums& sums);
void addInto(Sums& to, const Sums& from);

// Draws the lines into a begun document.
void drawLedgerLines(LedgerDocument& doc, const std::vector<LedgerLine>& lines);

}  // namespace reports
