// The texts a widget draws, as its painter hands them to the paint engine:
// what the user reads in a part of it, not what its model holds.
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QRegion>
#include <QString>
#include <QWidget>

namespace testing_support {

class DrawnText : public QPaintDevice {
public:
    explicit DrawnText(const QWidget* like) : like_(like) {}
    ~DrawnText() override { delete engine_; }

    // Every text run the widget draws inside the region, in drawing order,
    // joined; its children's too when asked (a box's label and buttons).
    static QString of(QWidget* widget, const QRegion& region, QWidget::RenderFlags flags = {})
    {
        DrawnText device(widget);
        // By default the cell as painted, under any editor open on it.
        widget->render(&device, QPoint(), region, flags);
        return device.engine_->texts;
    }

    QPaintEngine* paintEngine() const override { return engine_; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return like_->width();
        case PdmHeight: return like_->height();
        case PdmWidthMM: return like_->widthMM();
        case PdmHeightMM: return like_->heightMM();
        case PdmDpiX:
        case PdmPhysicalDpiX: return like_->logicalDpiX();
        case PdmDpiY:
        case PdmPhysicalDpiY: return like_->logicalDpiY();
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        case PdmDepth: return 32;
        case PdmNumColors: return INT_MAX;
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        // Everything else is drawn nowhere.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts += item.text(); }
        Type type() const override { return QPaintEngine::User; }
        QString texts;
    };

    const QWidget* like_;
    Engine* engine_ = new Engine;
};

}  // namespace testing_support
