/*
 * Puts rows of a table on the clipboard as tab-separated text. Each action picks row numbers,
 * tabSeparated turns them into lines under a header line, and copy hands the text over.
 * updateActions keeps both actions in step with the selection and the m_hasRows flag.
 */
#include "TableCopy.h"

#include "WindowTexts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTableWidget>

#include <algorithm>
#include <numeric>

namespace {

QString text(std::string_view words)
{
    return QString::fromUtf8(words.data(), static_cast<qsizetype>(words.size()));
}

} // namespace

QString TableCopy::tabSeparatedLine(QStringList cells)
{
    // Works on the by-value copy, so the caller's cells stay as they are. Each character is
    // replaced singly: a carriage return with a line feed becomes two blanks.
    for (QString& cell : cells)
        for (QChar& c : cell)
            if (c == u'\t' || c == u'\n' || c == u'\r')
                c = u' ';
    QString line = cells.join(QLatin1Char('\t'));
    line += QLatin1Char('\n');
    return line;
}

TableCopy::TableCopy(QTableWidget* table)
    : QObject(table)
    , m_table(table)
    , m_copy(new QAction(text(shell::CopyCaption), table))
    , m_copyAll(new QAction(text(shell::CopyAllCaption), table))
{
    m_copy->setObjectName(QStringLiteral("CopyRows"));
    m_copy->setShortcut(QKeySequence::Copy);
    // Limits Ctrl+C to the table with the focus, so that other widgets in the window keep theirs.
    m_copy->setShortcutContext(Qt::WidgetShortcut);
    m_copyAll->setObjectName(QStringLiteral("CopyAllRows"));
    table->addAction(m_copy);
    table->addAction(m_copyAll);
    table->setContextMenuPolicy(Qt::ActionsContextMenu);

    connect(m_copy, &QAction::triggered, this, [this] { copy(selectedRows(*m_table)); });
    connect(m_copyAll, &QAction::triggered, this, [this] {
        QList<int> all(m_table->rowCount());
        std::iota(all.begin(), all.end(), 0);
        copy(all);
    });
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TableCopy::updateActions);
    updateActions();
}

void TableCopy::setHasRows(bool hasRows)
{
    m_hasRows = hasRows;
    updateActions();
}

void TableCopy::updateActions()
{
    m_copy->setEnabled(m_hasRows && m_table->selectionModel()->hasSelection());
    m_copyAll->setEnabled(m_hasRows && m_table->rowCount() > 0);
}

void TableCopy::copy(const QList<int>& rows) const
{
    if (!m_hasRows || rows.isEmpty())
        return;
    QApplication::clipboard()->setText(tabSeparated(*m_table, rows));
}

QString TableCopy::tabSeparated(const QTableWidget& table, const QList<int>& rows)
{
    // Header and data rows share this loop, which gives them the same number of columns.
    const auto line = [&](auto cell) {
        QStringList cells;
        for (int c = 0; c < table.columnCount(); ++c)
            cells << cell(c);
        return tabSeparatedLine(std::move(cells));
    };
    QString text = line([&](int c) {
        const QTableWidgetItem* header = table.horizontalHeaderItem(c);
        return header ? header->text() : QString();
    });
    for (int row : rows)
        text += line([&](int c) {
            // A cell never filled has no item; it is copied as empty text to keep later cells in
            // their columns.
            const QTableWidgetItem* item = table.item(row, c);
            return item ? item->text() : QString();
        });
    return text;
}

QList<int> TableCopy::selectedRows(const QTableWidget& table)
{
    QList<int> rows;
    // A row appears once for each selected cell. Sorting must come first, as unique drops only
    // adjacent repeats: 4, 2, 4 becomes 2, 4.
    for (const QModelIndex& index : table.selectionModel()->selectedIndexes())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}
