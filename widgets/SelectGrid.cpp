#include "SelectGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

SelectGrid::SelectGrid(const QList<int>& columnWidths, int rowHeight, QWidget* parent)
    : QTableWidget(1, static_cast<int>(columnWidths.size()), parent)
{
    setHorizontalHeaderLabels(QStringList(static_cast<int>(columnWidths.size()), QString()));
    verticalHeader()->hide();
    // Qt counts the grid line into a row's and a column's size.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight + 1);
    QHeaderView* header = horizontalHeader();
    header->setMinimumSectionSize(1);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setFixedHeight(rowHeight + 1);
    for (int c = 0; c < columnWidths.size(); ++c)
        setColumnWidth(c, columnWidths.at(c) + 1);

    setShowGrid(true);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false); // Tab leaves the grid
    setCurrentCell(0, 0);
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
    if (event->button() != Qt::LeftButton)
        return; // other buttons neither move the current cell nor select
    QTableWidget::mousePressEvent(event);
    const QModelIndex pressed = indexAt(event->position().toPoint());
    if (pressed.isValid() && pressed == current())
        emit cellSelected(pressed.row(), pressed.column());
}

void SelectGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QTableWidget::mouseMoveEvent(event);
        return;
    }
    const QModelIndex before = current();
    QTableWidget::mouseMoveEvent(event);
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
    QTableWidget::keyPressEvent(event);
    if (current().isValid() && current() != before)
        emit cellSelected(current().row(), current().column());
}

QItemSelectionModel::SelectionFlags SelectGrid::selectionCommand(const QModelIndex& index,
                                                                 const QEvent* event) const
{
    // A Ctrl+click on the selected cell would leave no cell selected.
    QItemSelectionModel::SelectionFlags flags = QTableWidget::selectionCommand(index, event);
    if (flags & QItemSelectionModel::Deselect || flags & QItemSelectionModel::Toggle)
        flags = QItemSelectionModel::ClearAndSelect;
    return flags;
}
