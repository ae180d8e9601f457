#pragma once

#include "IndexValves.h"
#include "ValveTable.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <vector>

// The judged valves of an index as a table: line, tag, the six values as read, outcome,
// message and the suitable configurations, filtered by verdict and by a tag search, sorted by any
// column. Filtering and sorting work on the valves themselves, not through the view, so that they
// stay quick over a million valves.
class IndexTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The index's table (ValveTable) with the six values after the tag.
    enum Column {
        LineColumn,
        TagColumn,
        FirstValueColumn,
        OutcomeColumn = FirstValueColumn + 6,
        MessageColumn,
        ConfigurationsColumn,
        ColumnCount
    };
    [[nodiscard]] static bool isValueColumn(int column)
    {
        return column >= FirstValueColumn && column < OutcomeColumn;
    }
    using Filter = indexview::ValveTable::Filter;

    explicit IndexTableModel(const indexview::IndexValves& valves, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    void setFilter(Filter filter);
    [[nodiscard]] Filter filter() const { return m_filter; }
    // Shows only valves whose tag holds `text` (ignoring ASCII case); empty shows all.
    void setTagSearch(const QString& text);

    // The header's names of the columns read for the tag and the six values (the index's
    // roles), for the headers' tooltips.
    void setColumnNames(const QStringList& names);

    // The valves are about to be replaced (a new index is read), or have been cleared.
    void beginNewIndex();
    void endNewIndex();
    // Valves from `first` on were added to the list: those that pass take their places.
    void valvesAdded(std::size_t first);

    // The valve shown in `row`.
    [[nodiscard]] std::size_t valveAt(int row) const
    {
        return m_shown[static_cast<std::size_t>(row)];
    }
    // A cell's text as the table shows it (a value with the locale's decimal separator).
    [[nodiscard]] QString cellText(std::size_t valve, int column) const;
    [[nodiscard]] static QStringList headers();
    // The header row, then the given rows, tab-separated, one line each; a tab or line
    // break inside a cell becomes a blank.
    [[nodiscard]] QString tabSeparated(const QList<int>& rows) const;

private:
    [[nodiscard]] bool passes(std::size_t valve) const
    {
        return indexview::ValveTable::shows(m_valves, valve, m_filter, m_search);
    }
    // Sorts the shown valves, of which the first `sortedPart` are in order already.
    void sortShown(std::size_t sortedPart);
    void rebuild(); // filter and sort anew
    // Puts the shown valves in a new order, the selection following its valves.
    template <typename Reorder> void reorder(Reorder reorderShown);

    const indexview::IndexValves& m_valves;
    std::vector<std::uint32_t> m_shown; // the valves shown, in their order
    Filter m_filter = Filter::All;
    std::string m_search;                         // a ValveTable::searchKey
    indexview::ValveTable::SortOrder m_sortOrder; // the index's own order at first
    QStringList m_columnNames;
    std::string m_decimalSeparator;
};
