/*
 * Creates the small comparison tables as children of their page, which owns them, and fills them
 * from lists of cells.
 */
#include "ComparisonGrid.h"

#include "PageParts.h"

TextGrid* ComparisonGrid::create(QWidget* page, const char* name, const QList<int>& columnWidths,
                                 int rows, const QRect& geometry)
{
    // TextGrid is given the data rows only: a table of 5 rows with its header passes 4.
    auto* grid = new TextGrid(columnWidths, RowHeight, rows - 1, page);
    grid->setObjectName(QLatin1String(name));
    grid->setGeometry(geometry);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    return grid;
}

void ComparisonGrid::write(TextGrid* grid, std::span<const catalogue::GridCell> cells)
{
    for (const catalogue::GridCell& cell : cells)
        grid->setCellText(cell.row, cell.column, PageParts::text(cell.text));
}
