// The preview of a page document: its PreviewPage at its Zoom (100 is the
// paper's own size on this screen), scrolled with the bars or the wheel;
// the wheel past the end of a page turns it, Ctrl with the wheel zooms.
#pragma once

#include <QAbstractScrollArea>
#include <QPixmap>
#include <QPointer>

namespace print {

class PageDocument;

class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);
    void setDocument(PageDocument* document);
    PageDocument* document() const { return document_; }
    // The size of the shown page on this screen, in pixels.
    QSize pagePixels() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void documentChanged();
    void layoutBars();
    QPointer<PageDocument> document_;
    QPixmap cache_;
    int cachedPage_ = -1;
    int cachedZoom_ = -1;
    const void* cachedPages_ = nullptr;
};

}  // namespace print
