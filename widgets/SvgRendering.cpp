/*
 * Turns an SVG drawing into pixels for one size and screen scale, and builds the name under which
 * such pixels are stored.
 */
#include "SvgRendering.h"

#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

namespace SvgRendering {

std::unique_ptr<QSvgRenderer> openDrawing(const QString& file)
{
    auto renderer = std::make_unique<QSvgRenderer>(file);
    renderer->setAspectRatioMode(Qt::KeepAspectRatio);
    return renderer;
}

QImage render(QSvgRenderer& drawing, QSize size, qreal scale)
{
    // Allocated in device pixels; the ratio set next lets the painter use device-independent ones.
    // A size of 201 by 161 at scale 2 gives 402 by 322.
    QImage image(size * scale, RenderedAheadFormat);
    image.setDevicePixelRatio(scale);
    // A new QImage holds uninitialised memory.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawing.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

QString renderedAheadName(const QString& drawing, QSize size, int scale)
{
    const QFileInfo file(drawing);
    return file.path() + QStringLiteral("/rendered/") + file.completeBaseName() + QLatin1Char('-') +
           QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height()) +
           QLatin1Char('@') + QString::number(scale) + QStringLiteral(".argb");
}

} // namespace SvgRendering
