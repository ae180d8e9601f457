/*
 * Shows a checked index in a table and runs its two long jobs, reading and exporting, in short
 * slices on the window's own thread. Each job has a single-shot timer that its slice starts again,
 * so events are handled between slices. openReading takes over a new index, readSlice appends
 * valves and tells the model, and finishReading closes the job. An export pauses the reading, and
 * endExport resumes it. The model, the export and the plan window all work on m_valves, so an
 * export and a plan are ended before the valves are replaced.
 */
#include "IndexWindow.h"

#include "ErrorNet.h"
#include "FileDrops.h"
#include "IndexExport.h"
#include "IndexReading.h"
#include "IndexReportPdf.h"
#include "IndexTableModel.h"
#include "IndexWindowTexts.h"
#include "LabelledComboBox.h"
#include "Messages.h"
#include "NameOnlyIconProvider.h"
#include "PaperSize.h"
#include "PlanTexts.h"
#include "PlanWindow.h"
#include "WindowTexts.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using indexview::IndexReading;
using indexview::IndexValves;
namespace ValveTable = indexview::ValveTable;

namespace {

constexpr QSize InitialSize(1100, 560);
// A slice of reading ends after this long, so that the window answers between slices; the
// first is short, so that the first rows show at once.
constexpr int SliceMilliseconds = 40;
// Counted in valves, not time: the first slice is read before the window takes the new index over.
constexpr std::size_t FirstSliceValves = 500;
constexpr std::size_t ValvesBetweenClockReads = 1024;
// An export's slice: short enough that a repaint or a key between two never waits long.
constexpr int ExportSliceMilliseconds = 20;
constexpr int FinishingPollMilliseconds = 10;
// The PDF report's columns, of the table's: line, tag, outcome, message, configurations.
constexpr int ReportColumns[] = {IndexTableModel::LineColumn, IndexTableModel::TagColumn,
                                 IndexTableModel::OutcomeColumn, IndexTableModel::MessageColumn,
                                 IndexTableModel::ConfigurationsColumn};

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
    , m_filter(new LabelledComboBox(this))
    , m_search(new QLineEdit(this))
    , m_table(new QTableView(this))
    , m_progress(new QProgressBar(this))
    , m_cancel(new QPushButton(fromUtf8(indexwindow::CancelCaption), this))
    , m_buttons(new QDialogButtonBox(this))
    , m_copy(new QAction(fromUtf8(shell::CopyCaption), this))
    , m_copyAll(new QAction(fromUtf8(shell::CopyAllCaption), this))
{
    setObjectName(QStringLiteral("IndexWindow"));
    setWindowTitle(fromUtf8(indexwindow::WindowTitle));
    setModal(false);
    resize(InitialSize);

    m_file->setObjectName(QStringLiteral("IndexFile"));
    // Plain text keeps a path or a message that looks like markup from being drawn as rich text.
    m_file->setTextFormat(Qt::PlainText);
    m_file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_summary->setObjectName(QStringLiteral("IndexSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_filter->setObjectName(QStringLiteral("IndexFilter"));
    // An entry's position is its ValveTable::Filter value: the handler below casts the index
    // straight to the filter, and updateCounts finds the captions again by position.
    for (std::string_view name : ValveTable::FilterCaptions)
        m_filter->addItem(fromUtf8(name));
    auto* filterLabel = new QLabel(fromUtf8(indexwindow::FilterLabel), this);
    filterLabel->setBuddy(m_filter);
    m_filter->setAccessibleName(nameFromLabel(filterLabel->text()));
    m_search->setObjectName(QStringLiteral("IndexTagSearch"));
    m_search->setAccessibleName(fromUtf8(indexwindow::SearchName));
    m_search->setPlaceholderText(fromUtf8(indexwindow::SearchPlaceholder));
    m_search->setClearButtonEnabled(true);
    // Enabling the clear button is what creates this tool button inside the line edit, so the
    // search for it comes after.
    for (auto* clear : m_search->findChildren<QToolButton*>()) {
        clear->setAccessibleName(fromUtf8(indexwindow::ClearSearchName));
        clear->setToolTip(fromUtf8(indexwindow::ClearSearchName));
    }
    auto* searchLabel = new QLabel(fromUtf8(indexwindow::SearchLabel), this);
    searchLabel->setBuddy(m_search);

    m_table->setObjectName(QStringLiteral("IndexTable"));
    m_table->setAccessibleName(fromUtf8(indexwindow::TableName));
    m_table->setModel(m_model);
    // Turning sorting on sorts at once by whatever the header's indicator says; the next call
    // settles it on the line column, ascending.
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
    // The values as wide as their captions; the configurations take what is left.
    for (int c = 0; c < IndexTableModel::ColumnCount; ++c)
        m_table->setColumnWidth(c, m_table->horizontalHeader()->sectionSizeHint(c));
    // These widths replace the caption widths set in the loop above, so they have to follow it.
    m_table->setColumnWidth(IndexTableModel::LineColumn, 60);
    m_table->setColumnWidth(IndexTableModel::TagColumn, 110);
    m_table->setColumnWidth(IndexTableModel::OutcomeColumn, 110);
    m_table->setColumnWidth(IndexTableModel::MessageColumn, 280);
    m_table->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_copy->setObjectName(QStringLiteral("IndexCopy"));
    m_copy->setShortcut(QKeySequence::Copy);
    // The shortcut works while the table has the focus, so Ctrl+C in the search field or in a
    // selected summary text keeps its own meaning there.
    m_copy->setShortcutContext(Qt::WidgetShortcut);
    m_copyAll->setObjectName(QStringLiteral("IndexCopyAll"));
    m_table->addAction(m_copy);
    m_table->addAction(m_copyAll);
    // Sorting without the mouse: the column of the current cell (Left and Right move it).
    const auto addSort = [this](std::string_view caption, const char* name, int key,
                                Qt::SortOrder order) {
        // The action is added to the table because a widget shortcut is heard by the widget that
        // holds the action; it also puts the entry in the table's context menu.
        auto* sort = new QAction(fromUtf8(caption), this);
        sort->setObjectName(QLatin1String(name));
        sort->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | key));
        sort->setShortcutContext(Qt::WidgetShortcut);
        m_table->addAction(sort);
        connect(sort, &QAction::triggered, this,
                ErrorNet::guarded([this, order] { sortByCurrentColumn(order); }));
    };
    addSort(indexwindow::SortAscendingCaption, "IndexSortAscending", Qt::Key_Up,
            Qt::AscendingOrder);
    addSort(indexwindow::SortDescendingCaption, "IndexSortDescending", Qt::Key_Down,
            Qt::DescendingOrder);

    m_progress->setObjectName(QStringLiteral("IndexProgress"));
    m_progress->setAccessibleName(fromUtf8(indexwindow::ProgressName));
    // Thousandths, so that the bar still moves in small steps on a long file.
    m_progress->setRange(0, 1000);
    m_cancel->setObjectName(QStringLiteral("IndexCancel"));
    m_cancel->setAccessibleName(fromUtf8(indexwindow::CancelName));
    // Enter in the table chooses a valve: the Cancel button is never the default.
    m_cancel->setAutoDefault(false);
    m_progress->hide();
    m_cancel->hide();

    QDialogButtonBox* const buttons = m_buttons;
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
    m_planButton = addButton(indexwindow::PlanCaption, "IndexPlan");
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

    // An interval of 0 runs the next slice as soon as the event loop has handled what is waiting.
    // Being single-shot, the timer stays quiet unless a slice starts it again, which is how a
    // finished or cancelled job stops.
    m_sliceTimer.setSingleShot(true);
    m_sliceTimer.setInterval(0);
    connect(&m_sliceTimer, &QTimer::timeout, this, ErrorNet::guarded([this] { readSlice(); }));
    m_exportTimer.setSingleShot(true);
    m_exportTimer.setInterval(0);
    connect(&m_exportTimer, &QTimer::timeout, this, ErrorNet::guarded([this] { exportSlice(); }));
    // One button serves both jobs. The export is asked about first because a reading paused behind
    // it may still be unfinished.
    connect(m_cancel, &QPushButton::clicked, this, ErrorNet::guarded([this] {
                if (m_export)
                    cancelExport();
                else
                    cancelReading();
            }));
    // A file dropped on this window opens here, as on the main window.
    new FileDrops(*this, [this](const QString& path) { openIndex(path); });
    // Connected after the entries were added, so filling the box does not set the filter.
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
    // "All" means the rows shown under the current filter and search, in the current order.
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
    connect(m_planButton, &QPushButton::clicked, this, ErrorNet::guarded([this] { showPlan(); }));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Comes last, as it needs the filter's entries and the plan button. It gives the window its
    // texts for having no index yet.
    updateCounts();
}

IndexWindow::~IndexWindow() = default;

QString IndexWindow::chooseIndexFile(QWidget* parent)
{
    // Qt's own dialog, whose file types come from the names alone (see NameOnlyIconProvider).
    NameOnlyIconProvider icons;
    // Declared after the icon provider, the dialog is destroyed before it and so does not keep a
    // dangling pointer to it.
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
    // The handler also hears valves picked in the plan window, as showPlan passes that window's
    // signal on through valveChosen.
    connect(this, &IndexWindow::valveChosen, this, ErrorNet::guarded(std::move(handler)));
}

bool IndexWindow::isReading() const
{
    // Stays true while an export holds the reading up; endExport relies on this to know that there
    // is a reading to resume.
    return m_reading && !m_reading->finished() && !m_cancelled;
}

void IndexWindow::openIndex(const QString& path)
{
    // The path is turned into the bytes the platform uses for file names, as the reader takes a
    // std::string.
    openReading(path, std::make_unique<IndexReading>(QFile::encodeName(path).toStdString()));
}

void IndexWindow::openReading(const QString& path, std::unique_ptr<IndexReading> reading)
{
    // The new file's first rows (its header is found with them) before anything shown changes:
    // a file that cannot be checked leaves the index shown as it is.
    IndexValves first;
    reading->readSlice(first, FirstSliceValves);
    // Whether a usable index is on show now, asked before m_reading is replaced. It decides if a
    // failed file may take the window over.
    const bool shown = m_reading && m_reading->usable();
    if (!reading->usable()) {
        const QString why = fromUtf8(reading->failure());
        // With nothing usable on show and no export running, the failed file takes the window's
        // place, so its path and the reason stay readable after the message box is closed.
        // Otherwise the failure is told in the box alone, and a reading in progress goes on.
        if (!shown && !m_export) {
            m_sliceTimer.stop();
            m_model->beginNewIndex();
            m_valves.clear();
            m_reading = std::move(reading);
            m_model->endNewIndex();
            m_path = path;
            m_file->setText(fromUtf8(indexwindow::FilePrefix) + QDir::toNativeSeparators(path));
            m_readEnd = fromUtf8(indexwindow::CannotBeChecked) + why;
            updateCounts();
        }
        m_messages.warning(fromUtf8(indexwindow::IndexCannotBeChecked) +
                           QDir::toNativeSeparators(path) +
                           fromUtf8(indexwindow::CannotBeCheckedBecause) + why);
        // Sent for a failure too, so that whoever waits for the end of the reading is not left
        // waiting.
        emit readingEnded();
        return;
    }
    cancelExport(); // it writes the valves about to go
    closePlan();    // and the plan is theirs
    // Stopped after cancelExport, not before: ending an export starts this timer again when the
    // old index was still being read.
    m_sliceTimer.stop();
    m_model->beginNewIndex();
    // The new valves are moved into the same object, so the model's reference to it stays good.
    // The move happens between beginNewIndex and endNewIndex, while the model shows no rows.
    m_valves = std::move(first);
    m_reading = std::move(reading);
    m_model->endNewIndex();
    QStringList names;
    // The names go to the model in the order of the roles, which is the order its header tooltips
    // look them up in.
    for (std::size_t role = 0; role < instrumentindex::RoleCount; ++role)
        names.append(fromUtf8(m_reading->columnName(role)));
    m_model->setColumnNames(names);
    m_path = path;
    // What the last index left behind is cleared before anything below asks isReading or builds
    // the summary: a cancelled flag still set would stop readSlice at its first line.
    m_readEnd.clear();
    m_cancelled = false;
    m_reserved = false;
    m_started.start();
    m_file->setText(fromUtf8(indexwindow::FilePrefix) + QDir::toNativeSeparators(path));
    // A short file may be read whole in the first slice; it then goes straight to its end without
    // showing the progress bar.
    if (m_reading->finished()) {
        finishReading();
        return;
    }
    m_progress->setValue(0);
    showProgress(false);
    updateCounts();
    m_sliceTimer.start();
}

void IndexWindow::readSlice()
{
    if (!m_reading || m_cancelled || m_export)
        return;
    // The count before the slice marks where the new valves begin, for valvesAdded below.
    const std::size_t first = m_valves.size();
    QElapsedTimer clock;
    clock.start();
    // The clock is looked at after each batch, so a slice reads at least one batch of up to 1024
    // valves however slow the file is, and may run somewhat past its 40 milliseconds.
    while (m_reading->readSlice(m_valves, ValvesBetweenClockReads) &&
           clock.elapsed() < SliceMilliseconds) {
    }
    // The model is told before anything else here, as until then it does not show the appended
    // valves. Filtering and sorting them takes place inside this call.
    m_model->valvesAdded(first);
    reserveForTheRest();
    // An empty size would mean dividing by zero, so the bar then stays where it is. With 25 MB of
    // 100 MB read it is set to 250 of 1000.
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

void IndexWindow::reserveForTheRest()
{
    // Once a fifth of a long file is read, the share read tells how many valves the whole
    // holds: room for them all is taken at once.
    const std::size_t size = m_reading->size();
    const std::size_t read = m_reading->bytesRead();
    // Tried once for each index. Small lists are left to grow by themselves, and so is a file
    // whose size is not known or which is already read to its end.
    if (m_reserved || size == 0 || read < size / 5 || read >= size || m_valves.size() < 10000)
        return;
    m_reserved = true;
    // With 20 MB of 100 MB read and 50,000 valves so far, the factor is 1.02 * 5 = 5.1, so room
    // for 255,000 valves is reserved and the text storage is scaled alike.
    const double whole = 1.02 * double(size) / double(read); // with a little to spare
    m_valves.reserve(static_cast<std::size_t>(whole * double(m_valves.size())),
                     static_cast<std::size_t>(whole * double(m_valves.textBytes())));
}

void IndexWindow::cancelReading()
{
    if (!isReading())
        return;
    m_sliceTimer.stop();
    // Set before finishReading, so that isReading is false by the time the summary and the plan
    // button are worked out. The valves read so far stay in the table and can be exported.
    m_cancelled = true;
    m_readEnd = fromUtf8(indexwindow::CancelledAfterLine) +
                QLocale().toString(qulonglong(m_reading->lastLine())) +
                fromUtf8(indexwindow::RestNotRead);
    finishReading();
}

void IndexWindow::done(int result)
{
    // Ending the export may start a paused reading again; the call after it then stops that
    // reading too.
    cancelExport();
    cancelReading();
    QDialog::done(result);
}

void IndexWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape during an export stops the export, not the window.
    if (m_export && event->matches(QKeySequence::Cancel)) {
        cancelExport();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Both jobs share one bar and one button, so their accessible names are changed to say which job
// they now stand for.
void IndexWindow::showProgress(bool exporting)
{
    m_progress->setAccessibleName(
        fromUtf8(exporting ? indexwindow::ExportProgressName : indexwindow::ProgressName));
    m_cancel->setAccessibleName(
        fromUtf8(exporting ? indexwindow::CancelExportName : indexwindow::CancelName));
    m_progress->show();
    m_cancel->show();
}

void IndexWindow::finishReading()
{
    if (!m_export) {
        m_progress->hide();
        m_cancel->hide();
    }
    // A text already there, from a cancelled reading, is kept. A reading error is added as an
    // explanation, and the valves read before it remain.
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
    // An index that could not be checked has no counts to give; its reason comes from m_readEnd
    // below.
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
        // Also said while an export holds the reading up, so a PDF report of a part of the index
        // says so in its summary.
        if (isReading())
            counts += fromUtf8(indexwindow::SoFar);
        parts << counts + QLatin1Char('.');
        // What the reader said, as the command line's summary says it.
        QString reader = fromUtf8(m_reading->readingNotes());
        // The fallback ends in a line number, so the text is not empty when its first letter is
        // made a capital below.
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
    // In the order of the filter's entries, as the loop below pairs them by position. The counts
    // cover the whole index read so far, whatever the tag search hides.
    const std::size_t counts[] = {m_valves.size(), m_valves.count(Verdict::Suitable),
                                  m_valves.count(Verdict::None), m_valves.count(Verdict::Error)};
    for (int i = 0; i < m_filter->count(); ++i)
        m_filter->setItemText(i, fromUtf8(ValveTable::FilterCaptions[static_cast<std::size_t>(i)]) +
                                     fromUtf8(indexwindow::CountOpen) +
                                     QLocale().toString(qulonglong(counts[i])) +
                                     fromUtf8(indexwindow::CountClose));
    const QString summary = summaryText();
    m_summary->setText(summary);
    // The accessible name follows the text, so that the announcement in finishReading, which
    // reports a changed name, has the new counts to read out.
    m_summary->setAccessibleName(summary);
    // A plan of part of an index would be wrong: it waits for the whole.
    m_planButton->setEnabled(m_reading && m_reading->usable() && !isReading() &&
                             m_valves.size() > 0);
}

void IndexWindow::showPlan()
{
    // The button's state, set by updateCounts, is the one place that decides whether a plan may be
    // shown; a call that did not come through the button is held to it as well.
    if (!m_planButton->isEnabled())
        return;
    // One plan at a time: an earlier one is deleted before the new one is made.
    closePlan();
    m_plan = new PlanWindow(m_valves, m_reading->gasGroupsChecked(), m_path, m_messages, this);
    m_plan->setAttribute(Qt::WA_DeleteOnClose);
    // One signal leads to the other, so a valve picked in the plan reaches the same handler as one
    // picked in the table.
    connect(m_plan, &PlanWindow::valveChosen, this, &IndexWindow::valveChosen);
    m_plan->show();
    m_plan->raise();
    m_plan->activateWindow();
}

void IndexWindow::closePlan()
{
    if (m_plan)
        delete m_plan.data(); // its valves are about to change
}

void IndexWindow::chooseValve(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // The row is a place in the sorted and filtered view; the values are looked up by the valve's
    // own number.
    const std::size_t valve = m_model->valveAt(index.row());
    std::array<QString, 6> values;
    bool any = false;
    for (std::size_t v = 0; v < values.size(); ++v) {
        const std::string_view text = m_valves.value(valve, v);
        values[v] = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        any = any || !text.empty();
    }
    // Both conditions count: a bad row with at least one value is still passed on, and so is an
    // empty row that was judged some other way.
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
    // The selection may list rows in the order they were picked; sorting makes the copy follow the
    // table from top to bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void IndexWindow::copyRows(const QList<int>& rows) const
{
    // With nothing selected, the clipboard keeps what it held.
    if (rows.isEmpty())
        return;
    QApplication::clipboard()->setText(m_model->tabSeparated(rows));
}

void IndexWindow::chooseAndExport(ExportKind kind)
{
    // Indexed by the kind's number, so the order has to stay that of IndexExport::Kind: Csv, Xlsx,
    // Pdf.
    static constexpr indexwindow::ExportKindTexts Kinds[] = {
        indexwindow::CsvExport, indexwindow::XlsxExport, indexwindow::PdfExport};
    const indexwindow::ExportKindTexts& chosen = Kinds[static_cast<int>(kind)];
    NameOnlyIconProvider icons; // outlives the dialog that uses it
    QFileDialog dialog(this, fromUtf8(chosen.title), QDir::homePath(), fromUtf8(chosen.filter));
    dialog.setObjectName(QStringLiteral("IndexSaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The suggested name is the index's own with its last suffix taken off: "plant.v2.xlsx" gives
    // "plant.v2", to which the kind's suffix is added.
    const QString base = m_path.isEmpty() ? fromUtf8(indexwindow::ExportBaseWithoutFile)
                                          : QFileInfo(m_path).completeBaseName();
    dialog.selectFile(base + fromUtf8(chosen.suffix));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        startExport(kind, dialog.selectedFiles().constFirst());
}

void IndexWindow::startExport(ExportKind kind, const QString& path)
{
    if (m_export)
        return;
    // The shown order is copied as valve numbers, so the file holds what the table showed when the
    // export began.
    std::vector<std::size_t> rows(static_cast<std::size_t>(m_model->rowCount()));
    for (std::size_t r = 0; r < rows.size(); ++r)
        rows[r] = m_model->valveAt(static_cast<int>(r));
    // Emptied for each kind and filled for the PDF alone. It is a member because the export uses
    // it after this method has returned.
    m_report = {};
    if (kind == ExportKind::Pdf) {
        m_report.file = QDir::toNativeSeparators(m_path);
        m_report.summary = summaryText();
        m_report.madeAt = QDateTime::currentDateTime();
        const QStringList headers = IndexTableModel::headers();
        for (int c : ReportColumns)
            m_report.headers.append(headers.at(c));
        m_report.rowCount = static_cast<int>(rows.size());
        // The function takes its own copy of the rows, since the originals are moved into the
        // export below. It is called during later slices, so it may not refer to anything local to
        // this method.
        m_report.row = [this, rows](int r) {
            QStringList cells;
            for (int c : ReportColumns)
                cells.append(m_model->cellText(rows[static_cast<std::size_t>(r)], c));
            return cells;
        };
    }
    m_export = IndexExport::start(kind, path, m_valves, std::move(rows), m_report);
    m_exportPath = path;
    // New valves would change the list the export is walking through.
    m_sliceTimer.stop(); // the reading waits for the export
    // Input goes to the export's own controls until it ends.
    for (QWidget* waiting : {static_cast<QWidget*>(m_filter), static_cast<QWidget*>(m_search),
                             static_cast<QWidget*>(m_table), static_cast<QWidget*>(m_buttons)})
        waiting->setEnabled(false);
    m_progress->setValue(0);
    showProgress(true);
    // The widget that had the focus may just have been disabled; on the Cancel button the keyboard
    // can stop the export at once.
    m_cancel->setFocus(Qt::OtherFocusReason);
    m_exportTimer.start(0);
}

void IndexWindow::exportSlice()
{
    if (!m_export)
        return;
    if (m_export->step(ExportSliceMilliseconds)) {
        // progress runs from 0 to 1, so 0.375 sets the bar to 375 of its 1000.
        m_progress->setValue(static_cast<int>(1000 * m_export->progress()));
        // Every row written, the file is completed away from the window: look in now and then.
        m_exportTimer.start(m_export->rowsWritten() ? FinishingPollMilliseconds : 0);
        return;
    }
    // The result and the error text are copied first, because endExport destroys the export that
    // holds them.
    const bool written = m_export->succeeded();
    const QString error = m_export->error();
    // Comes before the message box, so the window's controls work again and a paused reading is
    // set to resume by the time the box is shown.
    endExport();
    if (!written)
        m_messages.error(fromUtf8(indexwindow::ExportFailed) +
                         QDir::toNativeSeparators(m_exportPath) +
                         fromUtf8(indexwindow::ExportFailedBecause) + error);
    // Sent last, when the window is back in its ordinary state, so that a listener may start
    // another export.
    emit exportEnded(written);
}

void IndexWindow::cancelExport()
{
    if (!m_export)
        return;
    endExport(); // the unfinished file goes with the export
    emit exportEnded(false);
}

void IndexWindow::endExport()
{
    m_exportTimer.stop();
    // The export goes before the report is emptied, because it may still refer to the report while
    // it exists.
    m_export.reset();
    m_report = {};
    for (QWidget* waiting : {static_cast<QWidget*>(m_filter), static_cast<QWidget*>(m_search),
                             static_cast<QWidget*>(m_table), static_cast<QWidget*>(m_buttons)})
        waiting->setEnabled(true);
    m_table->setFocus(Qt::OtherFocusReason);
    // A reading that the export held up goes on from where it stopped. The bar shows 0 until the
    // next slice sets its true share.
    if (isReading()) {
        m_progress->setValue(0);
        showProgress(false);
        m_sliceTimer.start();
    } else {
        m_progress->hide();
        m_cancel->hide();
    }
}

bool IndexWindow::exportTo(ExportKind kind, const QString& path)
{
    bool written = false;
    QEventLoop loop;
    // Waits on exportEnded, which a completed, a failed and a cancelled export all send, so each
    // of these ends the loop. The connection is made before the export starts.
    const auto ended = connect(this, &IndexWindow::exportEnded, &loop, [&](bool done) {
        written = done;
        loop.quit();
    });
    startExport(kind, path);
    // The slices run from a timer, so the export needs an event loop to move forward; the window
    // goes on answering while this call waits.
    if (m_export)
        loop.exec();
    // The connected function refers to local variables, so it is taken off before they go.
    disconnect(ended);
    return written;
}

void IndexWindow::sortByCurrentColumn(Qt::SortOrder order)
{
    const QModelIndex current = m_table->currentIndex();
    // Goes through the view rather than the model, so the header's arrow moves with the order.
    // With no current cell, the line column is sorted.
    m_table->sortByColumn(current.isValid() ? current.column() : IndexTableModel::LineColumn,
                          order);
}
