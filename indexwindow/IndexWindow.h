#pragma once

#include "IndexExport.h"
#include "IndexPlugin.h"
#include "IndexValves.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <array>
#include <memory>

namespace indexview {
class IndexReading;
}

namespace indexview {

}
class IndexTableModel;
class Messages;
class QAction;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class PlanWindow;

// The "Instrument Index" window: every valve of an index file checked by the rule, in a table
// that filters by verdict, searches tags and sorts by any column. A long file is read and
// judged a slice at a time, so that the window answers and the first rows show at once.
// Double-click (or Enter on) a valve hands its six values to the Digital Output page; the
// valves shown export as CSV, a workbook or a PDF report, a slice at a time as well, and copy
// as tab-separated text.
class IndexWindow : public QDialog, public IndexView {
    Q_OBJECT

public:
    using ExportKind = IndexExport::Kind;

    IndexWindow(Messages& messages, QWidget* parent = nullptr);
    ~IndexWindow() override;

    QWidget* widget() override { return this; }
    // Reads and checks the index at `path`, in place of the one shown.
    void openIndex(const QString& path) override;
    void setValveChosenHandler(std::function<void(const std::array<QString, 6>&)> handler) override;
    // The same, for a reading already begun; `name` is the file as the user knows it. A file
    // that cannot be checked is said in a box and leaves the index shown as it is.
    void openReading(const QString& name, std::unique_ptr<indexview::IndexReading> reading);
    // Stops reading; the valves read so far stay.
    void cancelReading();
    // Closing the window (its button, Escape, the title bar) stops a reading too: nobody
    // sees the rest arrive, and it would go on taking the processor.
    void done(int result) override;
    [[nodiscard]] bool isReading() const;

    // Starts writing the valves shown to `path`, a slice at a time, whole or not at all; a
    // failure is said in a box. Meanwhile the window's other controls wait: only the export's
    // progress and Cancel take input.
    void startExport(ExportKind kind, const QString& path);
    // Stops an export: it leaves no file.
    void cancelExport();
    [[nodiscard]] bool isExporting() const { return m_export != nullptr; }
    // Starts an export and waits for its end; true when the file was written.
    bool exportTo(ExportKind kind, const QString& path);

    // Asks the user for an index to check (a file chooser for the kinds it reads); empty when
    // the user cancels.
    [[nodiscard]] static QString chooseIndexFile(QWidget* parent);

    [[nodiscard]] const indexview::IndexValves& valves() const { return m_valves; }
    [[nodiscard]] IndexTableModel* model() const { return m_model; }

signals:
    // The user picked a valve: its six values in the rule's order, as the index holds them.
    void valveChosen(const std::array<QString, 6>& values);
    // Reading the index ended (the whole file, a read error, or cancelled).
    void readingEnded();
    // An export ended: written, failed or cancelled.
    void exportEnded(bool written);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void readSlice();
    void reserveForTheRest();
    void exportSlice();
    void endExport();
    void showProgress(bool exporting);
    void sortByCurrentColumn(Qt::SortOrder order);
    void finishReading();
    void updateCounts();
    void showPlan();  // the cabinet plan of the valves read, in a window of its own
    void closePlan(); // before the valves it plans go
    void chooseValve(const QModelIndex& index);
    void chooseAndExport(ExportKind kind);
    [[nodiscard]] QString summaryText() const;
    [[nodiscard]] QList<int> selectedRows() const;
    void copyRows(const QList<int>& rows) const;

    Messages& m_messages;
    indexview::IndexValves m_valves;
    IndexTableModel* m_model;
    std::unique_ptr<indexview::IndexReading> m_reading;
    QString m_path;
    QString m_readEnd; // how reading ended, when it did not reach the end of the file
    QTimer m_sliceTimer;
    std::unique_ptr<IndexExport> m_export;
    IndexReportPdf::Report m_report; // what a PDF export holds
    QString m_exportPath;
    QTimer m_exportTimer;
    QElapsedTimer m_started;
    bool m_cancelled = false;
    bool m_reserved = false; // room for the whole file's valves was taken

    QLabel* m_file;
    QLabel* m_summary;
    QComboBox* m_filter;
    QLineEdit* m_search;
    QTableView* m_table;
    QProgressBar* m_progress;
    QPushButton* m_cancel;
    QDialogButtonBox* m_buttons;
    QPushButton* m_planButton = nullptr;
    QPointer<PlanWindow> m_plan;
    QAction* m_copy;
    QAction* m_copyAll;
};
