// The texts of a recorded page as the reader sees them: one string per
// printed line (texts whose tops lie within a few twips), left to right,
// joined by "|". A table row reads as its non-empty cells.
// Blank texts are left out.
#pragma once

#include "platform/print/page_document.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace testing_support {

inline QStringList pageRows(const print::PageDocument& vp, int page)
{
    const std::vector<print::PageOp> ops = vp.pageOps(page);
    std::vector<const print::PageOp*> texts;
    for (const print::PageOp& op : ops)
        if (op.kind == print::PageOp::Text && !op.text.trimmed().isEmpty())
            texts.push_back(&op);
    std::stable_sort(texts.begin(), texts.end(),
                     [](const print::PageOp* a, const print::PageOp* b) { return a->y < b->y; });
    std::vector<std::vector<const print::PageOp*>> lines;
    for (const print::PageOp* op : texts) {
        if (lines.empty() || std::fabs(op->y - lines.back().front()->y) > 40)
            lines.emplace_back();
        lines.back().push_back(op);
    }
    QStringList rows;
    for (auto& line : lines) {
        std::stable_sort(line.begin(), line.end(),
                         [](const print::PageOp* a, const print::PageOp* b) { return a->x < b->x; });
        QStringList cells;
        for (const print::PageOp* op : line)
            cells << op->text;
        rows << cells.join(u'|');
    }
    return rows;
}

}  // namespace testing_support
