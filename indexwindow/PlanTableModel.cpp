/*
 * Serves the plan's valves to a table view without keeping a copy of them: data() has rowTexts()
 * fetch the valve's cells from the plan at each request. The plan is held by reference and must
 * outlive the model. No change signals are sent, so the plan must stay as it is while a view shows
 * it.
 */
#include "PlanTableModel.h"

#include "ValveTable.h"

PlanTableModel::PlanTableModel(const indexview::ValvePlan& plan, QObject* parent)
    : QAbstractTableModel(parent)
    , m_plan(plan)
{
}

int PlanTableModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent gets 0 rows; otherwise a view could take
    // every cell for the root of a further table.
    return parent.isValid() ? 0 : static_cast<int>(m_plan.valveCount());
}

int PlanTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(indexview::ValvePlan::ValveColumnCount);
}

QStringList PlanTableModel::headers()
{
    QStringList names;
    for (const std::string_view name : indexview::ValvePlan::valvesHeader())
        names.append(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    return names;
}

// The row is not checked here: callers pass 0 to rowCount() - 1.
QStringList PlanTableModel::rowTexts(int row) const
{
    const auto valve = static_cast<std::size_t>(row);
    QStringList texts;
    for (const std::string& cell : m_plan.valveRow(valve))
        texts.append(QString::fromStdString(cell));
    // The outcome in words, as the index's table shows it; the exports keep the code.
    const std::string_view words = indexview::ValveTable::outcomeWords(m_plan.outcome(valve));
    texts[OutcomeColumn] = QString::fromUtf8(words.data(), static_cast<qsizetype>(words.size()));
    return texts;
}

QVariant PlanTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // value() gives an empty text where a row has fewer cells than the table has columns.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return rowTexts(index.row()).value(index.column());
    if (role == Qt::TextAlignmentRole && index.column() == LineColumn)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant PlanTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const QStringList names = headers();
    return section < names.size() ? names.at(section) : QString();
}
