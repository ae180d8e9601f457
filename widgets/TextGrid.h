#pragma once

#include <QTableWidget>

// A read-only text grid in the classic look: a fixed header row (the horizontal header, its
// texts empty until written), no fixed column, columns of fixed widths, rows of one height,
// grid lines, no horizontal scroll bar. The current cell starts at the first data row.
class TextGrid : public QTableWidget {
    Q_OBJECT

public:
    // `columnWidths` and `rowHeight` are the cell sizes without the one-pixel grid line;
    // `dataRows` excludes the header row.
    TextGrid(const QList<int>& columnWidths, int rowHeight, int dataRows,
             QWidget* parent = nullptr);

    // Writes a cell; row 0 is the header row, data rows follow.
    void setCellText(int row, int column, const QString& text);
    // The text of a cell, header row included; empty if never written.
    [[nodiscard]] QString cellText(int row, int column) const;
};
