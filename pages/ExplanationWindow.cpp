/*
 * Lays one search record out as a headline, a line of typed values and a table with a row per
 * driver configuration. The constructor fixes the size of the table and fills it from a default
 * record; each later setRecord() replaces the texts and cells and keeps its own copy in m_record.
 * Saving reads that same copy, so the PDF holds the record on display. The save button runs
 * chooseAndSave(), which asks for a name and hands it to saveAsPdf().
 */
#include "ExplanationWindow.h"

#include "ErrorNet.h"
#include "Messages.h"
#include "NameOnlyIconProvider.h"
#include "PageParts.h"
#include "PaperSize.h"
#include "SearchRecordPdf.h"
#include "TableCopy.h"
#include "WindowTexts.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Wide enough for the longest reason and the figures beside it at the default font.
constexpr QSize InitialSize(860, 460);
constexpr int WhyColumn = 2; // takes what width is left

} // namespace

// The row and column counts are set once, here; setRecord() only puts items into cells that
// already exist. Members are initialised in the order the class declares them, so m_table must
// stay declared before m_copy, which is built from it.
ExplanationWindow::ExplanationWindow(Messages& messages, QWidget* parent)
    : QDialog(parent)
    , m_messages(messages)
    , m_headline(new QLabel(this))
    , m_values(new QLabel(this))
    , m_table(new QTableWidget(static_cast<int>(selection::DriverTableRowCount),
                               static_cast<int>(SearchRecord::headers().size()), this))
    , m_copy(new TableCopy(m_table))
{
    setObjectName(QStringLiteral("ExplanationWindow"));
    setWindowTitle(QStringLiteral("Why These Configurations"));
    setModal(false);
    resize(InitialSize);

    // No accessible names on the two lines: a screen reader reads their texts themselves.
    m_headline->setObjectName(QStringLiteral("ExplanationHeadline"));
    m_headline->setWordWrap(true);
    m_headline->setTextFormat(Qt::PlainText);
    m_headline->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_values->setObjectName(QStringLiteral("ExplanationValues"));
    m_values->setWordWrap(true);
    // This line repeats what the user typed. QLabel's default format would guess, and show text
    // that looks like markup as rich text.
    m_values->setTextFormat(Qt::PlainText);
    m_values->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_table->setObjectName(QStringLiteral("ExplanationTable"));
    m_table->setAccessibleName(QStringLiteral("Each configuration's verdict"));
    m_table->setHorizontalHeaderLabels(SearchRecord::headers());
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setTabKeyNavigation(false); // Tab leaves the table for the buttons
    m_table->verticalHeader()->hide();
    // One line a row, so that all the configurations fit in the window at once.
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The call without a column sets every section, so it has to come before the one that makes
    // WhyColumn stretch, or it would undo it.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(WhyColumn, QHeaderView::Stretch);
    // Rows are one line high, so a wrapped reason would lose its second line; unwrapped, it is cut
    // short with an ellipsis.
    m_table->setWordWrap(false);

    auto* buttons = new QDialogButtonBox(this);
    auto* copyAll =
        buttons->addButton(PageParts::text(shell::CopyAllCaption), QDialogButtonBox::ActionRole);
    copyAll->setObjectName(QStringLiteral("ExplanationCopyAll"));
    auto* save =
        buttons->addButton(QStringLiteral("Save as PDF\u2026"), QDialogButtonBox::ActionRole);
    save->setObjectName(QStringLiteral("ExplanationSavePdf"));
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("ExplanationClose"));
    connect(copyAll, &QPushButton::clicked, m_copy->copyAllAction(), &QAction::trigger);
    connect(save, &QPushButton::clicked, this, ErrorNet::guarded([this] { chooseAndSave(); }));
    // The Close button has the reject role and so arrives as rejected(). reject() hides the window
    // and does not delete it unless Qt::WA_DeleteOnClose is set.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_headline);
    layout->addWidget(m_values);
    layout->addWidget(m_table, 1);
    layout->addWidget(buttons);

    // Gives the table its items before any search has been handed over.
    setRecord(m_record);
}

void ExplanationWindow::setRecord(const SearchRecord& record)
{
    // The constructor passes m_record itself, so this assignment must tolerate self-assignment.
    m_record = record;
    m_headline->setText(record.headline());
    QStringList values;
    if (record.request != selection::Request::None)
        for (std::size_t v = 0; v < record.typed.size(); ++v)
            values << record.typedValue(v, QStringLiteral(" "));
    m_values->setText(values.isEmpty() ? QString()
                                       : QStringLiteral("Values as typed: ") +
                                             values.join(QStringLiteral(", ")));
    // With Request::None the list is empty, and hiding the label lets the layout give its space to
    // the table.
    m_values->setVisible(!values.isEmpty());

    for (int r = 0; r < m_table->rowCount(); ++r) {
        const QStringList cells = record.cells(static_cast<std::size_t>(r));
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The columns after WhyColumn (2) hold figures, which line up on the right; columns 0
            // to 2 keep the default alignment.
            if (c >= 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table owns the item and deletes the one it replaces, so a pointer to a cell's
            // item does not survive the next setRecord().
            m_table->setItem(r, c, item);
        }
    }
}

void ExplanationWindow::chooseAndSave()
{
    // Qt's own dialog, whose file types come from the names alone: the desktop's dialog, or
    // Qt's with its usual icons, may read files to guess their types.
    NameOnlyIconProvider icons; // outlives the dialog that uses it
    QFileDialog dialog(this, QStringLiteral("Save as PDF"), QDir::homePath(),
                       QStringLiteral("PDF documents (*.pdf)"));
    dialog.setObjectName(QStringLiteral("ExplanationSaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
    // In this mode the dialog itself asks before an existing file is accepted, so saveAsPdf()
    // replaces the file without asking.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(QStringLiteral("solenoid-driver-selection.pdf"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        saveAsPdf(dialog.selectedFiles().constFirst());
}

// QSaveFile writes to a temporary file and moves it to the path only on commit(). Leaving without
// a successful commit() discards it, and an existing file at the path stays as it was.
bool ExplanationWindow::saveAsPdf(const QString& path)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        const QLocale locale;
        SearchRecordPdf::write(file, m_record,
                               QPageSize(PaperSize::forTerritory(locale.territory())), locale);
        // commit() also fails when an earlier write to the file failed, so it is the one check
        // needed for the device. A failed open() and a failed commit() both fall through to the
        // error box.
        if (file.commit())
            return true;
    }
    m_messages.error(QStringLiteral("The record could not be saved as ") +
                     QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString());
    return false;
}
