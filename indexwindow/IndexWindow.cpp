#include "IndexWindow.h"

#include "ErrorNet.h"
#include "IndexExport.h"
#include "IndexReading.h"
#include "IndexReportPdf.h"
#include "IndexTableModel.h"
#include "IndexWindowTexts.h"
#include "Messages.h"
#include "NameOnlyIconProvider.h"
#include "PaperSize.h"
#include "WindowTexts.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>
#include <QVBoxLayout>

using indexview::IndexReading;
using indexview::IndexValves;
namespace ValveTable = indexview::ValveTable;

namespace {

constexpr QSize InitialSize(900, 560);
// A slice of reading ends after this long, so that the window answers between slices; the
// first is short, so that the first rows show at once.
constexpr int SliceMilliseconds = 40;
constexpr std::size_t FirstSliceValves = 500;
constexpr std::size_t ValvesBetweenClockReads = 1024;

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

IndexWindow::IndexWindow(Messages& messages, QWidget* parent)
    : QDialog(parent)
    , m_messages(messages)
    , m_model(new IndexTableModel(m_valves, this))
    , m_file(new QLabel(this))
    , m_summary(new QLabel(this))
    , m_filter(new QComboBox(this))
    , m_search(new QLineEdit(this))
    , m_table(new QTableView(this))
    , m_progress(new QProgressBar(this))
    , m_cancel(new QPushButton(fromUtf8(indexwindow::CancelCaption), this))
    , m_copy(new QAction(fromUtf8(shell::CopyCaption), this))
    , m_copyAll(new QAction(fromUtf8(shell::CopyAllCaption), this))
{
    setObjectName(QStringLiteral("IndexWindow"));
    setWindowTitle(fromUtf8(indexwindow::WindowTitle));
    setModal(false);
    resize(InitialSize);

    m_file->setObjectName(QStringLiteral("IndexFile"));
    m_file->setTextFormat(Qt::PlainText);
    m_file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_summary->setObjectName(QStringLiteral("IndexSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_filter->setObjectName(QStringLiteral("IndexFilter"));
    m_filter->setAccessibleName(fromUtf8(indexwindow::FilterName));
    for (std::string_view name : ValveTable::FilterCaptions)
        m_filter->addItem(fromUtf8(name));
    auto* filterLabel = new QLabel(fromUtf8(indexwindow::FilterLabel), this);
    filterLabel->setBuddy(m_filter);
    m_search->setObjectName(QStringLiteral("IndexTagSearch"));
    m_search->setAccessibleName(fromUtf8(indexwindow::SearchName));
    m_search->setPlaceholderText(fromUtf8(indexwindow::SearchPlaceholder));
    m_search->setClearButtonEnabled(true);
    auto* searchLabel = new QLabel(fromUtf8(indexwindow::SearchLabel), this);
    searchLabel->setBuddy(m_search);

    m_table->setObjectName(QStringLiteral("IndexTable"));
    m_table->setAccessibleName(fromUtf8(indexwindow::TableName));
    m_table->setModel(m_model);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(IndexTableModel::LineColumn, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTabKeyNavigation(false); // Tab leaves the table for the buttons
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // Rows of one height, told once: the view never asks a million rows for theirs.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setStretchLastSection(true);
    const int widths[] = {60, 130, 110, 330};
    for (int c = 0; c < int(std::size(widths)); ++c)
        m_table->setColumnWidth(c, widths[c]);
    m_table->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_copy->setObjectName(QStringLiteral("IndexCopy"));
    m_copy->setShortcut(QKeySequence::Copy);
    m_copy->setShortcutContext(Qt::WidgetShortcut);
    m_copyAll->setObjectName(QStringLiteral("IndexCopyAll"));
    m_table->addAction(m_copy);
    m_table->addAction(m_copyAll);

    m_progress->setObjectName(QStringLiteral("IndexProgress"));
    m_progress->setAccessibleName(fromUtf8(indexwindow::ProgressName));
    m_progress->setRange(0, 1000);
    m_cancel->setObjectName(QStringLiteral("IndexCancel"));
    m_cancel->setAccessibleName(fromUtf8(indexwindow::CancelName));
    m_progress->hide();
    m_cancel->hide();

    auto* buttons = new QDialogButtonBox(this);
    const auto addButton = [&](std::string_view text, const char* name) {
        QPushButton* button = buttons->addButton(fromUtf8(text), QDialogButtonBox::ActionRole);
        button->setObjectName(QLatin1String(name));
        button->setAutoDefault(false); // Enter in the table chooses a valve, not a button
        return button;
    };
    QPushButton* open = addButton(indexwindow::OpenCaption, "IndexOpen");
    QPushButton* csv = addButton(indexwindow::ExportCsvCaption, "IndexExportCsv");
    QPushButton* xlsx = addButton(indexwindow::ExportXlsxCaption, "IndexExportXlsx");
    QPushButton* pdf = addButton(indexwindow::PdfCaption, "IndexExportPdf");
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("IndexClose"));
    close->setText(fromUtf8(indexwindow::CloseCaption));
    close->setAutoDefault(false);

    auto* filters = new QHBoxLayout;
    filters->addWidget(filterLabel);
    filters->addWidget(m_filter);
    filters->addSpacing(12);
    filters->addWidget(searchLabel);
    filters->addWidget(m_search, 1);
    auto* progress = new QHBoxLayout;
    progress->addWidget(m_progress, 1);
    progress->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_file);
    layout->addWidget(m_summary);
    layout->addLayout(filters);
    layout->addWidget(m_table, 1);
    layout->addLayout(progress);
    layout->addWidget(buttons);

    setTabOrder(m_filter, m_search);
    setTabOrder(m_search, m_table);
    setTabOrder(m_table, m_cancel);
    setTabOrder(m_cancel, open);

    m_sliceTimer.setSingleShot(true);
    m_sliceTimer.setInterval(0);
    connect(&m_sliceTimer, &QTimer::timeout, this, ErrorNet::guarded([this] { readSlice(); }));
    connect(m_cancel, &QPushButton::clicked, this, ErrorNet::guarded([this] { cancelReading(); }));
    connect(m_filter, &QComboBox::currentIndexChanged, this, ErrorNet::guarded([this](int index) {
                m_model->setFilter(static_cast<IndexTableModel::Filter>(index));
                updateCounts();
            }));
    connect(m_search, &QLineEdit::textChanged, this, ErrorNet::guarded([this](const QString& text) {
                m_model->setTagSearch(text);
                updateCounts();
            }));
    connect(m_table, &QTableView::activated, this,
            ErrorNet::guarded([this](const QModelIndex& index) { chooseValve(index); }));
    connect(m_copy, &QAction::triggered, this,
            ErrorNet::guarded([this] { copyRows(selectedRows()); }));
    connect(m_copyAll, &QAction::triggered, this, ErrorNet::guarded([this] {
                QList<int> rows;
                for (int r = 0; r < m_model->rowCount(); ++r)
                    rows.append(r);
                copyRows(rows);
            }));
    connect(open, &QPushButton::clicked, this, ErrorNet::guarded([this] {
                const QString path = chooseIndexFile(this);
                if (!path.isEmpty())
                    openIndex(path);
            }));
    connect(csv, &QPushButton::clicked, this,
            ErrorNet::guarded([this] { chooseAndExport(ExportKind::Csv); }));
    connect(xlsx, &QPushButton::clicked, this,
            ErrorNet::guarded([this] { chooseAndExport(ExportKind::Xlsx); }));
    connect(pdf, &QPushButton::clicked, this,
            ErrorNet::guarded([this] { chooseAndExport(ExportKind::Pdf); }));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    updateCounts();
}

IndexWindow::~IndexWindow() = default;

QString IndexWindow::chooseIndexFile(QWidget* parent)
{
    // Qt's own dialog, whose file types come from the names alone (see NameOnlyIconProvider).
    NameOnlyIconProvider icons;
    QFileDialog dialog(parent, fromUtf8(indexwindow::OpenDialogTitle), QDir::homePath(),
                       fromUtf8(indexwindow::OpenDialogFilter));
    dialog.setObjectName(QStringLiteral("IndexOpenDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void IndexWindow::setValveChosenHandler(std::function<void(const std::array<QString, 6>&)> handler)
{
    connect(this, &IndexWindow::valveChosen, this, ErrorNet::guarded(std::move(handler)));
}

bool IndexWindow::isReading() const
{
    return m_reading && !m_reading->finished() && !m_cancelled;
}

void IndexWindow::openIndex(const QString& path)
{
    openReading(path, std::make_unique<IndexReading>(QFile::encodeName(path).toStdString()));
}

void IndexWindow::openReading(const QString& path, std::unique_ptr<IndexReading> reading)
{
    m_sliceTimer.stop();
    m_model->beginNewIndex();
    m_valves.clear();
    m_reading = std::move(reading);
    m_model->endNewIndex();
    m_path = path;
    m_readEnd.clear();
    m_cancelled = false;
    m_started.start();
    m_file->setText(fromUtf8(indexwindow::FilePrefix) + QDir::toNativeSeparators(path));
    // The first rows now (the header is found with them), the rest from the event loop.
    const std::size_t first = m_valves.size();
    m_reading->readSlice(m_valves, FirstSliceValves);
    m_model->valvesAdded(first);
    if (!m_reading->usable()) {
        const QString why = fromUtf8(m_reading->failure());
        m_readEnd = fromUtf8(indexwindow::CannotBeChecked) + why;
        updateCounts();
        m_messages.warning(fromUtf8(indexwindow::IndexCannotBeChecked) +
                           QDir::toNativeSeparators(path) +
                           fromUtf8(indexwindow::CannotBeCheckedBecause) + why);
        emit readingEnded();
        return;
    }
    if (m_reading->finished()) {
        finishReading();
        return;
    }
    m_progress->setValue(0);
    m_progress->show();
    m_cancel->show();
    updateCounts();
    m_sliceTimer.start();
}

void IndexWindow::readSlice()
{
    if (!m_reading || m_cancelled)
        return;
    const std::size_t first = m_valves.size();
    QElapsedTimer clock;
    clock.start();
    while (m_reading->readSlice(m_valves, ValvesBetweenClockReads) &&
           clock.elapsed() < SliceMilliseconds) {
    }
    m_model->valvesAdded(first);
    if (const std::size_t size = m_reading->size())
        m_progress->setValue(
            static_cast<int>(1000.0 * double(m_reading->bytesRead()) / double(size)));
    if (m_reading->finished())
        finishReading();
    else {
        updateCounts();
        m_sliceTimer.start();
    }
}

void IndexWindow::cancelReading()
{
    if (!isReading())
        return;
    m_sliceTimer.stop();
    m_cancelled = true;
    m_readEnd = fromUtf8(indexwindow::CancelledAfterLine) + QString::number(m_reading->lastLine()) +
                fromUtf8(indexwindow::RestNotRead);
    finishReading();
}

void IndexWindow::done(int result)
{
    cancelReading();
    QDialog::done(result);
}

void IndexWindow::finishReading()
{
    m_progress->hide();
    m_cancel->hide();
    if (m_readEnd.isEmpty() && !m_reading->readError().empty())
        m_readEnd = fromUtf8(indexwindow::ReadingStopped) + fromUtf8(m_reading->readError()) +
                    fromUtf8(indexwindow::ValvesAboveRead);
    updateCounts();
    // A screen reader hears the counts once the index is read.
    QAccessibleEvent announce(m_summary, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&announce);
    emit readingEnded();
}

QString IndexWindow::summaryText() const
{
    using Verdict = IndexValves::Verdict;
    QStringList parts;
    if (m_reading && m_reading->usable()) {
        const QLocale locale;
        QString counts =
            locale.toString(qulonglong(m_valves.size())) +
            fromUtf8(m_valves.size() == 1 ? indexwindow::ValveWord : indexwindow::ValvesWord);
        counts += fromUtf8(indexwindow::AfterValves) +
                  locale.toString(qulonglong(m_valves.count(Verdict::Suitable))) +
                  fromUtf8(indexwindow::AfterSuitable) +
                  locale.toString(qulonglong(m_valves.count(Verdict::None))) +
                  fromUtf8(indexwindow::AfterNoneFound) +
                  locale.toString(qulonglong(m_valves.count(Verdict::Error))) +
                  fromUtf8(indexwindow::AfterErrors);
        if (isReading())
            counts += fromUtf8(indexwindow::SoFar);
        parts << counts + QLatin1Char('.');
        // What the reader said, as the command line's summary says it.
        QString reader = fromUtf8(m_reading->readingNotes());
        if (reader.isEmpty())
            reader = fromUtf8(indexwindow::HeaderOn) + fromUtf8(m_reading->rowWord()) +
                     QLatin1Char(' ') + QString::number(m_reading->headerLine());
        reader[0] = reader[0].toUpper();
        reader += QLatin1Char('.');
        parts << reader;
    }
    if (!m_readEnd.isEmpty())
        parts << m_readEnd;
    if (!m_reading)
        parts << fromUtf8(indexwindow::NoIndexYet);
    return parts.join(QLatin1Char(' '));
}

void IndexWindow::updateCounts()
{
    using Verdict = IndexValves::Verdict;
    const std::size_t counts[] = {m_valves.size(), m_valves.count(Verdict::Suitable),
                                  m_valves.count(Verdict::None), m_valves.count(Verdict::Error)};
    for (int i = 0; i < m_filter->count(); ++i)
        m_filter->setItemText(i, fromUtf8(ValveTable::FilterCaptions[static_cast<std::size_t>(i)]) +
                                     fromUtf8(indexwindow::CountOpen) +
                                     QLocale().toString(qulonglong(counts[i])) +
                                     fromUtf8(indexwindow::CountClose));
    const QString summary = summaryText();
    m_summary->setText(summary);
    m_summary->setAccessibleName(summary);
}

void IndexWindow::chooseValve(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const std::size_t valve = m_model->valveAt(index.row());
    std::array<QString, 6> values;
    bool any = false;
    for (std::size_t v = 0; v < values.size(); ++v) {
        const std::string_view text = m_valves.value(valve, v);
        values[v] = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        any = any || !text.empty();
    }
    if (!any && m_valves.outcome(valve) == instrumentindex::Outcome::BadRow) {
        QApplication::beep(); // a row that could not be read holds no values to enter
        return;
    }
    emit valveChosen(values);
}

QList<int> IndexWindow::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void IndexWindow::copyRows(const QList<int>& rows) const
{
    if (rows.isEmpty())
        return;
    QApplication::clipboard()->setText(m_model->tabSeparated(rows));
}

void IndexWindow::chooseAndExport(ExportKind kind)
{
    static constexpr indexwindow::ExportKindTexts Kinds[] = {
        indexwindow::CsvExport, indexwindow::XlsxExport, indexwindow::PdfExport};
    const indexwindow::ExportKindTexts& chosen = Kinds[static_cast<int>(kind)];
    NameOnlyIconProvider icons; // outlives the dialog that uses it
    QFileDialog dialog(this, fromUtf8(chosen.title), QDir::homePath(), fromUtf8(chosen.filter));
    dialog.setObjectName(QStringLiteral("IndexSaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QString base = m_path.isEmpty() ? fromUtf8(indexwindow::ExportBaseWithoutFile)
                                          : QFileInfo(m_path).completeBaseName();
    dialog.selectFile(base + fromUtf8(chosen.suffix));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        exportTo(kind, dialog.selectedFiles().constFirst());
}

bool IndexWindow::exportTo(ExportKind kind, const QString& path)
{
    std::vector<std::size_t> rows(static_cast<std::size_t>(m_model->rowCount()));
    for (std::size_t r = 0; r < rows.size(); ++r)
        rows[r] = m_model->valveAt(static_cast<int>(r));
    QString error;
    const auto failed = [&] {
        m_messages.error(fromUtf8(indexwindow::ExportFailed) + QDir::toNativeSeparators(path) +
                         fromUtf8(indexwindow::ExportFailedBecause) + error);
        return false;
    };
    if (kind == ExportKind::Xlsx) {
        // The workbook writer puts its file in place itself, whole or not at all.
        if (IndexExport::writeWorkbook(QFile::encodeName(path).toStdString(), m_valves, rows,
                                       error))
            return true;
        return failed();
    }
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    if (written && kind == ExportKind::Csv) {
        written = IndexExport::writeCsv(file, m_valves, rows, error);
    } else if (written) {
        IndexReportPdf::Report report;
        report.file = QDir::toNativeSeparators(m_path);
        report.summary = summaryText();
        report.madeAt = QDateTime::currentDateTime();
        report.headers = IndexTableModel::headers();
        report.rowCount = static_cast<int>(rows.size());
        report.row = [this, &rows](int r) {
            QStringList cells;
            for (int c = 0; c < IndexTableModel::ColumnCount; ++c)
                cells.append(m_model->cellText(rows[static_cast<std::size_t>(r)], c));
            return cells;
        };
        IndexReportPdf::write(file, report,
                              QPageSize(PaperSize::forTerritory(QLocale().territory())));
    }
    if (written && file.commit())
        return true;
    if (error.isEmpty())
        error = file.errorString();
    file.cancelWriting();
    return failed();
}
