#include "LinkLabel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <algorithm>

LinkLabel::LinkLabel(QWidget* parent)
    : QLabel(parent)
{
    setLinkText({});
}

void LinkLabel::setLinkText(const QString& text)
{
    setText(text);
    // An empty line would be an invisible stop on the way through the page.
    setFocusPolicy(text.isEmpty() ? Qt::NoFocus : Qt::TabFocus);
}

void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

void LinkLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is no second click: the first click has been
    // taken already. (QWidget would hand it to mousePressEvent.)
    m_pressed = false;
    event->accept();
}

void LinkLabel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit clicked();
        break;
    default:
        QLabel::keyPressEvent(event);
    }
}

void LinkLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus() || text().isEmpty())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    const int width = fontMetrics().horizontalAdvance(text()) + 6;
    focus.rect = QRect(0, 0, std::min(width, this->width()), height());
    focus.rect.moveCenter(rect().center());
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
}
