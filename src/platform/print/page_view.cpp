// Preview widget of the page document.
#include "platform/print/page_view.h"

#include "platform/print/page_document.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace print {

namespace {
constexpr int kGap = 12;  // pixels of workspace round the page
}

PageView::PageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    // Keyboard focus comes by click as well as by Tab, without which keyPressEvent would get no
    // page keys.
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
}

void PageView::setDocument(PageDocument* document)
{
    // The old document's signals are cut first, or its changes would go on resetting this view.
    // Null is allowed and leaves an empty view.
    if (document_)
        disconnect(document_, nullptr, this, nullptr);
    document_ = document;
    if (document_)
        connect(document_, &PageDocument::changed, this, &PageView::documentChanged);
    documentChanged();
}

void PageView::documentChanged()
{
    // No page index is -1, so the next paint draws the page afresh even if its number, zoom and
    // size are the same.
    cachedPage_ = -1;
    // A page drawn of a document that has gone is not kept.
    if (!document_ || document_->PageCount() == 0)
        cache_ = QPixmap();
    layoutBars();
    viewport()->update();
}

QSize PageView::pagePixels() const
{
    if (!document_ || document_->PageCount() == 0)
        return {};
    const double perTwip = logicalDpiX() / kTwipsPerInch * document_->Zoom() / 100.0;
    // Adding 0.5 before the cut to int rounds to the nearest pixel: 793.7 becomes 794.
    return QSize(int(document_->docPageWidth() * perTwip + 0.5), int(document_->docPageHeight() * perTwip + 0.5));
}

void PageView::layoutBars()
{
    const QSize page = pagePixels();
    const QSize area = viewport()->size();
    // A page 800 wide in an area of 600 gives 800 + 24 - 600 = 224 to scroll; one that fits with
    // its margins gives 0.
    horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * kGap - area.width()));
    verticalScrollBar()->setRange(0, std::max(0, page.height() + 2 * kGap - area.height()));
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setPageStep(area.height());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

void PageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutBars();
}

void PageView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    // PreviewPage counts from 1, the index given to renderPage from 0.
    if (!document_ || document_->PreviewPage() < 1)
        return;
    const QSize page = pagePixels();
    const int index = document_->PreviewPage() - 1;
    // The size is compared in device pixels, so a move to a screen of another pixel ratio redraws
    // too. Scrolling alone reuses the pixmap.
    if (cachedPage_ != index || cachedZoom_ != document_->Zoom() || cache_.size() != page * devicePixelRatioF()) {
        const qreal ratio = devicePixelRatioF();
        cache_ = QPixmap(page * ratio);
        cache_.setDevicePixelRatio(ratio);
        cache_.fill(Qt::white);
        QPainter p(&cache_);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Taken from the rounded width, so the drawing fills the pixmap's width exactly; one
        // factor serves both axes.
        const double perTwip = double(page.width()) / document_->docPageWidth();
        p.scale(perTwip, perTwip);
        document_->renderPage(index, p);
        cachedPage_ = index;
        cachedZoom_ = document_->Zoom();
    }
    const QSize area = viewport()->size();
    // With the 224 above, the bar's end puts x at -212 and the page's right edge at 588, leaving
    // the 12 pixel margin.
    int x = kGap - horizontalScrollBar()->value();
    int y = kGap - verticalScrollBar()->value();
    if (page.width() + 2 * kGap < area.width())
        x = (area.width() - page.width()) / 2;
    // Painted before the page, which covers all but a 3 pixel strip at the right and bottom.
    painter.fillRect(QRect(QPoint(x + 3, y + 3), page), palette().shadow());
    painter.drawPixmap(x, y, cache_);
}

void PageView::wheelEvent(QWheelEvent* event)
{
    if (!document_)
        return;
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0)
        return;
    // One event moves the zoom by 10 however many steps it carries, held within 50 to 200.
    if (event->modifiers() & Qt::ControlModifier) {
        const int zoom = document_->Zoom();
        if (steps > 0 && zoom < 200)
            document_->setZoom(std::min(200, zoom + 10));
        else if (steps < 0 && zoom > 50)
            document_->setZoom(std::max(50, zoom - 10));
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    // A page that fits has its maximum at 0, so it turns at once. On the last page the event falls
    // through to ordinary scrolling.
    if (steps < 0 && bar->value() == bar->maximum() && document_->PreviewPage() < document_->PageCount()) {
        document_->setPreviewPage(document_->PreviewPage() + 1);
        bar->setValue(0);
        return;
    }
    if (steps > 0 && bar->value() == 0 && document_->PreviewPage() > 1) {
        document_->setPreviewPage(document_->PreviewPage() - 1);
        // Going back lands at the foot of the previous page, where reading upwards continues.
        bar->setValue(bar->maximum());
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void PageView::keyPressEvent(QKeyEvent* event)
{
    // Turns the page wherever the bar stands, unlike the wheel; the base class would only scroll.
    if (document_ && event->key() == Qt::Key_PageDown) {
        document_->setPreviewPage(document_->PreviewPage() + 1);
        return;
    }
    if (document_ && event->key() == Qt::Key_PageUp) {
        document_->setPreviewPage(document_->PreviewPage() - 1);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

}  // namespace print
