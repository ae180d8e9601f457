#include "PlanTableModel.h"

PlanTableModel::PlanTableModel(const indexview::ValvePlan& plan, QObject* parent)
    : QAbstractTableModel(parent)
    , m_plan(plan)
{
}

int PlanTableModel::rowCount(const QModelIndex& parent) const
{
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

QStringList PlanTableModel::rowTexts(int row) const
{
    QStringList texts;
    for (const std::string& cell : m_plan.valveRow(static_cast<std::size_t>(row)))
        texts.append(QString::fromStdString(cell));
    return texts;
}

QVariant PlanTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        const auto cells = m_plan.valveRow(static_cast<std::size_t>(index.row()));
        const auto column = static_cast<std::size_t>(index.column());
        return column < cells.size() ? QString::fromStdString(cells[column]) : QString();
    }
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
