#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

class QAction;
class QTableWidget;

// Copy for a read-only table: "Copy" (Ctrl+C, the selected rows) and "Copy all rows", in
// the table's context menu, put rows on the clipboard as tab-separated text with the header
// row first, so that they paste into a spreadsheet as columns.
class TableCopy : public QObject {
    Q_OBJECT

public:
    // Adds the two actions to the table's context menu; the table owns this object.
    explicit TableCopy(QTableWidget* table);

    [[nodiscard]] QAction* copyAction() const { return m_copy; }
    [[nodiscard]] QAction* copyAllAction() const { return m_copyAll; }

    // Whether the table holds rows worth copying (a grid may show an empty placeholder row).
    void setHasRows(bool hasRows);

    // One row as the clipboard takes it: cells separated by tabs, the line ended by a newline.
    // A tab or line break inside a cell becomes a blank. Every table of the program copies
    // its rows this way.
    [[nodiscard]] static QString tabSeparatedLine(QStringList cells);
    // The header row, then the given rows, each a tabSeparatedLine.
    [[nodiscard]] static QString tabSeparated(const QTableWidget& table, const QList<int>& rows);
    // The rows holding a selected cell, ascending.
    [[nodiscard]] static QList<int> selectedRows(const QTableWidget& table);

private:
    void copy(const QList<int>& rows) const;
    void updateActions();

    QTableWidget* m_table;
    QAction* m_copy;
    QAction* m_copyAll;
    bool m_hasRows = true;
};
