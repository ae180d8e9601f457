#include "SelectGrid.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

SelectGrid::SelectGrid(const QList<int>& columnWidths, int rowHeight, QWidget* parent)
    : TextGrid(columnWidths, rowHeight, 1, parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
}

void SelectGrid::setDataRowCount(int rows)
{
    setRowCount(rows);
    // Qt drops the selection with the rows it removes; the current cell stays highlighted.
    if (currentRow() >= 0)
        setCurrentCell(currentRow(), std::max(0, currentColumn()));
}

void SelectGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // The context menu acts on the cell pressed (Copy copies its row); the selection a
        // left press reports stays the left press's.
        const QModelIndex pressed = indexAt(event->position().toPoint());
        if (pressed.isValid())
            setCurrentIndex(pressed);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return; // other buttons neither move the current cell nor select
    TextGrid::mousePressEvent(event);
    const QModelIndex pressed = indexAt(event->position().toPoint());
    if (pressed.isValid() && pressed == current())
        emit cellSelected(pressed.row(), pressed.column());
}

void SelectGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        TextGrid::mouseMoveEvent(event);
        return;
    }
    const QModelIndex before = current();
    TextGrid::mouseMoveEvent(event);
    if (current().isValid() && current() != before)
        emit cellSelected(current().row(), current().column());
}

void SelectGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The window system sends press, release, double click, release: the second press of a
    // double click selects like any other press, and nothing else happens.
    mousePressEvent(event);
}

void SelectGrid::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex before = current();
    TextGrid::keyPressEvent(event);
    if (current().isValid() && current() != before)
        emit cellSelected(current().row(), current().column());
}

QItemSelectionModel::SelectionFlags SelectGrid::selectionCommand(const QModelIndex& index,
                                                                 const QEvent* event) const
{
    // A Ctrl+click on the selected cell would leave no cell selected.
    QItemSelectionModel::SelectionFlags flags = TextGrid::selectionCommand(index, event);
    if (flags & QItemSelectionModel::Deselect || flags & QItemSelectionModel::Toggle)
        flags = QItemSelectionModel::ClearAndSelect;
    return flags;
}
