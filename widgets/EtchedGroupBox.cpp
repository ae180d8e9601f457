#include "EtchedGroupBox.h"

#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

namespace {
constexpr int CaptionIndent = 8; // from the box's left edge to the caption
}

EtchedGroupBox::EtchedGroupBox(const QString& title, QWidget* parent)
    : QGroupBox(title, parent)
{
}

QRect EtchedGroupBox::captionRect() const
{
    const QFontMetrics metrics = fontMetrics();
    const int width = metrics.horizontalAdvance(title());
    return {CaptionIndent, 0, qMin(width, qMax(0, this->width() - 2 * CaptionIndent)),
            metrics.height()};
}

void EtchedGroupBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect caption = captionRect();
    const QRect frame = rect().adjusted(0, caption.height() / 2, 0, 0);
    // Sunken with a one-pixel line: a dark line with a light one inside it, an etched groove.
    qDrawShadeRect(&painter, frame, palette(), true, 1, 0);
    if (title().isEmpty())
        return;
    painter.fillRect(caption, palette().window());
    style()->drawItemText(&painter, caption,
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                          isEnabled(), title(), QPalette::WindowText);
}
