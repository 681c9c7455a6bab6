// One renderer for every output: the preview, a printer and PDF files all
// draw the recorded operations through here, in paper twips.
#include "platform/print/page_document.h"

#include "platform/print/page_fonts.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <cmath>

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

}  // namespace

void PageDocument::renderPage(int index, QPainter& painter) const
{
    if (index < 0 || index >= PageCount())
        return;
    std::vector<QFont> fonts;
    fonts.reserve(fonts_.size());
    for (const PageFont& f : fonts_)
        fonts.push_back(detail::drawingFont(f));

    painter.save();
    painter.translate(printableOffset(), printableOffset());
    // Rules thinner than a device pixel would vanish on screen.
    const double scale = std::abs(painter.deviceTransform().m11());
    auto pen = [&](const PageOp& op) {
        const double w = op.penWidth * scale < 1.0 ? 0.0 : op.penWidth;
        QPen p(QColor::fromRgb(op.color), w, penStyleOf(op.penStyle), Qt::FlatCap, Qt::MiterJoin);
        p.setCosmetic(w == 0.0);
        return p;
    };
    int currentFont = -1;
    QRgb currentColor = 0;
    for (const PageOp& op : page(index).ops) {
        switch (op.kind) {
        case PageOp::Text:
            if (op.font != currentFont) {
                painter.setFont(fonts[op.font]);
                currentFont = op.font;
            }
            if (op.color != currentColor || painter.pen().style() != Qt::SolidLine) {
                painter.setPen(QColor::fromRgb(op.color));
                currentColor = op.color;
            }
            painter.drawText(QPointF(op.x, op.baseline), op.text);
            break;
        case PageOp::Line:
            painter.setPen(pen(op));
            painter.drawLine(QPointF(op.x, op.y), QPointF(op.x2, op.y2));
            currentColor = 0x1;  // force the text pen back
            break;
        case PageOp::Box:
            painter.setPen(op.penStyle == 5 ? QPen(Qt::NoPen) : pen(op));
            painter.setBrush(qAlpha(op.fill) ? QBrush(QColor::fromRgb(op.fill)) : QBrush(Qt::NoBrush));
            painter.drawRect(QRectF(QPointF(op.x, op.y), QPointF(op.x2, op.y2)).normalized());
            painter.setBrush(Qt::NoBrush);
            currentColor = 0x1;
            break;
        case PageOp::Fill:
            painter.fillRect(QRectF(QPointF(op.x, op.y), QPointF(op.x2, op.y2)).normalized(), QColor::fromRgb(op.fill));
            break;
        }
    }
    painter.restore();
}

bool PageDocument::writePdf(const QString& path) const
{
    if (pages_.empty())
        return false;
    QPdfWriter writer(path);
    writer.setResolution(int(kTwipsPerInch));
    writer.setCreator(QStringLiteral("Takucho"));
    writer.setTitle(docName_);
    writer.setPageLayout(layoutOf(*this));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (int i = 0; i < PageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        renderPage(i, painter);
    }
    return painter.end();
}

bool PageDocument::print(QPrinter& printer) const
{
    if (pages_.empty())
        return false;
    // A PDF printer without a file would start its run, fail, and stay
    // active: refusing every later print and every change of its settings.
    if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty())
        return false;
    printer.setFullPage(true);
    printer.setPageLayout(layoutOf(*this));
    // A PDF's title, a print queue's job name.
    printer.setDocName(docName_);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const double scale = printer.resolution() / kTwipsPerInch;
    painter.scale(scale, scale);
    for (int i = 0; i < PageCount(); ++i) {
        if (i > 0)
            printer.newPage();
        renderPage(i, painter);
    }
    return painter.end();
}

}  // namespace print
