#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QLabel;
class QWidget;

// Small builders for the fixed parts of a page: every control sits at its own pixel
// rectangle, in the pages' "MS Sans Serif" at a pixel size, as the catalogue layout gives it.
namespace PageParts {

inline constexpr int SmallFont = 9;   // pixels; the pages' default
inline constexpr int CaptionFont = 11; // pixels; captions, units and notes

struct TextStyle {
    int pixelSize = 0; // 0: the page's font
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = false;
};

// A label at `geometry` on `parent`.
QLabel* addLabel(QWidget* parent, const QString& text, const QRect& geometry, TextStyle style = {});

// A white box, the background of a symbol picture.
QWidget* addWhiteBox(QWidget* parent, const QRect& geometry);

// Makes "MS Sans Serif" resolve to its nearest free substitute, Liberation Sans (DejaVu Sans
// behind it). Call before any widget is built.
void installFontSubstitutes();

// The pages' font at a pixel size.
[[nodiscard]] QFont pageFont(int pixelSize, bool bold = false);

} // namespace PageParts
