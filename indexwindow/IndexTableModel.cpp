/*
 * Shows a chosen part of the valves as table rows. m_shown holds valve numbers in display order,
 * and cell text is made on request from the valves, so filtering and sorting move numbers, not
 * text. A new filter, search or index rebuilds m_shown inside a model reset, while a new sort
 * order goes through reorder, which keeps the selection. The valves belong to the caller, who has
 * to call beginNewIndex before replacing them, endNewIndex afterwards, and valvesAdded after
 * appending.
 */
#include "IndexTableModel.h"

#include "IndexWindowTexts.h"
#include "TableCopy.h"

#include <QLocale>

#include <algorithm>

using indexview::IndexValves;
namespace ValveTable = indexview::ValveTable;

IndexTableModel::IndexTableModel(const IndexValves& valves, QObject* parent)
    : QAbstractTableModel(parent)
    , m_valves(valves)
    , m_decimalSeparator(QString(QLocale().decimalPoint()).toStdString())
{
}

int IndexTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

int IndexTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

namespace {

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The index's table's column shown in `column` (not a value's).
ValveTable::Column tableColumn(int column)
{
    // Skips the six value columns: 0 and 1 stay as they are, 8 becomes 2, 9 becomes 3 and 10
    // becomes 4. Callers deal with value columns first, as those have no counterpart here.
    return column < IndexTableModel::FirstValueColumn ? static_cast<ValveTable::Column>(column)
                                                      : static_cast<ValveTable::Column>(column - 6);
}

} // namespace

QStringList IndexTableModel::headers()
{
    QStringList captions;
    for (int c = 0; c < ColumnCount; ++c)
        captions.append(
            fromUtf8(isValueColumn(c)
                         ? ValveTable::ValueCaptions[static_cast<std::size_t>(c - FirstValueColumn)]
                         : ValveTable::ColumnCaptions[tableColumn(c)]));
    return captions;
}

QString IndexTableModel::cellText(std::size_t valve, int column) const
{
    if (column < 0 || column >= ColumnCount)
        return {};
    if (isValueColumn(column))
        return QString::fromStdString(ValveTable::valueText(
            m_valves, valve, static_cast<std::size_t>(column - FirstValueColumn),
            m_decimalSeparator));
    return QString::fromStdString(ValveTable::cellText(m_valves, valve, tableColumn(column)));
}

void IndexTableModel::setColumnNames(const QStringList& names)
{
    m_columnNames = names;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

QVariant IndexTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // valveAt does not check its row, so the test above has to come first.
    const std::size_t valve = valveAt(index.row());
    if (role == Qt::DisplayRole || (role == Qt::ToolTipRole && index.column() == MessageColumn))
        return cellText(valve, index.column());
    if (role == Qt::TextAlignmentRole &&
        (index.column() == LineColumn || isValueColumn(index.column())))
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
}

QVariant IndexTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return headers().at(section);
    // Which of the index's columns each was read from, as its header names it.
    const int read = section == TagColumn     ? 0
                     : isValueColumn(section) ? section - FirstValueColumn + 1
                                              : -1;
    // The names hold the tag's first, then the six values': section 1 looks up name 0, section 4
    // looks up 4 - 2 + 1 = 3. Columns with no source, or with an empty name, fall through to the
    // base class.
    if (role == Qt::ToolTipRole && read >= 0 && read < m_columnNames.size() &&
        !m_columnNames[read].isEmpty())
        return QString(fromUtf8(indexwindow::ReadFromColumn) + m_columnNames[read] +
                       fromUtf8(indexwindow::ReadFromColumnEnd));
    return QAbstractTableModel::headerData(section, orientation, role);
}

void IndexTableModel::sortShown(std::size_t sortedPart)
{
    ValveTable::sortValves(m_valves, m_shown, m_sortOrder, sortedPart);
}

void IndexTableModel::rebuild()
{
    // Valves are taken in rising number, which is the index's own order, so the default sort order
    // needs no sorting pass. Callers wrap this in a model reset, because row numbers change
    // without further notice.
    m_shown.clear();
    for (std::size_t v = 0; v < m_valves.size(); ++v)
        if (passes(v))
            m_shown.push_back(static_cast<std::uint32_t>(v));
    if (m_sortOrder != ValveTable::SortOrder{})
        sortShown(0);
}

void IndexTableModel::sort(int column, Qt::SortOrder order)
{
    // The shown valves are always in the order asked for last: asking again (as
    // QTableView::sortByColumn does after the header's own request) costs nothing.
    if (column < 0 || column >= ColumnCount)
        return;
    // A value column is described by its place among the six, with LineColumn as a filler: column
    // 5 gives value 3. The other columns carry -1 there.
    const ValveTable::SortOrder wanted{
        isValueColumn(column) ? ValveTable::LineColumn : tableColumn(column),
        order == Qt::DescendingOrder, isValueColumn(column) ? column - FirstValueColumn : -1};
    if (wanted == m_sortOrder)
        return;
    m_sortOrder = wanted;
    reorder([this] { sortShown(0); });
}

void IndexTableModel::setFilter(Filter filter)
{
    if (filter == m_filter)
        return;
    beginResetModel();
    m_filter = filter;
    rebuild();
    endResetModel();
}

void IndexTableModel::setTagSearch(const QString& text)
{
    // The keys are compared, not the typed texts, so a change that leaves the key the same costs
    // no reset.
    std::string key = ValveTable::searchKey(text.toStdString());
    if (key == m_search)
        return;
    beginResetModel();
    m_search = std::move(key);
    rebuild();
    endResetModel();
}

// Opens a reset that endNewIndex closes. The rows are emptied here because their valve numbers
// mean nothing once the caller replaces the valves. The decimal separator is read again, so a
// changed locale takes effect with the next index.
void IndexTableModel::beginNewIndex()
{
    beginResetModel();
    m_decimalSeparator = QString(QLocale().decimalPoint()).toStdString();
    m_shown.clear();
}

void IndexTableModel::endNewIndex()
{
    rebuild();
    endResetModel();
}

void IndexTableModel::valvesAdded(std::size_t first)
{
    // The valves are already in the list by now; those before `first` have been filtered earlier
    // and are not tested again.
    std::vector<std::uint32_t> added;
    for (std::size_t v = first; v < m_valves.size(); ++v)
        if (passes(v))
            added.push_back(static_cast<std::uint32_t>(v));
    if (added.empty())
        return;
    if (m_sortOrder == ValveTable::SortOrder{}) {
        // The index's own order: the new valves come after all the others.
        const int at = rowCount();
        // Qt wants the last row included: 30 new valves after 120 shown ones are rows 120 to 149.
        beginInsertRows({}, at, at + static_cast<int>(added.size()) - 1);
        m_shown.insert(m_shown.end(), added.begin(), added.end());
        endInsertRows();
        return;
    }
    // Sorted otherwise: the new valves come in at the end, then move to their places.
    const std::size_t sorted = m_shown.size();
    beginInsertRows({}, static_cast<int>(sorted), static_cast<int>(sorted + added.size()) - 1);
    m_shown.insert(m_shown.end(), added.begin(), added.end());
    endInsertRows();
    reorder([this, sorted] { sortShown(sorted); });
}

template <typename Reorder> void IndexTableModel::reorder(Reorder reorderShown)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Qt's persistent indexes know rows, not valves, so the valve behind each is noted before the
    // order changes.
    const QModelIndexList persistent = persistentIndexList();
    std::vector<std::uint32_t> persistentValves;
    for (const QModelIndex& index : persistent)
        persistentValves.push_back(m_shown[static_cast<std::size_t>(index.row())]);
    reorderShown();
    // The selection and the current row follow their valves.
    if (!persistent.isEmpty()) {
        // Turns the order round, from row to valve into valve to row: shown valves 7, 2, 5 give
        // rowOf[7] = 0, rowOf[2] = 1 and rowOf[5] = 2. The reordering drops no valve, so each
        // noted one finds its row.
        std::vector<int> rowOf(m_valves.size(), -1);
        for (std::size_t r = 0; r < m_shown.size(); ++r)
            rowOf[m_shown[r]] = static_cast<int>(r);
        QModelIndexList moved;
        for (int i = 0; i < persistent.size(); ++i)
            moved.append(index(rowOf[persistentValves[static_cast<std::size_t>(i)]],
                               persistent[i].column()));
        changePersistentIndexList(persistent, moved);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QString IndexTableModel::tabSeparated(const QList<int>& rows) const
{
    const auto line = [](QStringList cells) {
        return TableCopy::tabSeparatedLine(std::move(cells));
    };
    QString text = line(headers());
    for (int row : rows) {
        QStringList cells;
        for (int c = 0; c < ColumnCount; ++c)
            cells.append(cellText(valveAt(row), c));
        text += line(cells);
    }
    return text;
}
