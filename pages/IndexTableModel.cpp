/*
 * Presents the valves of an IndexValves as a table that can be filtered, searched and sorted
 * without touching the valves themselves. m_shown holds the numbers of the valves on view in
 * display order, so a row is a position in m_shown, and cell texts are made from m_valves on
 * demand. A new filter or search rebuilds m_shown inside a model reset; sorting goes through
 * reorder(), which keeps selections on their valves. A refill of the index belongs between
 * beginNewIndex() and endNewIndex(), while appended valves are announced through valvesAdded().
 */
#include "IndexTableModel.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

namespace {

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

char lowerAscii(char c)
{
    // Bytes outside A to Z, including those of multi-byte UTF-8 characters, pass unchanged, so "É"
    // and "é" stay different in a search.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool holds(std::string_view text, std::string_view lowerNeedle)
{
    // Without this test an empty tag would fail an empty search: the match at begin() would equal
    // end().
    if (lowerNeedle.empty())
        return true;
    const auto found = std::search(text.begin(), text.end(), lowerNeedle.begin(), lowerNeedle.end(),
                                   [](char a, char b) { return lowerAscii(a) == b; });
    return found != text.end();
}

} // namespace

IndexTableModel::IndexTableModel(const IndexValves& valves, QObject* parent)
    : QAbstractTableModel(parent)
    , m_valves(valves)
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

QStringList IndexTableModel::headers()
{
    return {QStringLiteral("Line"), QStringLiteral("Tag"), QStringLiteral("Outcome"),
            QStringLiteral("Message"), QStringLiteral("Suitable configurations")};
}

QString IndexTableModel::cellText(std::size_t valve, int column) const
{
    switch (column) {
    case LineColumn:
        return QString::number(m_valves.line(valve));
    case TagColumn:
        return fromUtf8(m_valves.tag(valve));
    case OutcomeColumn:
        return fromUtf8(instrumentindex::outcomeName(m_valves.outcome(valve)));
    case MessageColumn:
        return fromUtf8(m_valves.message(valve));
    case ConfigurationsColumn:
        return fromUtf8(IndexValves::configurationNames(m_valves.configurations(valve)));
    default:
        return {};
    }
}

QVariant IndexTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const std::size_t valve = valveAt(index.row());
    if (role == Qt::DisplayRole || (role == Qt::ToolTipRole && index.column() == MessageColumn))
        return cellText(valve, index.column());
    if (role == Qt::TextAlignmentRole && index.column() == LineColumn)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
}

QVariant IndexTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < ColumnCount)
        return headers().at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool IndexTableModel::passes(std::size_t valve) const
{
    switch (m_filter) {
    case Filter::All:
        break;
    case Filter::Suitable:
        if (m_valves.verdict(valve) != IndexValves::Verdict::Suitable)
            return false;
        break;
    case Filter::NoneFound:
        if (m_valves.verdict(valve) != IndexValves::Verdict::None)
            return false;
        break;
    case Filter::Errors:
        if (m_valves.verdict(valve) != IndexValves::Verdict::Error)
            return false;
        break;
    }
    return holds(m_valves.tag(valve), m_search);
}

// Builds two parallel arrays for before(): m_rankedMasks in ascending mask order, and
// m_configurationRank with the place of each mask's text among the sorted texts. If mask 1 reads
// "B" and mask 2 reads "A", the text order is masks 2, 1, and the result is masks {1, 2} with
// ranks {1, 0}. Sorting then compares two integers instead of building texts for each comparison.
void IndexTableModel::prepareConfigurationRanks()
{
    // An index holds few distinct sets of configurations: each set's text is ranked once.
    std::unordered_map<std::uint32_t, std::string> texts;
    for (std::size_t v = 0; v < m_valves.size(); ++v)
        texts.try_emplace(m_valves.configurations(v));
    std::vector<std::pair<std::string, std::uint32_t>> sorted;
    for (auto& [mask, text] : texts)
        sorted.emplace_back(IndexValves::configurationNames(mask), mask);
    std::sort(sorted.begin(), sorted.end());
    m_rankedMasks.clear();
    m_configurationRank.clear();
    for (std::uint32_t rank = 0; rank < sorted.size(); ++rank)
        m_rankedMasks.push_back(sorted[rank].second);
    m_configurationRank.resize(m_rankedMasks.size());
    std::vector<std::uint32_t> order(m_rankedMasks.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // m_rankedMasks is in rank order; sort the masks for a binary search from mask to rank.
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return m_rankedMasks[a] < m_rankedMasks[b];
    });
    std::vector<std::uint32_t> masks(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Position i now stands for the i-th smallest mask, and order[i] is that mask's rank.
        masks[i] = m_rankedMasks[order[i]];
        m_configurationRank[i] = order[i];
    }
    m_rankedMasks = std::move(masks);
}

// Orders two valves by the current column and direction. Two different valves never compare equal,
// so std::sort, which is not stable, still gives one definite result.
bool IndexTableModel::before(std::uint32_t a, std::uint32_t b) const
{
    const auto rankOf = [this](std::uint32_t valve) {
        const std::uint32_t mask = m_valves.configurations(valve);
        // There is no check for a miss: the ranks must cover the mask of every valve compared,
        // which is why they are prepared before each sort by configurations. With outdated ranks
        // this could land on another mask or on end().
        const auto at = std::lower_bound(m_rankedMasks.begin(), m_rankedMasks.end(), mask);
        return m_configurationRank[static_cast<std::size_t>(at - m_rankedMasks.begin())];
    };
    const auto less = [&](std::uint32_t x, std::uint32_t y) {
        switch (m_sortColumn) {
        case TagColumn:
            return m_valves.tag(x) < m_valves.tag(y);
        case OutcomeColumn:
            return instrumentindex::outcomeName(m_valves.outcome(x)) <
                   instrumentindex::outcomeName(m_valves.outcome(y));
        case MessageColumn:
            return m_valves.message(x) < m_valves.message(y);
        case ConfigurationsColumn:
            return rankOf(x) < rankOf(y);
        default:
            return false;
        }
    };
    // Equal keys keep the index's order, whichever way the column is sorted.
    if (m_sortColumn != LineColumn) {
        // Descending with tags a = "X1" and b = "X2": less(a, b) is true, so the answer is false
        // and X2 comes first.
        if (less(a, b))
            return m_sortOrder == Qt::AscendingOrder;
        if (less(b, a))
            return m_sortOrder != Qt::AscendingOrder;
        return a < b;
    }
    return m_sortOrder == Qt::AscendingOrder ? a < b : b < a;
}

// Callers wrap this in a model reset, since rows appear and vanish here without any row signals.
void IndexTableModel::rebuild()
{
    m_shown.clear();
    for (std::size_t v = 0; v < m_valves.size(); ++v)
        if (passes(v))
            m_shown.push_back(static_cast<std::uint32_t>(v));
    if (m_sortColumn == ConfigurationsColumn)
        prepareConfigurationRanks();
    // The valves were collected by ascending number, which already is the ascending line order.
    if (m_sortColumn != LineColumn || m_sortOrder != Qt::AscendingOrder)
        std::sort(m_shown.begin(), m_shown.end(),
                  [this](std::uint32_t a, std::uint32_t b) { return before(a, b); });
}

void IndexTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    reorder([this](std::vector<std::uint32_t>& shown) {
        std::sort(shown.begin(), shown.end(),
                  [this](std::uint32_t a, std::uint32_t b) { return before(a, b); });
    });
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
    std::string lower = text.toStdString();
    std::transform(lower.begin(), lower.end(), lower.begin(), lowerAscii);
    if (lower == m_search)
        return;
    beginResetModel();
    m_search = std::move(lower);
    rebuild();
    endResetModel();
}

void IndexTableModel::beginNewIndex()
{
    beginResetModel();
    // Rows are dropped before the valves change, so none refers to a valve that is gone; the reset
    // stays open until endNewIndex().
    m_shown.clear();
}

void IndexTableModel::endNewIndex()
{
    rebuild();
    endResetModel();
}

// Takes the valves numbered from `first` on as new. They must already be in m_valves and not yet
// on view, or they would be listed twice.
void IndexTableModel::valvesAdded(std::size_t first)
{
    std::vector<std::uint32_t> added;
    for (std::size_t v = first; v < m_valves.size(); ++v)
        if (passes(v))
            added.push_back(static_cast<std::uint32_t>(v));
    if (added.empty())
        return;
    if (m_sortColumn == LineColumn && m_sortOrder == Qt::AscendingOrder) {
        // The index's own order: the new valves come after all the others.
        const int at = rowCount();
        // The last row is inclusive: 3 valves added to 10 rows give rows 10 to 12.
        beginInsertRows({}, at, at + static_cast<int>(added.size()) - 1);
        m_shown.insert(m_shown.end(), added.begin(), added.end());
        endInsertRows();
        return;
    }
    // Sorted otherwise: the new valves come in at the end, then move to their places.
    const std::size_t before = m_shown.size();
    beginInsertRows({}, static_cast<int>(before), static_cast<int>(before + added.size()) - 1);
    m_shown.insert(m_shown.end(), added.begin(), added.end());
    endInsertRows();
    reorder([this, before](std::vector<std::uint32_t>& shown) {
        const auto order = [this](std::uint32_t a, std::uint32_t b) { return this->before(a, b); };
        // Only the tail needs sorting. The front is still in order, as inplace_merge requires:
        // newly prepared ranks may shift the numbers of the old masks but not their order among
        // themselves.
        const auto middle = shown.begin() + static_cast<std::ptrdiff_t>(before);
        std::sort(middle, shown.end(), order);
        std::inplace_merge(shown.begin(), middle, shown.end(), order);
    });
}

// Runs reorderShown on m_shown between the two layout signals and moves the persistent indexes
// along. The callback may only permute m_shown: a valve it dropped would leave its index at row
// -1.
template <typename Reorder> void IndexTableModel::reorder(Reorder reorderShown)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList persistent = persistentIndexList();
    std::vector<std::uint32_t> persistentValves;
    for (const QModelIndex& index : persistent)
        persistentValves.push_back(m_shown[static_cast<std::size_t>(index.row())]);
    // Ranks are made anew because added valves may bring masks that have no rank yet.
    if (m_sortColumn == ConfigurationsColumn)
        prepareConfigurationRanks();
    reorderShown(m_shown);
    // The selection and the current row follow their valves.
    if (!persistent.isEmpty()) {
        // The inverse of m_shown: with m_shown {4, 2}, rowOf[4] is 0, rowOf[2] is 1, and valves
        // not shown stay at -1.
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
    // A tab or line break inside a cell would split it into extra cells or rows when pasted, so
    // each becomes a space; "\r\n" becomes two.
    const auto line = [](QStringList cells) -> QString {
        for (QString& cell : cells) {
            cell.replace(QLatin1Char('\t'), QLatin1Char(' '));
            cell.replace(QLatin1Char('\r'), QLatin1Char(' '));
            cell.replace(QLatin1Char('\n'), QLatin1Char(' '));
        }
        return cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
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
