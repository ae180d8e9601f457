#pragma once

#include "TextGrid.h"

// A read-only text grid with a fixed header row whose one signal, cellSelected, reports the
// cells the user selects: every left press on a cell (the current one too, with or without
// Shift), each further cell the pointer enters while the button is held, and each keyboard
// move to another cell. Changes made by code (a refill that moves the current cell) report
// nothing. One cell is selected at a time.
class SelectGrid : public TextGrid {
    Q_OBJECT

public:
    // `columnWidths` and `rowHeight` are the cell sizes without the one-pixel grid line.
    // It starts with one data row.
    SelectGrid(const QList<int>& columnWidths, int rowHeight, QWidget* parent = nullptr);

    // Sets the number of data rows; the current cell stays, or moves up to the last row.
    void setDataRowCount(int rows);

signals:
    void cellSelected(int row, int column);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString&) override {} // typing does not move the current cell
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    [[nodiscard]] QModelIndex current() const { return currentIndex(); }
};
