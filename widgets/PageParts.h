#pragma once

#include <QFont>
#include <QRect>
#include <QString>

#include <initializer_list>
#include <span>
#include <string_view>

class QLabel;
class QWidget;

// Small builders for the fixed parts of a page: every control sits at its own pixel
// rectangle, in the pages' "MS Sans Serif" at a pixel size, as the catalogue layout gives it.
namespace PageParts {

inline constexpr int SmallFont = 9;    // pixels; the pages' default
inline constexpr int CaptionFont = 11; // pixels; captions, units and notes

struct TextStyle {
    int pixelSize = 0; // 0: the pages' size, SmallFont
    bool bold = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = false;
};

// A label at `geometry` on `parent`, in the fixed-text font (see fixedTextFont): for the
// program's own texts.
QLabel* addLabel(QWidget* parent, const QString& text, const QRect& geometry, TextStyle style = {});

// A white box, the background of a symbol picture.
QWidget* addWhiteBox(QWidget* parent, const QRect& geometry);

// An SVG picture of the resources, at its rectangle inside its white box.
struct Picture {
    const char* resource;
    QRect geometry;
};

// A white box at `box` holding SVG pictures.
QWidget* addPictureBox(QWidget* parent, const QRect& box, std::span<const Picture> pictures);
inline QWidget* addPictureBox(QWidget* parent, const QRect& box,
                              std::initializer_list<Picture> pictures)
{
    return addPictureBox(parent, box, std::span<const Picture>(pictures.begin(), pictures.size()));
}

// A catalogue text (UTF-8) as a QString.
[[nodiscard]] inline QString text(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The pages' font at a pixel size: "MS Sans Serif"'s stand-in, Liberation Sans.
[[nodiscard]] QFont pageFont(int pixelSize, bool bold = false);

// The pages' font for the program's own fixed texts, which the font covers: drawn from that
// font alone, without the fallback fonts a font looks up when it is first used (a sort of all
// the system's fonts, at every start). Text from outside (typed, a path, a system message)
// keeps pageFont, whose fallbacks show any script.
[[nodiscard]] QFont fixedTextFont(int pixelSize, bool bold = false);

} // namespace PageParts
