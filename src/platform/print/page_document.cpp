// Layout of the page document: texts in lines, tables in rows, page
// breaks, rules, and the members set by name.
#include "platform/print/page_document.h"

#include "platform/print/page_fonts.h"
#include "platform/print/printer.h"
#include "platform/text/bytetext.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>

#include <cmath>

namespace print {

namespace {

// Air between a cell's text and its rules. Unruled tables (border 0) set
// their lines solid, as label sheets need.
constexpr double kCellPadX = 40;
constexpr double kCellPadY = 20;
// A line too wide for its cell is drawn no smaller than this.
constexpr int kSmallestHalfPoints = int(kSmallestPoints * 2);

bool isBreak(QChar c) { return c == u'\r' || c == u'\n'; }

// A tab is drawn as the one blank it is measured as (Metrics), never out to
// a tab stop past what the layout made room for.
QString drawnText(QStringView text)
{
    QString s = text.toString();
    s.replace(u'\t', u' ');
    return s;
}

// The rules of a table block by TableBorder: the lines over its top and
// under its bottom, between every two rows, the outer and the inner column
// rules. Without rows, a head gets a line under it when a body follows.
struct BorderRules {
    bool top, bottom, rows, outer, inner;
};
// Border n is entry n - 1: border 3 reads entry 2, a line over and a line under the block and no
// column rules. Borders 6 and 9 draw the same.
constexpr BorderRules kBorderRules[] = {
    {false, true, false, false, false},  // 1
    {true, false, false, false, false},  // 2
    {true, true, false, false, false},   // 3
    {true, true, false, true, false},    // 4
    {false, false, false, true, true},   // 5
    {true, true, false, true, true},     // 6
    {true, true, true, true, true},      // 7
    {true, true, true, true, false},     // 8
    {true, true, false, true, true},     // 9
};

// None for 0 (no rules) and for a number past the table.
const BorderRules* borderRules(int border)
{
    return border >= 1 && border <= int(std::size(kBorderRules)) ? &kBorderRules[border - 1] : nullptr;
}

}  // namespace

// The qualifier is needed: a plain oneLine here would find this function itself and never return.
QString oneLine(const QString& stored) { return text::oneLine(stored); }

// Red is the low byte: 255 gives pure red and 0xff0000 pure blue; bits above the lower 24 are
// ignored. qRgb sets full alpha, so even black comes out as other than 0, which leaves 0 free to
// mean no fill or no shade.
QRgb basicColor(long bgr)
{
    const unsigned long v = static_cast<unsigned long>(bgr);
    return qRgb(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
}

PageDocument::PageDocument(QObject* parent) : QObject(parent) {}

PageDocument::~PageDocument() = default;

QSizeF PageDocument::paperMillimetres(int code)
{
    switch (code) {
    case PaperB4: return {257, 364};  // JIS B4, as Japanese printers take it
    case PaperB5: return {182, 257};  // JIS B5
    case PaperA5: return {148, 210};
    case PaperA4:
    default: return {210, 297};
    }
}

void PageDocument::setPaperSize(int code)
{
    // A code outside the four is stored as A4, so the code kept names the paper that is really
    // used.
    paperSize_ = (code == PaperA4 || code == PaperA5 || code == PaperB4 || code == PaperB5) ? code : PaperA4;
}

void PageDocument::setOrientation(int code) { orientation_ = code == Landscape ? Landscape : Portrait; }

double PageDocument::PageWidth() const
{
    const QSizeF mm = paperMillimetres(paperSize_);
    // At 1440 twips to the inch A4 upright is 210 / 25.4 * 1440 = 11905.5, rounded to 11906;
    // landscape takes the 297 and gets 16838.
    return std::round((orientation_ == Landscape ? mm.height() : mm.width()) / 25.4 * kTwipsPerInch);
}

double PageDocument::PageHeight() const
{
    const QSizeF mm = paperMillimetres(paperSize_);
    return std::round((orientation_ == Landscape ? mm.width() : mm.height()) / 25.4 * kTwipsPerInch);
}

void PageDocument::setTableSep(const QString& v)
{
    // The first character parts cells and the second rows. parseFormat and parseRows read both by
    // index, so a shorter value is ignored and the pair in force stays.
    if (v.size() >= 2)
        tableSep_ = v.left(2);
}

namespace {
void (*readRelease)(bool) = nullptr;
}  // namespace

void setReadRelease(void (*release)(bool pastAgeOnly)) { readRelease = release; }

void releaseReads(bool pastAgeOnly)
{
    if (readRelease)
        readRelease(pastAgeOnly);
}

// ---- the document --------------------------------------------------------

void PageDocument::StartDoc()
{
    pages_.clear();
    styles_.clear();
    // Font ids are positions in fonts_ and metrics_ alike, and smallerFonts_ maps to such ids, so
    // the three are emptied together; one left over would hand out ids of the old document.
    fonts_.clear();
    metrics_.clear();
    line_.runs.clear();
    line_.nextX.reset();
    header_.reset();
    smallerFonts_.clear();
    lastFormat_ = {};
    rules_.clear();
    // Pages count from 0 again, so -1 here and in lastHPage_ keeps the first table from joining
    // column rules of the old document, or from leaving out a horizontal line because an equal one
    // stood on the old page 0.
    rulesPage_ = -1;
    lastHPage_ = -1;
    // The size is fixed for this document: a paper or orientation set later counts from the next
    // StartDoc.
    docPaper_ = paperSize_;
    docOrientation_ = orientation_;
    docWidth_ = PageWidth();
    docHeight_ = PageHeight();
    open_ = true;
    previewPage_ = 0;
    beginPage();
    emit changed();
}

// Drawing without StartDoc opens a document. After EndDoc, too, the next drawing call begins a new
// one, and the finished pages are dropped.
void PageDocument::ensureOpen()
{
    if (!open_)
        StartDoc();
}

// Leaves line_.runs as they are: wrapLine reaches this through emitVisualLine while it is still
// walking them, and clearing them here would pull them from under it.
void PageDocument::beginPage()
{
    // A page takes about as much as the one before it: room for that at
    // once, and a finished page keeps no more than it holds.
    pages_.emplace_back();
    if (pages_.size() > 1) {
        // The reference is taken after emplace_back, which may move the pages to new memory.
        detail::StoredPage& done = pages_[pages_.size() - 2];
        done.finish();
        pages_.back().reserveLike(done);
    }
    releaseReads(true);  // invariant L5 (docs/ARCHITECTURE.md)
    line_.top = marginTop_;
    line_.nextX.reset();
    line_.paragraphStart = true;
}

void PageDocument::NewPage()
{
    ensureOpen();
    if (!line_.runs.empty())
        finishLine(true);
    beginPage();
}

// False without an open document; true in preview, where nothing is printed; otherwise what the
// printer answers. The pages stay for the preview and for PrintDoc until StartDoc or KillDoc
// empties them.
bool PageDocument::EndDoc()
{
    if (!open_)
        return false;
    if (!line_.runs.empty())
        finishLine(true);
    open_ = false;
    // beginPage finishes the page before the one it adds, so the last page is left to be finished
    // here.
    if (!pages_.empty())
        pages_.back().finish();
    previewPage_ = pages_.empty() ? 0 : 1;
    // The body has read what it draws: the preview, the job or the file
    // holds no other computer up. Invariant L5 (docs/ARCHITECTURE.md).
    releaseReads(false);
    emit changed();
    return preview_ || sendToPrinter(*this);
}

void PageDocument::KillDoc()
{
    // Swapping with an empty vector gives the pages' memory back; clear alone would keep the
    // capacity.
    std::vector<detail::StoredPage>().swap(pages_);
    line_.runs.clear();
    open_ = false;
    previewPage_ = 0;
    emit changed();
}

void PageDocument::setPreviewPage(int page)
{
    const int count = PageCount();
    // Pages count from 1 here and 0 stands for no pages: of 3 pages, 9 becomes 3 and 0 becomes 1.
    const int p = count == 0 ? 0 : std::clamp(page, 1, count);
    if (p != previewPage_) {
        previewPage_ = p;
        emit changed();
    }
}

void PageDocument::setZoom(int percent)
{
    const int z = std::clamp(percent, 10, 400);
    if (z != zoom_) {
        zoom_ = z;
        emit changed();
    }
}

bool PageDocument::PrintDoc()
{
    if (pages_.empty())
        return false;
    releaseReads(false);
    return sendToPrinter(*this);
}

size_t PageDocument::approximateBytes() const
{
    size_t bytes = styles_.bytes();
    for (const detail::StoredPage& p : pages_)
        bytes += p.bytes();
    return bytes;
}

// index counts from 0, unlike previewPage_. at throws std::out_of_range past the last page, and
// for a negative index too, as the cast makes that a huge number.
std::vector<PageOp> PageDocument::pageOps(int index) const { return pages_.at(size_t(index)).read(styles_); }

QStringList PageDocument::pageTexts(int index) const
{
    QStringList out;
    for (const PageOp& op : pageOps(index))
        if (op.kind == PageOp::Text)
            out << op.text;
    return out;
}

// The look of an op goes into styles_, and the page is handed its number there. The pen width is
// entered by its bits, so equal styles need equal floats. The result names the op on its page,
// which ruleColumns needs to lengthen a rule.
size_t PageDocument::addOp(const PageOp& op, QStringView text)
{
    const quint32 style = styles_.id({op.penStyle, op.font, op.color, op.fill, std::bit_cast<quint32>(op.penWidth)});
    return current().add(op, style, text);
}

// ---- geometry ------------------------------------------------------------

quint16 PageDocument::fontId(const PageFont& f)
{
    // Searched from the end, where the newest fonts stand. A known font gets its old id again; a
    // new one is added to fonts_ and metrics_ in step, since one id reads both.
    for (size_t i = fonts_.size(); i-- > 0;)
        if (fonts_[i] == f)
            return quint16(i);
    fonts_.push_back(f);
    metrics_.push_back(&detail::metricsFor(f));
    return quint16(fonts_.size() - 1);
}

double PageDocument::lineLeft() const { return marginLeft_ + indentLeft_; }

double PageDocument::lineRight() const
{
    // While a document is open or its pages are kept, its own width counts and not the paper now
    // set. The offset comes off twice, once for each side. bottomLimit does the same with the
    // height.
    const double width = open_ || !pages_.empty() ? docWidth_ : PageWidth();
    return width - 2 * printableOffset() - marginRight_ - indentRight_;
}

double PageDocument::bottomLimit() const
{
    const double height = open_ || !pages_.empty() ? docHeight_ : PageHeight();
    return height - 2 * printableOffset() - marginBottom_;
}

// Needs at least one page. A top below the margin counts as content though nothing is drawn, as
// after empty lines.
bool PageDocument::pageHasContent() const { return !pages_.back().empty() || line_.top > marginTop_ + 0.5; }

// Half a unit is allowed for rounding. Something higher than a whole page finds no room on any; on
// a page without content it is therefore drawn past the limit instead of asking for a new page
// each time.
bool PageDocument::overflows(double top, double height) const
{
    return top + height > bottomLimit() + 0.5 && pageHasContent();
}

QRgb PageDocument::penRgb() const { return basicColor(penColor_); }

// Before any text of the line this is where it will start, first-line indent included; a position
// set but not yet used goes before it.
double PageDocument::CurrentX() const { return line_.currentX(lineLeft() + (line_.paragraphStart ? indentFirst_ : 0)); }

void PageDocument::setCurrentX(double v) { line_.nextX = v; }

double PageDocument::CurrentY() const { return line_.top; }

void PageDocument::setCurrentY(double v)
{
    // Before a document there is nothing to move: StartDoc begins at the top.
    if (!open_)
        return;
    // Pending text is laid out at the old height first; otherwise it would move to v with the
    // line.
    if (!line_.runs.empty())
        finishLine(false);
    line_.top = v;
}

// ---- text ----------------------------------------------------------------

void PageDocument::Text(const QString& text)
{
    // Must come before fontId: StartDoc empties the font list, and an id taken earlier would point
    // into nothing.
    ensureOpen();
    const quint16 font = fontId(font_);
    const QRgb color = basicColor(textColor_);
    const int align = (textAlign_ == AlignCenter || textAlign_ == AlignRight) ? textAlign_ : AlignLeft;
    auto add = [&](qsizetype from, qsizetype to) {
        if (to <= from)
            return;
        // NaN as x says that the run follows the one before it; a set CurrentX goes to the first
        // run only, as nextX is reset below. The width is measured from the text as drawn.
        Segment s{drawnText(QStringView(text).mid(from, to - from)),
                  font,
                  color,
                  align,
                  0,
                  line_.nextX ? *line_.nextX : std::numeric_limits<double>::quiet_NaN()};
        s.width = metrics(font).advance(s.text);
        line_.nextX.reset();
        line_.runs.push_back(std::move(s));
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isBreak(text[i]))
            continue;
        // "a", CR, LF, "b" finishes the line "a" at the CR, passes over the LF and leaves "b"
        // pending. With two CRs in a row add gets nothing the second time and finishLine makes an
        // empty line.
        add(start, i);
        finishLine(true);
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // What follows the last break waits in line_.runs, so that further calls can add runs in
    // another font or alignment to the same line.
    add(start, text.size());
}

double PageDocument::Line::currentX(double start) const
{
    double x = start;
    for (const Segment& s : runs) {
        if (s.align != AlignLeft)
            continue;
        if (!std::isnan(s.x))
            x = s.x;
        x += s.width;
    }
    return nextX ? *nextX : x;
}

bool PageDocument::Line::allLeft() const
{
    bool all = true;
    for (const Segment& s : runs)
        all = all && s.align == AlignLeft;
    return all;
}

std::vector<PageDocument::Segment> PageDocument::Line::placed(double start, double left, double right) const
{
    std::vector<Segment> placed = runs;
    double x = start;
    for (size_t i = 0; i < placed.size();) {
        size_t j = i;
        double w = 0;
        // Neighbours of one alignment are placed as a unit: between 0 and 10000, centred runs of
        // 1000 and 600 make 1600, so they start at 4200 and 5200.
        while (j < placed.size() && placed[j].align == placed[i].align)
            w += placed[j++].width;
        double gx = x;
        if (placed[i].align == AlignCenter)
            gx = (left + right) / 2 - w / 2;
        else if (placed[i].align == AlignRight)
            gx = right - w;
        for (size_t k = i; k < j; ++k) {
            if (placed[k].align == AlignLeft && !std::isnan(placed[k].x))
                gx = placed[k].x;
            placed[k].x = gx;
            gx += placed[k].width;
        }
        // Only left-aligned groups move x on, so left text after a centred group goes on where the
        // left text before it ended.
        if (placed[i].align == AlignLeft)
            x = gx;
        i = j;
    }
    return placed;
}

void PageDocument::Line::end(bool paragraphEnd, double spaceAfter)
{
    runs.clear();
    nextX.reset();
    if (paragraphEnd) {
        top += spaceAfter;
        paragraphStart = true;
    } else {
        paragraphStart = false;
    }
}

void PageDocument::finishLine(bool paragraphEnd)
{
    if (line_.runs.empty()) {
        if (paragraphEnd)
            endEmptyLine();
        return;
    }
    const double left = lineLeft();
    const double right = lineRight();
    const double start = left + (line_.paragraphStart ? indentFirst_ : 0);
    // Only a purely left-aligned line wraps. With a centred or right-aligned run in it, all runs
    // stay on one visual line, however wide they are.
    if (line_.allLeft())
        wrapLine(start, left, right);
    else
        emitVisualLine(line_.placed(start, left, right), true);
    line_.end(paragraphEnd, spaceAfter_);
}

void PageDocument::endEmptyLine()
{
    // An empty line never begins a page of its own: the next thing drawn
    // does, so a report ending on a full page gets no blank one.
    const double h = metrics(fontId(font_)).em() * lineSpacing_ / 100.0;
    // The height is that of the font now set, as there is no run to ask. overflows is not called:
    // top may pass the limit, and the next text or row then breaks the page.
    line_.top += (line_.paragraphStart ? spaceBefore_ : 0) + h + spaceAfter_;
    line_.paragraphStart = true;
    line_.nextX.reset();
}

// Left-aligned text wraps between the indents.
void PageDocument::wrapLine(double start, double left, double right)
{
    // cur gathers the parts of one visual line, possibly from several runs; x is where the next
    // part goes. first stays true until a line is emitted, so spaceBefore_ is given once.
    std::vector<Segment> cur;
    double x = start;
    bool first = true;
    for (const Segment& s : line_.runs) {
        if (!std::isnan(s.x))
            x = s.x;
        const detail::Metrics& m = metrics(s.font);
        QStringView rest(s.text);
        while (!rest.isEmpty()) {
            const double w = m.advance(rest);
            if (x + w <= right + 0.5) {
                Segment part = s;
                part.text = rest.toString();
                part.width = w;
                part.x = x;
                cur.push_back(std::move(part));
                x += w;
                break;
            }
            // With x at 9000 and right at 10000, a rest 2500 wide gets a part for the 1000 left;
            // what remains starts again at left.
            qsizetype n = m.fitting(rest, right - x);
            // fitting may give more than the room holds. Behind other parts such a piece is put
            // off to the next line; on an empty line it is taken, since the loop must use up at
            // least one character there to come to an end.
            if (!cur.empty() && m.advance(rest.left(n)) > right - x + 0.5)
                n = 0;
            if (n > 0) {
                Segment part = s;
                part.text = rest.left(n).toString();
                part.width = m.advance(part.text);
                part.x = x;
                cur.push_back(std::move(part));
                rest = rest.mid(n);
            }
            emitVisualLine(cur, first);
            cur.clear();
            first = false;
            x = left;
        }
    }
    if (!cur.empty())
        emitVisualLine(cur, first);
}

void PageDocument::emitVisualLine(const std::vector<Segment>& segs, bool first)
{
    // The tallest run sets the height and the deepest baseline serves for all, so runs of 14 and
    // 10 points stand on one baseline.
    double em = 0, base = 0;
    for (const Segment& s : segs) {
        em = std::max(em, metrics(s.font).em());
        base = std::max(base, metrics(s.font).baseline());
    }
    if (segs.empty()) {
        em = metrics(fontId(font_)).em();
        base = metrics(fontId(font_)).baseline();
    }
    const double h = em * lineSpacing_ / 100.0;
    const double before = first && line_.paragraphStart ? spaceBefore_ : 0;
    double y = line_.top + before;
    if (overflows(y, h)) {
        const bool startOfParagraph = line_.paragraphStart;
        beginPage();
        line_.paragraphStart = startOfParagraph;
        y = line_.top + before;
    }
    for (const Segment& s : segs) {
        PageOp op;
        op.kind = PageOp::Text;
        op.font = s.font;
        op.color = s.color;
        op.x = float(s.x);
        op.y = float(y);
        op.w = float(s.width);
        op.h = float(h);
        op.baseline = float(y + base);
        addOp(op, s.text);
    }
    line_.top = y + h;
    line_.paragraphStart = false;
}

// The widest of the text's lines, without any wrapping. metricsFor is asked directly because
// fontId would add to the font list, which a const method cannot do.
double PageDocument::TextWidth(const QString& text) const
{
    const detail::Metrics& m = detail::metricsFor(font_);
    double widest = 0;
    static const QRegularExpression lineBreak(QStringLiteral("[\r\n]"));
    for (const QString& line : QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\r")).split(lineBreak))
        widest = std::max(widest, m.advance(line));
    return widest;
}

double PageDocument::TextHeight(const QString& text) const
{
    const detail::Metrics& m = detail::metricsFor(font_);
    const QString t = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    // A break at the end counts a further line: "a", CR, LF, "b", CR becomes a text with two CRs
    // and so 3 lines. An empty text is one line high.
    const qsizetype lines = t.count(u'\r') + t.count(u'\n') + 1;
    return double(lines) * m.em() * lineSpacing_ / 100.0;
}

// ---- lines and boxes -----------------------------------------------------

size_t PageDocument::addLine(double x1, double y1, double x2, double y2)
{
    PageOp op;
    op.kind = PageOp::Line;
    op.color = penRgb();
    op.penWidth = float(penWidth_);
    op.penStyle = quint8(std::clamp(penStyle_, 0, 5));
    op.x = float(x1);
    op.y = float(y1);
    op.x2 = float(x2);
    op.y2 = float(y2);
    return addOp(op);
}

void PageDocument::DrawLine(double x1, double y1, double x2, double y2)
{
    ensureOpen();
    if (!line_.runs.empty())
        finishLine(false);
    // Tested after the flush, so an undrawn line still ends the pending text as a drawn one does.
    if (penStyle_ == 5)
        return;
    addLine(x1, y1, x2, y2);
}

// Pen style 5, which ends DrawLine early, does not do so here, as the box can still have its fill.
void PageDocument::DrawRectangle(double x1, double y1, double x2, double y2)
{
    ensureOpen();
    if (!line_.runs.empty())
        finishLine(false);
    PageOp op;
    op.kind = PageOp::Box;
    op.color = penRgb();
    op.penWidth = float(penWidth_);
    op.penStyle = quint8(std::clamp(penStyle_, 0, 5));
    // Solid brushes fill; transparent and hatched ones leave the box empty.
    op.fill = brushStyle_ == 0 ? basicColor(brushColor_) : 0;
    op.x = float(x1);
    op.y = float(y1);
    op.x2 = float(x2);
    op.y2 = float(y2);
    addOp(op);
}

// ---- tables --------------------------------------------------------------

const std::vector<PageDocument::Column>& PageDocument::parseFormat(const QString& format)
{
    // Saves parsing where a table is appended row by row. Columns must be there too: after
    // StartDoc the kept text is empty and would match an empty format that was never parsed. The
    // reference holds good until another format is parsed.
    if (format == lastFormat_.text && !lastFormat_.columns.empty())
        return lastFormat_.columns;
    lastFormat_.text = format;
    lastFormat_.columns.clear();
    QString f = format;
    const qsizetype end = f.indexOf(tableSep_[1]);
    if (end >= 0)
        f.truncate(end);
    // With "|" and ";" as separators "<1500|^+800|>1000;" gives 1500 left, 800 centred and 1000
    // right; everything from the row separator on has been cut off.
    for (const QString& item : f.split(tableSep_[0])) {
        Column c{AlignLeft, 0};
        QString t = item.trimmed();
        while (!t.isEmpty() && !t[0].isDigit() && t[0] != u'.') {
            if (t[0] == u'<')
                c.align = AlignLeft;
            else if (t[0] == u'^')
                c.align = AlignCenter;
            else if (t[0] == u'>')
                c.align = AlignRight;
            t.remove(0, 1);  // "+" and the other flags are read and pass
        }
        // Text that is no number gives 0, and cellLines takes a width of 0 as no limit.
        c.width = std::max(0.0, t.toDouble());
        lastFormat_.columns.push_back(c);
    }
    return lastFormat_.columns;
}

void PageDocument::parseRows(QStringView text, RowViews& rows) const
{
    // The cells are views into text, which must outlive rows. starts has one entry more than there
    // are rows: with "|" and ";" the text "a|b;c;" gives the cells a, b, c and the starts 0, 2, 3,
    // so the second row is cell 2 alone.
    rows.cells.clear();
    rows.starts.clear();
    if (text.isEmpty())
        return;
    const QChar cellSep = tableSep_[0];
    const QChar rowSep = tableSep_[1];
    // As splitting by rows and then by cells would, without the lists: a
    // row separator at the very end ends the last row, nothing after it.
    qsizetype start = 0;
    rows.starts.push_back(0);
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        const QChar ch = end ? QChar() : text[i];
        if (!end && ch != cellSep && ch != rowSep)
            continue;
        rows.cells.push_back(text.mid(start, i - start));
        start = i + 1;
        if (end || ch == rowSep) {
            rows.starts.push_back(rows.cells.size());
            if (!end && i + 1 == text.size())
                break;  // the separator ended the text
        }
    }
}

void PageDocument::viewRows(const TableRows& table, RowViews& rows)
{
    // The same form as parseRows makes, so drawing needs no second way. Here the views point into
    // the table's strings, and a row without cells still counts as a row.
    rows.cells.clear();
    rows.starts.clear();
    if (table.count() == 0)
        return;
    rows.starts.push_back(0);
    for (size_t r = 0; r < table.count(); ++r) {
        for (const QString& cell : table.row(r))
            rows.cells.emplace_back(cell);
        rows.starts.push_back(rows.cells.size());
    }
}

void PageDocument::headerRows(const HeaderMemo& memo, RowViews& rows) const
{
    if (memo.cells.count() > 0)
        viewRows(memo.cells, rows);
    else
        parseRows(memo.text, rows);
}

std::optional<quint16> PageDocument::fittingFont(QStringView line, quint16 font, double room)
{
    const double width = metrics(font).advance(line);
    if (room <= 0 || width <= 0)
        return std::nullopt;
    const double size = fonts_[font].size;
    // From the largest half-point size the room allows (measured, as the
    // advances do not scale exactly) down to the smallest.
    int half = std::min(int(std::floor(size * room / width * 2)), int(std::ceil(size * 2)) - 1);
    for (; half >= kSmallestHalfPoints; --half) {
        const quint32 key = (quint32(font) << 16) | quint32(half);
        auto it = smallerFonts_.constFind(key);
        if (it == smallerFonts_.constEnd()) {
            // A copy, since fontId adds to fonts_ and may move its entries.
            PageFont smaller = fonts_[font];
            smaller.size = half / 2.0;
            it = smallerFonts_.insert(key, fontId(smaller));
        }
        if (metrics(*it).advance(line) <= room + 0.5)
            return *it;
    }
    return std::nullopt;
}

void PageDocument::cellLines(QStringView cell, quint16 font, double width, std::vector<CellLine>& out)
{
    // m refers to the metrics object itself, so it stays good when fittingFont adds fonts while
    // the lines are measured.
    const detail::Metrics& m = metrics(font);
    const double room = width - 2 * kCellPadX;
    auto add = [&](QStringView line) {
        double w = m.advance(line);
        // Wider than the room between the paddings: smaller, where a size fits.
        if (width > 0 && w > room + 0.5) {
            if (const std::optional<quint16> smaller = fittingFont(line, font, room)) {
                out.push_back({line, metrics(*smaller).advance(line), *smaller});
                return;
            }
        }
        // A text too wide even so goes on in further lines of the cell, each
        // within the same paddings, clear of the rules.
        while (width > 0 && w > room + 0.5) {
            const qsizetype n = m.fitting(line, room);
            // Where fitting takes all, the line goes out whole below; otherwise n must be at least
            // 1 for the loop to move on.
            if (n >= line.size())
                break;
            out.push_back({line.left(n), m.advance(line.left(n)), font});
            line = line.mid(n);
            w = m.advance(line);
        }
        out.push_back({line, w, font});
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < cell.size(); ++i) {
        if (!isBreak(cell[i]))
            continue;
        add(cell.mid(start, i - start));
        if (cell[i] == u'\r' && i + 1 < cell.size() && cell[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Added even when empty: "a" and a CR make two lines, and the row becomes two lines high.
    add(cell.mid(start));
}

void PageDocument::AddTable(const QString& format, const QString& header, const QString& body, long headerShade,
                            long bodyShade, bool append)
{
    // Of each pair of pointers one is set and the other null; by that addTable picks parseRows for
    // text and viewRows for cells.
    addTable(format, &header, nullptr, &body, nullptr, headerShade, bodyShade, append);
}

void PageDocument::AddTable(const QString& format, const QString& header, const TableRows& body, long headerShade,
                            long bodyShade, bool append)
{
    addTable(format, &header, nullptr, nullptr, &body, headerShade, bodyShade, append);
}

void PageDocument::AddTable(const QString& format, const TableRows& header, const TableRows& body, long headerShade,
                            long bodyShade, bool append)
{
    addTable(format, nullptr, &header, nullptr, &body, headerShade, bodyShade, append);
}

void PageDocument::addTable(const QString& format, const QString* headerText, const TableRows* headerCells,
                            const QString* bodyText, const TableRows* bodyCells, long headerShade, long bodyShade,
                            bool append)
{
    ensureOpen();
    if (!line_.runs.empty())
        finishLine(true);
    const std::vector<Column>& cols = parseFormat(format);
    if (cols.empty())
        return;
    double width = 0;
    for (const Column& c : cols)
        width += c.width;
    const double left = lineLeft();
    const double right = lineRight();
    double x = left;
    if (textAlign_ == AlignCenter)
        x = left + (right - left - width) / 2;
    else if (textAlign_ == AlignRight)
        x = right - width;

    const quint16 font = fontId(font_);
    // 0 means no shade, so it is not passed to basicColor, which would make it opaque black.
    const QRgb hShade = headerShade ? basicColor(headerShade) : 0;
    const QRgb bShade = bodyShade ? basicColor(bodyShade) : 0;

    std::vector<BlockRow>& block = tableBlock_;
    block.clear();
    if (!append) {
        // The header is read only where it is drawn; appended rows reuse the memo.
        RowViews headRows;
        if (headerCells)
            viewRows(*headerCells, headRows);
        else
            parseRows(*headerText, headRows);
        // Filled before the body is drawn, since a page break there repeats the head. The memo
        // keeps its own x, font, border and shade, so that appended tables with other settings
        // still repeat the head with those it was drawn with.
        header_.reset();
        if (headRows.count() > 0)
            header_ = HeaderMemo{cols,
                                 headerText ? *headerText : QString(),
                                 headerCells ? *headerCells : TableRows(),
                                 x,
                                 font,
                                 tableBorder_,
                                 hShade};
        drawRows(cols, headRows, true, x, font, tableBorder_, hShade, block, std::nullopt);
    }
    if (bodyCells)
        viewRows(*bodyCells, bodyRows_);
    else
        parseRows(*bodyText, bodyRows_);
    drawRows(cols, bodyRows_, false, x, font, tableBorder_, bShade, block, header_);
    closeBlock(cols, x, tableBorder_, block);
    line_.paragraphStart = true;
}

void PageDocument::drawRows(const std::vector<Column>& cols, const RowViews& rows, bool header, double x, quint16 font,
                            int border, QRgb shade, std::vector<BlockRow>& block,
                            const std::optional<HeaderMemo>& repeat)
{
    const double lh = metrics(font).em() * lineSpacing_ / 100.0;
    const double padY = border == 0 ? 0 : kCellPadY;
    // Body rows reuse the document's buffers; a head (also one repeated
    // inside a body row's page break) has its own.
    RowLines headLines;
    RowLines& row = header ? headLines : bodyLines_;
    for (size_t r = 0; r < rows.count(); ++r) {
        measureRow(cols, rows, r, font, row);
        // Three lines of 240 with the padding of a ruled table make 3 * 240 + 2 * 20 = 760.
        const double rowH = double(row.most) * lh + 2 * padY;
        // Rows are not split: one that does not fit moves whole to the next page.
        if (overflows(line_.top, rowH)) {
            // Rules go on the current page, so the rows so far must be closed before beginPage.
            // This also empties block, which then gathers the rows of the new page.
            closeBlock(cols, x, border, block);
            beginPage();
            if (!header && repeat)
                repeatHeader(*repeat);
        }
        const double top = line_.top;
        drawRow(cols, row, header, x, font, shade, top, rowH, padY);
        line_.top = top + rowH;
        block.push_back({top, line_.top, header});
    }
}

void PageDocument::measureRow(const std::vector<Column>& cols, const RowViews& rows, size_t r, quint16 font,
                              RowLines& row)
{
    const size_t rowStart = rows.starts[r];
    const size_t rowCells = rows.starts[r + 1] - rowStart;
    row.lines.clear();
    row.first.resize(cols.size() + 1);
    // A row whose cells are all empty is still one line high.
    row.most = 1;
    for (size_t c = 0; c < cols.size(); ++c) {
        row.first[c] = row.lines.size();
        // Missing cells stay blank, and cells beyond the last column are not looked at.
        if (c < rowCells && !rows.cells[rowStart + c].isEmpty())
            cellLines(rows.cells[rowStart + c], font, cols[c].width, row.lines);
        row.most = std::max(row.most, row.lines.size() - row.first[c]);
    }
    row.first[cols.size()] = row.lines.size();
}

// The table's head again at the top of a new page, ruled as a block of its own.
void PageDocument::repeatHeader(const HeaderMemo& memo)
{
    std::vector<BlockRow> headBlock;
    RowViews headRows;
    headerRows(memo, headRows);
    drawRows(memo.columns, headRows, true, memo.x, memo.font, memo.border, memo.shade, headBlock, std::nullopt);
    closeBlock(memo.columns, memo.x, memo.border, headBlock);
}

void PageDocument::drawRow(const std::vector<Column>& cols, const RowLines& row, bool header, double x, quint16 font,
                           QRgb shade, double top, double rowH, double padY)
{
    const detail::Metrics& m = metrics(font);
    const double lh = m.em() * lineSpacing_ / 100.0;
    double total = 0;
    for (const Column& c : cols)
        total += c.width;
    const QRgb color = basicColor(textColor_);
    if (qAlpha(shade)) {
        PageOp op;
        op.kind = PageOp::Fill;
        op.fill = shade;
        op.x = float(x);
        op.y = float(top);
        op.x2 = float(x + total);
        op.y2 = float(top + rowH);
        addOp(op);
    }
    double cx = x;
    for (size_t c = 0; c < cols.size(); ++c) {
        const Column& col = cols[c];
        // A head's cells stand in the middle of its row, however many lines each has.
        const double middle = header ? double(row.most - (row.first[c + 1] - row.first[c])) * lh / 2 : 0;
        // In a head of three lines a cell of one line starts (3 - 1) * lh / 2 lower, one line
        // down; body cells start at the top.
        for (size_t i = row.first[c]; i < row.first[c + 1]; ++i) {
            const CellLine& t = row.lines[i];
            if (t.text.isEmpty())
                continue;
            const double tw = t.width;
            // The padding gives way first: in a cell 1000 wide, left-aligned text 980 wide would
            // end at 1020, so it starts at 20 instead of 40. Neither left-aligned nor
            // right-aligned text starts left of its cell.
            double tx = cx + kCellPadX;
            if (col.align == AlignRight)
                tx = std::max(cx, cx + col.width - kCellPadX - tw);
            else if (col.align == AlignCenter)
                tx = cx + (col.width - tw) / 2;
            else if (tx + tw > cx + col.width)
                tx = std::max(cx, cx + col.width - tw);
            PageOp op;
            op.kind = PageOp::Text;
            op.font = t.font;
            op.color = color;
            op.x = float(tx);
            op.y = float(top + padY + middle + double(i - row.first[c]) * lh);
            op.w = float(tw);
            op.h = float(lh);
            // Taken from the row's font, not from t.font, so a line in a smaller size stands on
            // the same baseline as its neighbours.
            op.baseline = float(op.y + m.baseline());
            if (t.text.contains(u'\t'))
                addOp(op, drawnText(t.text));
            else
                addOp(op, t.text);
        }
        cx += col.width;
    }
}

void PageDocument::hLine(double x1, double x2, double y)
{
    const int pageIndex = PageCount() - 1;
    // An appended table begins where the last one ended, and its top line would double the bottom
    // line there. Only the last line drawn is remembered, which is enough as the two follow each
    // other.
    if (pageIndex == lastHPage_ && std::abs(y - lastHY_) < 0.5 && std::abs(x1 - lastHX1_) < 0.5
        && std::abs(x2 - lastHX2_) < 0.5)
        return;
    addLine(x1, y, x2, y);
    lastHPage_ = pageIndex;
    lastHY_ = y;
    lastHX1_ = x1;
    lastHX2_ = x2;
}

void PageDocument::closeBlock(const std::vector<Column>& cols, double x, int border, std::vector<BlockRow>& block)
{
    if (block.empty())
        return;
    const BorderRules* rules = borderRules(border);
    // Also forgets the open column rules, so a ruled table after this one starts its own.
    if (!rules) {
        block.clear();
        rules_.clear();
        return;
    }
    const double top = block.front().top;
    const double bottom = block.back().bottom;
    std::vector<double>& edges = edges_;  // buffers kept from table to table
    edges.assign(1, x);
    for (const Column& c : cols)
        edges.push_back(edges.back() + c.width);
    const double right = edges.back();

    // -1 stands for no head. Head rows come first in block, so the last one seen gives the line
    // between head and body.
    double headerBottom = -1;
    bool hasBody = false;
    for (const BlockRow& r : block) {
        if (r.header)
            headerBottom = r.bottom;
        else
            hasBody = true;
    }
    if (rules->top)
        hLine(x, right, top);
    if (rules->rows) {
        for (size_t i = 1; i < block.size(); ++i)
            hLine(x, right, block[i].top);
    } else if (headerBottom >= 0 && hasBody) {
        hLine(x, right, headerBottom);  // between the head and the body
    }
    if (rules->bottom)
        hLine(x, right, bottom);

    std::vector<double>& xs = ruleXs_;
    xs.clear();
    if (rules->outer || rules->inner)
        for (size_t i = 0; i < edges.size(); ++i)
            if ((i == 0 || i + 1 == edges.size()) ? rules->outer : rules->inner)
                xs.push_back(edges[i]);
    // Called without any xs too: that empties the open rules, so a later block does not lengthen
    // old ones across this one.
    ruleColumns(xs, top, bottom);
    block.clear();
}

// Column rules lengthen those of the block just above instead of adding a
// rule per row, which keeps long tables small.
void PageDocument::ruleColumns(const std::vector<double>& xs, double top, double bottom)
{
    const int pageIndex = PageCount() - 1;
    // The block above must end on this page where this one begins; only then do the op numbers in
    // rules_ belong to the current page.
    const bool joins = pageIndex == rulesPage_ && std::abs(rulesBottom_ - top) < 0.5;
    std::vector<OpenRule>& next = nextRules_;
    next.clear();
    for (double rx : xs) {
        bool extended = false;
        if (joins) {
            for (const OpenRule& r : rules_) {
                if (std::abs(r.x - rx) < 0.5 && r.penWidth == float(penWidth_) && r.color == penRgb()) {
                    // Thirty rows appended one by one on a page, with three columns and border 7,
                    // keep 4 column rules instead of 120.
                    current().setY2(r.end, float(bottom));
                    next.push_back(r);
                    extended = true;
                    break;
                }
            }
        }
        if (!extended)
            next.push_back({rx, addLine(rx, top, rx, bottom), float(penWidth_), penRgb()});
    }
    rules_.swap(next);
    rulesPage_ = pageIndex;
    rulesBottom_ = bottom;
}

// ---- members by name -----------------------------------------------------

bool PageDocument::setByName(const QString& name, const QVariant& value)
{
    using Setter = std::function<void(PageDocument&, const QVariant&)>;
    // Names are looked up in lower case, so the keys must be written so. Two entries do more than
    // store a value: "text" draws, opening a document if none is open, and "currenty" ends the
    // pending line.
    static const QHash<QString, Setter> setters = {
        {"preview", [](PageDocument& d, const QVariant& v) { d.setPreview(v.toBool()); }},
        {"papersize", [](PageDocument& d, const QVariant& v) { d.setPaperSize(v.toInt()); }},
        {"orientation", [](PageDocument& d, const QVariant& v) { d.setOrientation(v.toInt()); }},
        {"marginleft", [](PageDocument& d, const QVariant& v) { d.setMarginLeft(v.toDouble()); }},
        {"margintop", [](PageDocument& d, const QVariant& v) { d.setMarginTop(v.toDouble()); }},
        {"marginright", [](PageDocument& d, const QVariant& v) { d.setMarginRight(v.toDouble()); }},
        {"marginbottom", [](PageDocument& d, const QVariant& v) { d.setMarginBottom(v.toDouble()); }},
        {"indentleft", [](PageDocument& d, const QVariant& v) { d.setIndentLeft(v.toDouble()); }},
        {"indentright", [](PageDocument& d, const QVariant& v) { d.setIndentRight(v.toDouble()); }},
        {"indentfirst", [](PageDocument& d, const QVariant& v) { d.setIndentFirst(v.toDouble()); }},
        {"indenttab", [](PageDocument& d, const QVariant& v) { d.setIndentTab(v.toDouble()); }},
        {"spacebefore", [](PageDocument& d, const QVariant& v) { d.setSpaceBefore(v.toDouble()); }},
        {"spaceafter", [](PageDocument& d, const QVariant& v) { d.setSpaceAfter(v.toDouble()); }},
        {"linespacing", [](PageDocument& d, const QVariant& v) { d.setLineSpacing(v.toInt()); }},
        {"fontname", [](PageDocument& d, const QVariant& v) { d.setFontName(v.toString()); }},
        {"fontsize", [](PageDocument& d, const QVariant& v) { d.setFontSize(v.toDouble()); }},
        {"fontbold", [](PageDocument& d, const QVariant& v) { d.setFontBold(v.toBool()); }},
        {"fontitalic", [](PageDocument& d, const QVariant& v) { d.setFontItalic(v.toBool()); }},
        {"fontunderline", [](PageDocument& d, const QVariant& v) { d.setFontUnderline(v.toBool()); }},
        {"fontstrikethru", [](PageDocument& d, const QVariant& v) { d.setFontStrikethru(v.toBool()); }},
        {"textalign", [](PageDocument& d, const QVariant& v) { d.setTextAlign(v.toInt()); }},
        {"textcolor", [](PageDocument& d, const QVariant& v) { d.setTextColor(long(v.toLongLong())); }},
        {"tableborder", [](PageDocument& d, const QVariant& v) { d.setTableBorder(v.toInt()); }},
        {"tablesep", [](PageDocument& d, const QVariant& v) { d.setTableSep(v.toString()); }},
        {"currentx", [](PageDocument& d, const QVariant& v) { d.setCurrentX(v.toDouble()); }},
        {"currenty", [](PageDocument& d, const QVariant& v) { d.setCurrentY(v.toDouble()); }},
        {"x1", [](PageDocument& d, const QVariant& v) { d.setX1(v.toDouble()); }},
        {"y1", [](PageDocument& d, const QVariant& v) { d.setY1(v.toDouble()); }},
        {"x2", [](PageDocument& d, const QVariant& v) { d.setX2(v.toDouble()); }},
        {"y2", [](PageDocument& d, const QVariant& v) { d.setY2(v.toDouble()); }},
        {"penwidth", [](PageDocument& d, const QVariant& v) { d.setPenWidth(v.toDouble()); }},
        {"penstyle", [](PageDocument& d, const QVariant& v) { d.setPenStyle(v.toInt()); }},
        {"pencolor", [](PageDocument& d, const QVariant& v) { d.setPenColor(long(v.toLongLong())); }},
        {"brushstyle", [](PageDocument& d, const QVariant& v) { d.setBrushStyle(v.toInt()); }},
        {"brushcolor", [](PageDocument& d, const QVariant& v) { d.setBrushColor(long(v.toLongLong())); }},
        {"previewpage", [](PageDocument& d, const QVariant& v) { d.setPreviewPage(v.toInt()); }},
        {"zoom", [](PageDocument& d, const QVariant& v) { d.setZoom(v.toInt()); }},
        {"text", [](PageDocument& d, const QVariant& v) { d.Text(v.toString()); }},
    };
    // Kept for the printer or the preview, without effect on the layout.
    static const QStringList kept = {"physicalpage", "abortwindow",       "abortwindowpos",   "action",
                                     "collate",      "colormode",         "columns",          "copies",
                                     "duplex",       "emptycolor",        "footer",           "header",
                                     "hdrcolor",     "hdrfontbold",       "hdrfontitalic",    "hdrfontname",
                                     "hdrfontsize",  "hdrfontstrikethru", "hdrfontunderline", "mousepage",
                                     "mousescroll",  "mousezoom",         "pageborder",       "paperbin",
                                     "previewmode",  "textangle"};
    const QString key = name.toLower();
    const auto it = setters.constFind(key);
    if (it != setters.constEnd()) {
        (*it)(*this, value);
        // True says that the name is known, not that the value could be converted: QVariant gives
        // 0 for a text that is no number.
        return true;
    }
    if (kept.contains(key)) {
        kept_.insert(key, value);
        return true;
    }
    return false;
}

QVariant PageDocument::byName(const QString& name) const
{
    const QString key = name.toLower();
    // None of the kept names has a getter below, so the order of the two look-ups is free. One
    // that was never set falls through to an invalid QVariant.
    if (kept_.contains(key))
        return kept_.value(key);
    static const QHash<QString, std::function<QVariant(const PageDocument&)>> getters = {
        {"preview", [](const PageDocument& d) { return QVariant(d.Preview()); }},
        {"papersize", [](const PageDocument& d) { return QVariant(d.PaperSize()); }},
        {"orientation", [](const PageDocument& d) { return QVariant(d.Orientation()); }},
        {"marginleft", [](const PageDocument& d) { return QVariant(d.MarginLeft()); }},
        {"margintop", [](const PageDocument& d) { return QVariant(d.MarginTop()); }},
        {"marginright", [](const PageDocument& d) { return QVariant(d.MarginRight()); }},
        {"marginbottom", [](const PageDocument& d) { return QVariant(d.MarginBottom()); }},
        {"indentleft", [](const PageDocument& d) { return QVariant(d.IndentLeft()); }},
        {"indentright", [](const PageDocument& d) { return QVariant(d.IndentRight()); }},
        {"spacebefore", [](const PageDocument& d) { return QVariant(d.SpaceBefore()); }},
        {"spaceafter", [](const PageDocument& d) { return QVariant(d.SpaceAfter()); }},
        {"linespacing", [](const PageDocument& d) { return QVariant(d.LineSpacing()); }},
        {"fontname", [](const PageDocument& d) { return QVariant(d.FontName()); }},
        {"fontsize", [](const PageDocument& d) { return QVariant(d.FontSize()); }},
        {"fontbold", [](const PageDocument& d) { return QVariant(d.FontBold()); }},
        {"fontunderline", [](const PageDocument& d) { return QVariant(d.FontUnderline()); }},
        {"textalign", [](const PageDocument& d) { return QVariant(d.TextAlign()); }},
        {"tableborder", [](const PageDocument& d) { return QVariant(d.TableBorder()); }},
        {"tablesep", [](const PageDocument& d) { return QVariant(d.TableSep()); }},
        {"currentx", [](const PageDocument& d) { return QVariant(d.CurrentX()); }},
        {"currenty", [](const PageDocument& d) { return QVariant(d.CurrentY()); }},
        {"penwidth", [](const PageDocument& d) { return QVariant(d.PenWidth()); }},
        {"pagecount", [](const PageDocument& d) { return QVariant(d.PageCount()); }},
        {"previewpage", [](const PageDocument& d) { return QVariant(d.PreviewPage()); }},
        {"zoom", [](const PageDocument& d) { return QVariant(d.Zoom()); }},
    };
    const auto it = getters.constFind(key);
    // Not every name that setByName takes can be read: "text", "x1" or "textcolor" give an invalid
    // QVariant, while "pagecount" can only be read.
    return it != getters.constEnd() ? (*it)(*this) : QVariant();
}

}  // namespace print
