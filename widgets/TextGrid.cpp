/*
 * Sets up a table widget as a fixed grid and maps row numbers that start at the header onto Qt's
 * separate header and data items.
 */
#include "TextGrid.h"

#include <QHeaderView>

TextGrid::TextGrid(const QList<int>& columnWidths, int rowHeight, int dataRows, QWidget* parent)
    : QTableWidget(dataRows, static_cast<int>(columnWidths.size()), parent)
{
    // Even empty labels create the header items that setCellText writes to.
    setHorizontalHeaderLabels(QStringList(static_cast<int>(columnWidths.size()), QString()));
    verticalHeader()->hide();
    // Qt counts the grid line into a row's and a column's size.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight + 1);
    QHeaderView* header = horizontalHeader();
    // Lowered before the widths are set, since a section cannot be made smaller than the minimum.
    header->setMinimumSectionSize(1);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setFixedHeight(rowHeight + 1);
    // A width of 60 is set as 61.
    for (int c = 0; c < columnWidths.size(); ++c)
        setColumnWidth(c, columnWidths.at(c) + 1);

    setShowGrid(true);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false); // Tab leaves the grid
    setCurrentCell(0, 0);
}

void TextGrid::setCellText(int row, int column, const QString& text)
{
    // Row 1 is the table's row 0. The table owns the new item and deletes the one it replaces.
    if (row == 0)
        horizontalHeaderItem(column)->setText(text);
    else
        setItem(row - 1, column, new QTableWidgetItem(text));
}

QString TextGrid::cellText(int row, int column) const
{
    const QTableWidgetItem* cell = row == 0 ? horizontalHeaderItem(column) : item(row - 1, column);
    return cell ? cell->text() : QString();
}
