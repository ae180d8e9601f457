#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

class QSvgRenderer;

// How the program's SVG drawings become pixels, for the pictures on the pages and for the
// tool that renders them ahead at build time: both must give the same pixels.
namespace SvgRendering {

// The drawing, to be scaled into a picture's rectangle without distortion.
[[nodiscard]] std::unique_ptr<QSvgRenderer> openDrawing(const QString& file);

// The drawing at `size` (device-independent pixels) for a screen of the given scale.
[[nodiscard]] QImage render(QSvgRenderer& drawing, QSize size, qreal scale);

// Where the build puts a drawing rendered ahead: for ":/pictures/module.svg" at 201 by 161
// for a scale of 2, ":/pictures/rendered/module-201x161@2.argb". The file holds the rows of
// premultiplied 32-bit ARGB pixels and nothing else.
[[nodiscard]] QString renderedAheadName(const QString& drawing, QSize size, int scale);
inline constexpr QImage::Format RenderedAheadFormat = QImage::Format_ARGB32_Premultiplied;

} // namespace SvgRendering
