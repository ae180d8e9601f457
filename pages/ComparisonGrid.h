#pragma once

#include "CatalogueTypes.h"
#include "TextGrid.h"

#include <array>
#include <span>

// The small fixed comparison tables of the Trip amplifiers and Temperature input pages:
// fixed header row, no scroll bars, the ordinary block selection to which nothing reacts.
namespace ComparisonGrid {

inline constexpr int RowHeight = 15;

// `rows` counts the header row.
TextGrid* create(QWidget* page, const char* name, const QList<int>& columnWidths, int rows,
                 const QRect& geometry);

template <std::size_t Columns>
TextGrid* create(QWidget* page, const char* name, const std::array<int, Columns>& columnWidths,
                 int rows, const QRect& geometry)
{
    return create(page, name, QList<int>(columnWidths.begin(), columnWidths.end()), rows, geometry);
}

// Writes the listed cells, header row included.
void write(TextGrid* grid, std::span<const catalogue::GridCell> cells);

} // namespace ComparisonGrid
