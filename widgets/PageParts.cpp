#include "PageParts.h"

#include <QFont>
#include <QLabel>

#include "SvgPicture.h"

namespace PageParts {

QFont pageFont(int pixelSize, bool bold)
{
    // The pages are laid out for "MS Sans Serif", which Linux never has: its metric stand-in
    // Liberation Sans is asked for by name (then DejaVu Sans). Asking for the missing family
    // and substituting would make fontconfig sort all its fallbacks at every start.
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    // Fitted to the pixel grid, as the classic bitmap font was: crisp at 9 and 11 pixels,
    // and each glyph drawn once rather than at several sub-pixel offsets.
    font.setHintingPreference(QFont::PreferFullHinting);
    // Said, not left unset: under a fixed-text parent it would inherit that font's strategy.
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

QFont fixedTextFont(int pixelSize, bool bold)
{
    QFont font = pageFont(pixelSize, bold);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QLabel* addLabel(QWidget* parent, const QString& text, const QRect& geometry, TextStyle style)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    label->setAlignment(style.alignment);
    label->setWordWrap(style.wrap);
    label->setFont(fixedTextFont(style.pixelSize > 0 ? style.pixelSize : SmallFont, style.bold));
    return label;
}

QWidget* addWhiteBox(QWidget* parent, const QRect& geometry)
{
    auto* box = new QWidget(parent);
    box->setGeometry(geometry);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, Qt::white);
    box->setPalette(palette);
    box->setBackgroundRole(QPalette::Window); // not the button face it would inherit
    box->setAutoFillBackground(true);
    return box;
}

QWidget* addPictureBox(QWidget* parent, const QRect& box, std::span<const Picture> pictures)
{
    QWidget* white = addWhiteBox(parent, box);
    for (const Picture& picture : pictures)
        (new SvgPicture(QLatin1String(picture.resource), white))->setGeometry(picture.geometry);
    return white;
}

} // namespace PageParts
