/*
 * Paints a drawing from an image kept for the current size and scale. When either changes, the
 * next paint looks for ready pixels in the resources and, if none fit, opens the drawing and
 * renders it.
 */
#include "SvgPicture.h"

#include "SvgRendering.h"

#include <QPainter>
#include <QResource>
#include <QSvgRenderer>

#include <cmath>

namespace {

// The pixels the build rendered ahead for this size and scale, straight from the program's
// resources (no image reader, no copy), or a null image.
QImage renderedAhead(const QString& drawing, QSize size, qreal scale)
{
    // Only whole scales qualify: 2.0 passes, while 1.25 rounds to 1, differs from it and gives a
    // null image.
    const int wholeScale = static_cast<int>(std::lround(scale));
    if (wholeScale < 1 || scale != wholeScale)
        return {};
    const QResource pixels(SvgRendering::renderedAheadName(drawing, size, wholeScale));
    const QSize pixelSize = size * wholeScale;
    // Four bytes a pixel: 32 by 32 at scale 2 needs 64 * 64 * 4 = 16384 bytes. QImage cannot check
    // the buffer's length itself.
    const qint64 expected = qint64{pixelSize.width()} * pixelSize.height() * 4;
    // Compressed data is refused because the image points into the resource's own bytes, which
    // must outlast the local QResource.
    if (!pixels.isValid() || pixels.compressionAlgorithm() != QResource::NoCompression ||
        pixels.size() != expected)
        return {};
    QImage image(pixels.data(), pixelSize.width(), pixelSize.height(), pixelSize.width() * 4,
                 SvgRendering::RenderedAheadFormat);
    if (reinterpret_cast<quintptr>(pixels.data()) % alignof(quint32) != 0)
        image = image.copy(); // pixels are read as whole words
    image.setDevicePixelRatio(wholeScale);
    return image;
}

} // namespace

SvgPicture::SvgPicture(QString resource, QWidget* parent)
    : QWidget(parent)
    , m_resource(std::move(resource))
{
}

SvgPicture::~SvgPicture() = default;

QSvgRenderer& SvgPicture::renderer()
{
    // Opened on first need, so finding ready pixels avoids it.
    if (!m_renderer)
        m_renderer = SvgRendering::openDrawing(m_resource);
    return *m_renderer;
}

void SvgPicture::paintEvent(QPaintEvent*)
{
    if (size().isEmpty())
        return;
    const qreal scale = devicePixelRatioF();
    if (m_renderedSize != size() || m_renderedScale != scale) {
        m_renderedSize = size();
        m_renderedScale = scale;
        m_rendered = renderedAhead(m_resource, size(), scale);
        if (m_rendered.isNull())
            m_rendered = SvgRendering::render(renderer(), size(), scale);
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), m_rendered);
}
