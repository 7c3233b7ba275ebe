/*
 * Renders a widget into a paint device without pixels and returns the texts and rectangles it
 * drew, in drawing order. QPainter hands state changes and drawing calls to the engine, which
 * remembers the current pen, brush and transform and stamps them on each entry it appends.
 * recordPaint() creates a new device for each call, so records never mix.
 */
#pragma once

#include <QColor>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QTransform>
#include <QVector>
#include <QWidget>

// Records what a widget's paint event draws, texts with their pen and filled rectangles with
// their brush, so a test can read the picture as data instead of as pixels.
struct PaintedText
{
    QPointF position;
    QString text;
    QColor pen;
};

struct PaintedRect
{
    QRect rect;
    QColor brush;
};

class RecordingPaintEngine : public QPaintEngine
{
public:
    RecordingPaintEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // A state change carries just the parts marked dirty, so the others must keep their earlier
    // value.
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & QPaintEngine::DirtyPen)
            m_pen = state.pen();
        if (state.state() & QPaintEngine::DirtyBrush)
            m_brush = state.brush();
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }

    void drawTextItem(const QPointF &position, const QTextItem &item) override
    {
        // The position is the left end of the baseline; mapping it turns painter coordinates into
        // device coordinates.
        texts.append({m_transform.map(position), item.text(), m_pen.color()});
    }

    void drawRects(const QRect *rects, int count) override
    {
        // The parameter hides the member of the same name, hence this->.
        for (int i = 0; i < count; ++i)
            this->rects.append({m_transform.mapRect(rects[i]), m_brush.color()});
    }

    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            this->rects.append({m_transform.mapRect(rects[i]).toRect(), m_brush.color()});
    }

    // Pixmaps and polygons leave no entry in the record.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }

    QVector<PaintedText> texts;
    QVector<PaintedRect> rects;

private:
    QPen m_pen;
    QBrush m_brush;
    QTransform m_transform;
};

class RecordingPaintDevice : public QPaintDevice
{
public:
    explicit RecordingPaintDevice(QSize size)
        : m_size(size)
    {
    }

    QPaintEngine *paintEngine() const override { return &engine; }

    // Mutable because paintEngine() is const but has to hand out a pointer through which the
    // painter changes the engine.
    mutable RecordingPaintEngine engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // Millimetres at 96 dpi, 25.4 / 96 in whole numbers: 960 pixels give 254 mm.
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize m_size;
};

// One paint of the widget, as recorded.
struct PaintRecord
{
    QVector<PaintedText> texts;
    QVector<PaintedRect> rects;
};

inline PaintRecord recordPaint(QWidget *widget)
{
    RecordingPaintDevice device(widget->size());
    // Without DrawWindowBackground, render() adds no background that the widget does not fill
    // itself.
    widget->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    // The lists are copied out because the engine ends with the device.
    return {device.engine.texts, device.engine.rects};
}
