/*
 * Shows a cabinet plan, made once in the constructor, and runs at most one export of it from the
 * event loop. startExport() fills the report, creates the export and starts a timer; each timeout
 * lets exportSlice() write for about 30 ms and move the bar, until step() returns false and
 * endExport() tells the result. cancelExport() is the other way out. Both ways stop the timer,
 * give up m_export and emit exportFinished(). m_export is non-null just while an export runs, and
 * the other methods decide by it.
 */
#include "PlanWindow.h"

#include "ErrorNet.h"
#include "IndexWindowTexts.h"
#include "Messages.h"
#include "NameOnlyIconProvider.h"
#include "PlanExport.h"
#include "PlanTableModel.h"
#include "PlanTexts.h"

#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QStringList texts(const std::vector<std::string>& cells)
{
    QStringList list;
    for (const std::string& cell : cells)
        list.append(QString::fromStdString(cell));
    return list;
}

constexpr int ExportSliceMilliseconds = 30; // the window answers between slices

} // namespace

// Members are initialised in the order the class declares them, and m_model is built from *m_plan,
// so m_plan has to stay declared before it.
PlanWindow::PlanWindow(const indexview::IndexValves& valves, bool gasGroupsChecked, QString file,
                       Messages& messages, QWidget* parent)
    : QDialog(parent)
    , m_valves(valves)
    , m_plan(std::make_unique<indexview::ValvePlan>(valves, gasGroupsChecked))
    , m_file(std::move(file))
    , m_messages(messages)
    , m_model(new PlanTableModel(*m_plan, this))
    , m_summary(new QLabel(this))
    , m_bill(new QTableWidget(this))
    , m_table(new QTableView(this))
    , m_progress(new QProgressBar(this))
    , m_cancel(new QPushButton(fromUtf8(indexwindow::CancelCaption), this))
{
    setObjectName(QStringLiteral("PlanWindow"));
    setWindowTitle(fromUtf8(indexwindow::PlanWindowTitle));
    setSizeGripEnabled(true);
    resize(900, 620);

    m_summary->setObjectName(QStringLiteral("PlanSummary"));
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_summary->setText(summaryText());

    auto* billLabel = new QLabel(fromUtf8(indexwindow::BillLabel), this);
    m_bill->setObjectName(QStringLiteral("PlanBill"));
    m_bill->setAccessibleName(fromUtf8(indexwindow::BillTableName));
    billLabel->setBuddy(m_bill);
    const auto billHeader = indexview::ValvePlan::billHeader();
    m_bill->setColumnCount(static_cast<int>(billHeader.size()));
    QStringList billNames;
    for (const std::string_view name : billHeader)
        billNames.append(fromUtf8(name));
    m_bill->setHorizontalHeaderLabels(billNames);
    m_bill->setRowCount(static_cast<int>(m_plan->billRowCount()));
    for (int r = 0; r < m_bill->rowCount(); ++r) {
        const QStringList cells = texts(m_plan->billRow(static_cast<std::size_t>(r)));
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (c == 1)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The bill's last row is its total: with 4 rows, r = 3 is the one set in bold.
            if (r + 1 == m_bill->rowCount()) { // the total
                QFont bold = item->font();
                bold.setBold(true);
                item->setFont(bold);
            }
            m_bill->setItem(r, c, item);
        }
    }
    m_bill->verticalHeader()->hide();
    m_bill->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_bill->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab leaves the table for the next control instead of walking through its cells; the valve
    // table below does the same.
    m_bill->setTabKeyNavigation(false);
    m_bill->horizontalHeader()->setStretchLastSection(true);
    m_bill->resizeColumnsToContents();
    m_bill->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bill has no vertical scroll bar, so it is made exactly as high as its content. With a 25
    // pixel header, 4 rows of 30 and a frame of 1, that is 25 + 120 + 2 = 147.
    m_bill->setFixedHeight(m_bill->horizontalHeader()->sizeHint().height() +
                           m_bill->rowCount() * m_bill->verticalHeader()->defaultSectionSize() +
                           2 * m_bill->frameWidth());

    auto* valvesLabel = new QLabel(fromUtf8(indexwindow::PlanValvesLabel), this);
    m_table->setObjectName(QStringLiteral("PlanTable"));
    m_table->setAccessibleName(fromUtf8(indexwindow::PlanValvesTableName));
    valvesLabel->setBuddy(m_table);
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTabKeyNavigation(false);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // Fixed row heights spare the view from measuring rows, which matters as each cell's text is
    // fetched from the plan.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // One width for each column of the model, in its order; the loop reads as many entries as
    // columnCount() says, so a new column needs a width here.
    const int widths[] = {60, 140, 110, 260, 100, 70, 70};
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_table->setColumnWidth(c, widths[c]);

    m_progress->setObjectName(QStringLiteral("PlanExportProgress"));
    m_progress->setAccessibleName(fromUtf8(indexwindow::PlanExportProgressName));
    // The bar counts in thousandths: a progress() of 0.25 shows as 250.
    m_progress->setRange(0, 1000);
    m_cancel->setObjectName(QStringLiteral("PlanExportCancel"));
    m_cancel->setAccessibleName(fromUtf8(indexwindow::CancelPlanExportName));
    // Buttons in a dialog are auto-default unless told otherwise, and Enter would press one of
    // them; here Enter belongs to the valve table.
    m_cancel->setAutoDefault(false);

    auto* buttons = new QDialogButtonBox(this);
    // The outer lambda is used only within the constructor and may capture by reference, but the
    // click handler outlives it and so takes its own copy of `kind`.
    const auto addExport = [&](std::string_view caption, const char* name, ExportKind kind) {
        QPushButton* button = buttons->addButton(fromUtf8(caption), QDialogButtonBox::ActionRole);
        button->setObjectName(QLatin1String(name));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this,
                ErrorNet::guarded([this, kind] { chooseAndExport(kind); }));
        m_exportButtons.append(button);
    };
    addExport(indexwindow::ExportCsvCaption, "PlanExportCsv", ExportKind::Csv);
    addExport(indexwindow::ExportXlsxCaption, "PlanExportXlsx", ExportKind::Xlsx);
    addExport(indexwindow::PdfCaption, "PlanPdf", ExportKind::Pdf);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("PlanClose"));
    close->setAutoDefault(false);

    auto* progress = new QHBoxLayout;
    progress->addWidget(m_progress, 1);
    progress->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(billLabel);
    layout->addWidget(m_bill);
    layout->addWidget(valvesLabel);
    layout->addWidget(m_table, 1);
    layout->addLayout(progress);
    layout->addWidget(buttons);
    // Comes after the export buttons are in m_exportButtons, so that this first call reaches them;
    // it also hides the bar and Cancel.
    setExporting(false);

    connect(m_table, &QTableView::activated, this,
            ErrorNet::guarded([this](const QModelIndex& index) { chooseValve(index.row()); }));
    connect(m_cancel, &QPushButton::clicked, this, ErrorNet::guarded([this] { cancelExport(); }));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // An interval of 0 fires whenever the event loop has dealt with its waiting events, so clicks
    // and repaints get their turn between two slices.
    m_exportTimer.setInterval(0);
    connect(&m_exportTimer, &QTimer::timeout, this, ErrorNet::guarded([this] { exportSlice(); }));
    m_table->setFocus(Qt::OtherFocusReason); // the valves, where Enter takes one further
}

// Defined here, where PlanExport is a complete type, as the unique_ptr needs. An export still
// running is destroyed before the report and the plan it refers to, because m_export is declared
// after them.
PlanWindow::~PlanWindow() = default;

QString PlanWindow::summaryText() const
{
    const instrumentindex::Plan& plan = m_plan->plan();
    const QLocale locale;
    // planSummary() gets the number format as a function, so counts appear as the user's locale
    // groups them: 1234 reads 1,234 in US English.
    return QString::fromStdString(indexwindow::planSummary(
        plan.modules, plan.models, plan.plannedValves, m_plan->valveCount(), plan.spareChannels,
        m_plan->gasGroupsChecked(), [&](std::uint64_t n) {
            return locale.toString(static_cast<qulonglong>(n)).toStdString();
        }));
}

void PlanWindow::chooseValve(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_valves.size())
        return;
    const auto valve = static_cast<std::size_t>(row); // the plan lists the valves in index order
    std::array<QString, 6> values;
    bool any = false;
    for (std::size_t v = 0; v < values.size(); ++v) {
        const std::string_view text = m_valves.value(valve, v);
        values[v] = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        any = any || !text.empty();
    }
    // Only an unreadable row with six empty values is refused. A readable row whose values are all
    // empty is still handed on, and so is an unreadable one that holds at least one value.
    if (!any && m_valves.outcome(valve) == instrumentindex::Outcome::BadRow) {
        QApplication::beep(); // a row that could not be read holds no values to enter
        return;
    }
    emit valveChosen(values);
}

void PlanWindow::chooseAndExport(ExportKind kind)
{
    // Indexed by ExportKind, so the order must stay Csv, Xlsx, Pdf: ExportKind::Pdf is 2 and picks
    // PlanPdfExport.
    static constexpr indexwindow::PlanExportTexts Kinds[] = {
        indexwindow::PlanCsvExport, indexwindow::PlanXlsxExport, indexwindow::PlanPdfExport};
    const indexwindow::PlanExportTexts& chosen = Kinds[static_cast<int>(kind)];
    NameOnlyIconProvider icons; // outlives the dialog that uses it
    QFileDialog dialog(this, fromUtf8(chosen.title), QDir::homePath(), fromUtf8(chosen.filter));
    dialog.setObjectName(QStringLiteral("PlanSaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // completeBaseName() drops only the last suffix: an index named "valves.2.csv" gives
    // "valves.2", to which the export's suffix is added.
    const QString base = m_file.isEmpty() ? fromUtf8(indexwindow::ExportBaseWithoutFile)
                                          : QFileInfo(m_file).completeBaseName();
    dialog.selectFile(base + fromUtf8(chosen.suffix));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        startExport(kind, dialog.selectedFiles().constFirst());
}

void PlanWindow::startExport(ExportKind kind, const QString& path)
{
    // A second export is ignored while one runs; it would overwrite the report and path the first
    // still uses.
    if (m_export)
        return;
    // The report is a member because the export keeps a reference to it long after this method has
    // returned. It is emptied first, so nothing of an earlier export stays in it.
    IndexReportPdf::Report& report = m_report;
    report = {};
    report.file = QDir::toNativeSeparators(m_file);
    QString summary = summaryText();
    // Adds each bill row to the summary as a line of its own, its cells joined by dashes.
    for (std::size_t r = 0; r < m_plan->billRowCount(); ++r)
        summary += QLatin1Char('\n') + texts(m_plan->billRow(r)).join(QStringLiteral(" \u2014 "));
    report.summary = summary;
    report.madeAt = QDateTime::currentDateTime();
    report.headers = PlanTableModel::headers();
    report.rowCount = m_model->rowCount();
    // Rows are fetched from the model one by one when asked for, so a long plan is not copied into
    // the report.
    report.row = [this](int r) { return m_model->rowTexts(r); };
    m_exportPath = path;
    // The cast holds only while PlanWindow::ExportKind and PlanExport::Kind list the same formats
    // in the same order.
    m_export = PlanExport::start(static_cast<PlanExport::Kind>(kind), path, *m_plan, report);
    setExporting(true);
    m_exportTimer.start();
}

void PlanWindow::exportSlice()
{
    if (!m_export)
        return;
    // True means there is more to write, and the timer calls again; false means done, whether
    // written or failed, which endExport() tells apart.
    if (m_export->step(ExportSliceMilliseconds)) {
        m_progress->setValue(static_cast<int>(m_export->progress() * 1000));
        return;
    }
    endExport();
}

void PlanWindow::endExport()
{
    // The timer stops before anything else, so that it cannot fire again while the error box is
    // open.
    m_exportTimer.stop();
    // Moving the export out makes isExporting() false before the box and the signal, so a slot of
    // exportFinished() may start the next export. The local keeps the result and the error text
    // until the end.
    const std::unique_ptr<PlanExport> finished = std::move(m_export);
    setExporting(false);
    const bool written = finished->succeeded();
    if (!written)
        m_messages.error(fromUtf8(indexwindow::PlanExportFailed) +
                         QDir::toNativeSeparators(m_exportPath) +
                         fromUtf8(indexwindow::ExportFailedBecause) + finished->error());
    emit exportFinished(written);
}

void PlanWindow::cancelExport()
{
    // Without an export nothing happens and no signal is sent, which lets done() call this every
    // time.
    if (!m_export)
        return;
    m_exportTimer.stop();
    m_export.reset(); // an unfinished export leaves no file
    setExporting(false);
    emit exportFinished(false);
}

void PlanWindow::done(int result)
{
    // Close, Escape and the title bar's button all arrive here through reject(), so the export
    // ends, and exportFinished(false) is emitted, before the dialog closes.
    cancelExport();
    QDialog::done(result);
}

void PlanWindow::setExporting(bool exporting)
{
    m_progress->setVisible(exporting);
    m_cancel->setVisible(exporting);
    m_progress->setValue(0);
    for (QPushButton* button : m_exportButtons)
        button->setEnabled(!exporting);
    m_table->setEnabled(!exporting);
    // The table and the export buttons have just been disabled and cannot keep the keyboard focus,
    // so it goes to Cancel.
    if (exporting)
        m_cancel->setFocus();
}
