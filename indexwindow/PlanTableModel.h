#pragma once

#include "ValvePlan.h"

#include <QAbstractTableModel>

// The valves of a cabinet plan as a table, in index order: line, tag, outcome, message and,
// for a planned valve, its configuration, modules and channels (the command line's columns).
class PlanTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { LineColumn, TagColumn, OutcomeColumn, MessageColumn, ConfigurationColumn };

    explicit PlanTableModel(const indexview::ValvePlan& plan, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    [[nodiscard]] static QStringList headers();
    // The cells of a valve's row as the table shows them.
    [[nodiscard]] QStringList rowTexts(int row) const;

private:
    const indexview::ValvePlan& m_plan;
};
