// The control-break walk shared by the account ledgers and the summaries.
#include "reports/document/control_break.h"

#include "reports/document/ledger_document.h"

namespace reports {

// Turns groups arriving in key order into a list of ledger lines, with total rows where a key
// changes. add closes the finished levels, each passing its sums up through addInto, and then
// records the new row; finish closes the rest. No document is touched until drawLedgerLines
// replays the list.
bool anyNonZero(const Sums& sums)
{
    for (double s : sums)
        if (s != 0)
            return true;
    return false;
}

void addInto(Sums& to, const Sums& from)
{
    for (size_t i = 0; i < to.size() && i < from.size(); ++i)
        to[i] += from[i];
}

ControlBreak::ControlBreak(size_t width, std::vector<TotalRow> levels, TotalRow grand)
    : width_(width), levels_(std::move(levels)), grandRow_(std::move(grand)), keys_(levels_.size(), 0.0),
      sums_(levels_.size(), Sums(width, 0.0)), grand_(width, 0.0)
{}

void ControlBreak::close(size_t level)
{
    Sums& s = sums_[level];
    // A group whose drawn rows come to 0 everywhere gets no row; one that
    // gets a row is carried up whole, so every total equals the rows above it.
    if (anyNonZero(s)) {
        lines_.push_back({LedgerLine::Total, levels_[level](s)});
        addInto(level == 0 ? grand_ : sums_[level - 1], s);
    }
    std::fill(s.begin(), s.end(), 0.0);
}

void ControlBreak::add(std::initializer_list<double> keys, const Sums& sums, bool draw,
                       const std::function<QStringList()>& cells)
{
    const double* key = keys.begin();
    if (started_) {
        // With two levels, going from keys {1, 5} to {2, 5} gives changed = 0 and closes both,
        // although the inner key is the same; {1, 6} would close only the inner one.
        size_t changed = levels_.size();
        for (size_t l = 0; l < levels_.size(); ++l)
            if (key[l] != keys_[l]) {
                changed = l;
                break;
            }
        // Innermost first, because close adds a level's sums to the one above, which must be
        // complete before its own row is made.
        for (size_t l = levels_.size(); l-- > changed;)
            close(l);
    }
    started_ = true;
    for (size_t l = 0; l < levels_.size(); ++l)
        keys_[l] = key[l];
    if (!draw)
        return;
    drew_ = true;
    lines_.push_back({LedgerLine::Detail, cells()});
    // Only the innermost level is added to; the outer ones receive these sums through close, so
    // nothing counts twice.
    addInto(levels_.empty() ? grand_ : sums_.back(), sums);
}

void ControlBreak::finish()
{
    for (size_t l = levels_.size(); l-- > 0;)
        close(l);
    // Drawn even when the grand total is 0, provided there was a detail row.
    if (drew_)
        lines_.push_back({LedgerLine::Total, grandRow_(grand_)});
}

void drawLedgerLines(LedgerDocument& doc, const std::vector<LedgerLine>& lines)
{
    for (const LedgerLine& line : lines) {
        switch (line.kind) {
        case LedgerLine::Detail: doc.detailRow(line.cells); break;
        case LedgerLine::Total: doc.groupRow(line.cells); break;
        case LedgerLine::Section: doc.beginSection(line.cells.value(0)); break;
        }
    }
}

}  // namespace reports
