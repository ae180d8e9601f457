/*
 * Typing on the closed list opens it and sends the same key event to its view, whose keyboard
 * search finds the entry; other keys keep the combo box's behaviour.
 */
#include "AutoDropComboBox.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace {

class FixedHeightDelegate final : public QStyledItemDelegate {
public:
    FixedHeightDelegate(int height, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_height(height)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), m_height};
    }

private:
    int m_height;
};

} // namespace

AutoDropComboBox::AutoDropComboBox(int itemHeight, QWidget* parent)
    : QComboBox(parent)
{
    setEditable(false);
    setItemDelegate(new FixedHeightDelegate(itemHeight, this));
}

void AutoDropComboBox::keyPressEvent(QKeyEvent* event)
{
    // Arrow keys carry no text, and Enter and Escape a control character, so none of them counts
    // as printable.
    const bool printable = !event->text().isEmpty() && event->text().at(0).isPrint();
    // Shift is left out, so a capital letter opens the list too.
    const bool plain =
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (printable && plain && !view()->isVisible()) {
        showPopup();
        // The open list takes the typed key as the start of its search.
        QCoreApplication::sendEvent(view(), event);
        return;
    }
    QComboBox::keyPressEvent(event);
}
