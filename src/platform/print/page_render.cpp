// One renderer for every output: the preview, a printer and PDF files all
// draw the recorded operations through here, in paper twips.
#include "platform/print/page_document.h"

#include "platform/print/page_fonts.h"
#include "platform/text/csv_writer.h"

#include <QFile>
#include <QGlyphRun>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRawFont>
#include <QTextLayout>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace print {

namespace {

QPageSize pageSizeOf(int code)
{
    switch (code) {
    case PaperB4: return QPageSize(QPageSize::JisB4);
    case PaperB5: return QPageSize(QPageSize::JisB5);
    case PaperA5: return QPageSize(QPageSize::A5);
    case PaperA4:
    default: return QPageSize(QPageSize::A4);
    }
}

QPageLayout layoutOf(const PageDocument& doc)
{
    return QPageLayout(pageSizeOf(doc.docPaperSize()),
                       doc.docOrientation() == Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

// Qt's PDF engine takes two buffers of more than 10 MB for every page it
// writes (to compress it) and a compressor's tables, and frees them. glibc
// hands that top of the heap back to the system each time and maps it anew
// for the next page, which costs more than drawing the page: while a PDF is
// written, buffers of that size come from the heap, and the heap keeps up
// to 64 MB free at its top. Then glibc's own thresholds again, so that the
// reports and exports after it do not keep what they free.
class PageBuffersKept {
public:
    PageBuffersKept()
    {
#ifdef __GLIBC__
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
    }
    ~PageBuffersKept()
    {
#ifdef __GLIBC__
        mallopt(M_MMAP_THRESHOLD, 128 << 10);
        mallopt(M_TRIM_THRESHOLD, 128 << 10);
#endif
    }
    PageBuffersKept(const PageBuffersKept&) = delete;
    PageBuffersKept& operator=(const PageBuffersKept&) = delete;
};

Qt::PenStyle penStyleOf(quint8 style)
{
    switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

// Draws the pages of one document onto one painter, its fonts made once.
// On a PDF (a file, or a printer, whose jobs are PDF too) a text that comes
// again is laid out once for the whole document and drawn by its glyphs, a
// run for each part that QPainter::drawText hands the PDF engine on its
// own: the same glyphs at the same places in the same runs, so the same
// file, without shaping every text of every page again. Elsewhere (the
// preview) each text is drawn as it is.
class PageRenderer {
public:
    PageRenderer(const PageDocument& doc, QPainter& painter)
        : doc_(doc), painter_(painter), pdf_(painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf)
    {
        fonts_.reserve(doc.fonts().size());
        texts_.resize(doc.fonts().size());
        for (const PageFont& f : doc.fonts()) {
            fonts_.push_back(detail::drawingFont(f));
            // Qt underlines and strikes out a glyph run otherwise than a text.
            byGlyphs_.push_back(!f.underline && !f.strikeout);
        }
    }

    void draw(int index)
    {
        painter_.save();
        painter_.translate(PageDocument::printableOffset(), PageDocument::printableOffset());
        // Rules thinner than a device pixel would vanish on screen.
        const double scale = std::abs(painter_.deviceTransform().m11());
        auto pen = [&](const PageOp& op) {
            const double w = op.penWidth * scale < 1.0 ? 0.0 : op.penWidth;
            QPen p(QColor::fromRgb(op.color), w, penStyleOf(op.penStyle), Qt::FlatCap, Qt::MiterJoin);
            p.setCosmetic(w == 0.0);
            return p;
        };
        int currentFont = -1;
        QRgb currentColor = 0;
        for (const PageOp& op : doc_.pageOps(index)) {
            switch (op.kind) {
            case PageOp::Text:
                if (op.font != currentFont) {
                    painter_.setFont(fonts_[op.font]);
                    currentFont = op.font;
                }
                if (op.color != currentColor || painter_.pen().style() != Qt::SolidLine) {
                    painter_.setPen(QColor::fromRgb(op.color));
                    currentColor = op.color;
                }
                if (const Laid* laid = pdf_ && byGlyphs_[op.font] ? laidOut(op.font, op.text) : nullptr)
                    drawGlyphs(*laid, op);
                else
                    painter_.drawText(QPointF(op.x, op.baseline), op.text);
                break;
            case PageOp::Line:
                painter_.setPen(pen(op));
                painter_.drawLine(QPointF(op.x, op.y), QPointF(op.x2, op.y2));
                currentColor = 0x1;  // force the text pen back
                break;
            case PageOp::Box:
                painter_.setPen(op.penStyle == 5 ? QPen(Qt::NoPen) : pen(op));
                painter_.setBrush(qAlpha(op.fill) ? QBrush(QColor::fromRgb(op.fill)) : QBrush(Qt::NoBrush));
                painter_.drawRect(QRectF(QPointF(op.x, op.y), QPointF(op.x2, op.y2)).normalized());
                painter_.setBrush(Qt::NoBrush);
                currentColor = 0x1;
                break;
            case PageOp::Fill:
                painter_.fillRect(QRectF(QPointF(op.x, op.y), QPointF(op.x2, op.y2)).normalized(),
                                  QColor::fromRgb(op.fill));
                break;
            }
        }
        painter_.restore();
    }

private:
    // A text laid out: its glyphs and their places from the start of its
    // base line in 1/64 of a twip (the fixed point Qt places glyphs in), in
    // the runs they are drawn in.
    struct Glyph {
        quint32 index;
        qint32 x, y;
        quint16 font;   // into rawFonts_
        bool startsRun;
    };
    using Laid = std::vector<Glyph>;

    void drawGlyphs(const Laid& laid, const PageOp& op)
    {
        // Where QPainter::drawText starts, in Qt's fixed point: cut, not rounded.
        const auto x = qint32(double(op.x) * 64);
        const auto y = qint32(double(op.baseline) * 64);
        indexes_.resize(laid.size());
        positions_.resize(laid.size());
        for (size_t i = 0; i < laid.size(); ++i) {
            indexes_[i] = laid[i].index;
            positions_[i] = QPointF((x + laid[i].x) / 64.0, (y + laid[i].y) / 64.0);
        }
        for (size_t from = 0; from < laid.size();) {
            size_t to = from + 1;
            while (to < laid.size() && !laid[to].startsRun)
                ++to;
            QGlyphRun run;
            run.setRawFont(rawFonts_[laid[from].font]);
            run.setRawData(indexes_.data() + from, positions_.data() + from, int(to - from));
            painter_.drawGlyphRun(QPointF(0, 0), run);
            from = to;
        }
    }

    // What is known of a text in a font.
    struct Known {
        enum State : quint8 { New, DrawnOnce, LaidOut, ByDrawText } state = New;
        Laid glyphs;
    };

    // The glyphs of a text in a font as QPainter::drawText lays them out,
    // kept for the rest of the document; none for a text drawText draws.
    // Laying a text out costs about twice what drawText spends on it, so a
    // text is laid out when it comes the second time: the texts of a report
    // that come once (most of its amounts) go to drawText.
    const Laid* laidOut(quint16 font, const QString& text)
    {
        if (known_ >= detail::kKeptLayouts)
            forget();
        Known& k = texts_[font][text];
        switch (k.state) {
        case Known::New:
            ++known_;
            k.state = Known::DrawnOnce;
            return nullptr;
        case Known::DrawnOnce:
            if (std::optional<Laid> laid = layOut(font, text)) {
                k.glyphs = std::move(*laid);
                k.state = Known::LaidOut;
                return &k.glyphs;
            }
            k.state = Known::ByDrawText;
            return nullptr;
        case Known::LaidOut: return &k.glyphs;
        case Known::ByDrawText: break;
        }
        return nullptr;
    }

    // Past the bound: the texts drawn once go first, and all of them when
    // the texts laid out alone fill half of it.
    void forget()
    {
        known_ = 0;
        for (QHash<QString, Known>& texts : texts_) {
            texts.removeIf([](const QHash<QString, Known>::iterator& it) { return it->state == Known::DrawnOnce; });
            known_ += texts.size();
        }
        if (known_ >= detail::kKeptLayouts / 2) {
            for (QHash<QString, Known>& texts : texts_)
                texts.clear();
            known_ = 0;
        }
    }

    std::optional<Laid> layOut(quint16 font, const QString& text)
    {
        // Marks, format and control characters Qt lays out otherwise in a
        // line than in a text drawn alone: drawText takes those texts.
        for (qsizetype i = 0; i < text.size(); ++i) {
            char32_t c = text[i].unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(text[i], text[i + 1]);
                ++i;
            }
            switch (QChar::category(c)) {
            case QChar::Mark_NonSpacing:
            case QChar::Mark_SpacingCombining:
            case QChar::Mark_Enclosing:
            case QChar::Other_Control:
            case QChar::Other_Format:
            case QChar::Other_Surrogate:
            case QChar::Other_PrivateUse:
            case QChar::Other_NotAssigned:
            case QChar::Separator_Line:
            case QChar::Separator_Paragraph: return std::nullopt;
            default: break;
            }
        }
        QTextLayout layout(text, fonts_[font], painter_.device());
        layout.setCacheEnabled(true);  // shaped once, for the line and its glyphs
        QTextOption option;
        option.setTextDirection(painter_.layoutDirection());
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        if (!line.isValid() || layout.lineCount() != 1)
            return std::nullopt;
        const double left = line.x();
        const double baseline = line.y() + line.ascent();
        Laid laid;
        for (const QGlyphRun& run : line.glyphRuns()) {
            const QRawFont raw = run.rawFont();
            quint32 f = 0;
            while (f < rawFonts_.size() && !(rawFonts_[f] == raw))
                ++f;
            if (f == rawFonts_.size())
                rawFonts_.push_back(raw);
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            if (indexes.size() != positions.size())
                return std::nullopt;
            for (qsizetype i = 0; i < indexes.size(); ++i)
                laid.push_back({indexes[i], qint32(std::lround((positions[i].x() - left) * 64)),
                                qint32(std::lround((positions[i].y() - baseline) * 64)), quint16(f), i == 0});
        }
        laid.shrink_to_fit();
        return laid;
    }

    const PageDocument& doc_;
    QPainter& painter_;
    const bool pdf_;
    std::vector<QFont> fonts_;
    std::vector<bool> byGlyphs_;
    std::vector<QHash<QString, Known>> texts_;  // by font
    qsizetype known_ = 0;
    std::vector<QRawFont> rawFonts_;
    std::vector<quint32> indexes_;
    std::vector<QPointF> positions_;
};

}  // namespace

void PageDocument::renderPage(int index, QPainter& painter) const
{
    if (index < 0 || index >= PageCount())
        return;
    PageRenderer(*this, painter).draw(index);
}

bool PageDocument::writePdf(const QString& path, int* error) const
{
    if (error)
        *error = 0;
    if (pages_.empty())
        return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (error)
            *error = errno;
        return false;
    }
    return writePdf(fd, error);
}

bool PageDocument::writePdf(int fd, int* error) const
{
    int unused = 0;
    int& code = error ? *error : unused;
    code = 0;
    if (pages_.empty()) {
        ::close(fd);
        return false;
    }
    releaseReads(false);
    const PageBuffersKept kept;
    // The PDF engine tells no failed write: the file's device keeps it.
    text::FileDevice file(fd);
    {
        QPdfWriter writer(&file);
        writer.setResolution(int(kTwipsPerInch));
        writer.setCreator(QStringLiteral("Takucho"));
        writer.setTitle(docName_);
        writer.setPageLayout(layoutOf(*this));
        QPainter painter;
        if (!painter.begin(&writer)) {
            code = file.error() != 0 ? file.error() : EIO;
            ::close(fd);
            return false;
        }
        PageRenderer renderer(*this, painter);
        // Pages after a refused write would go nowhere.
        for (int i = 0; i < PageCount() && file.error() == 0; ++i) {
            if (i > 0)
                writer.newPage();
            renderer.draw(i);
        }
        if (!painter.end() && file.error() == 0)
            code = EIO;
    }
    // The first failure of the file, its writes' or its close's.
    int failed = file.error();
    if (::close(fd) != 0 && failed == 0)
        failed = errno;
    if (failed != 0)
        code = failed;
    return code == 0;
}

bool PageDocument::print(QPrinter& printer) const
{
    if (pages_.empty())
        return false;
    // A PDF printer without a file would start its run, fail, and stay
    // active: refusing every later print and every change of its settings.
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty())
        return false;
    releaseReads(false);
    printer.setFullPage(true);
    printer.setPageLayout(layoutOf(*this));
    // A PDF's title, a print queue's job name.
    printer.setDocName(docName_);
    const PageBuffersKept kept;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double scale = printer.resolution() / kTwipsPerInch;
    painter.scale(scale, scale);
    PageRenderer renderer(*this, painter);
    for (int i = 0; i < PageCount(); ++i) {
        if (i > 0)
            printer.newPage();
        renderer.draw(i);
    }
    return painter.end();
}

}  // namespace print
