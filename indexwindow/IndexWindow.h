#pragma once

#include "IndexPlugin.h"
#include "IndexValves.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <array>
#include <memory>

namespace indexview {
class IndexReading;
}
class IndexTableModel;
class Messages;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;

// The "Instrument Index" window: every valve of an index file checked by the rule, in a table
// that filters by verdict, searches tags and sorts by any column. A long file is read and
// judged a slice at a time, so that the window answers and the first rows show at once.
// Double-click (or Enter on) a valve hands its six values to the Digital Output page; the
// valves shown export as CSV or a PDF report and copy as tab-separated text.
class IndexWindow : public QDialog, public IndexView {
    Q_OBJECT

public:
    enum class ExportKind { Csv, Xlsx, Pdf };

    IndexWindow(Messages& messages, QWidget* parent = nullptr);
    ~IndexWindow() override;

    QWidget* widget() override { return this; }
    // Reads and checks the index at `path`, in place of the one shown.
    void openIndex(const QString& path) override;
    void setValveChosenHandler(std::function<void(const std::array<QString, 6>&)> handler) override;
    // The same, for a reading already begun; `name` is the file as the user knows it.
    void openReading(const QString& name, std::unique_ptr<indexview::IndexReading> reading);
    // Stops reading; the valves read so far stay.
    void cancelReading();
    // Closing the window (its button, Escape, the title bar) stops a reading too: nobody
    // sees the rest arrive, and it would go on taking the processor.
    void done(int result) override;
    [[nodiscard]] bool isReading() const;

    // Writes the valves shown to `path`, whole or not at all; a failure is said in a box.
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

private:
    void readSlice();
    void finishReading();
    void updateCounts();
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
    QElapsedTimer m_started;
    bool m_cancelled = false;

    QLabel* m_file;
    QLabel* m_summary;
    QComboBox* m_filter;
    QLineEdit* m_search;
    QTableView* m_table;
    QProgressBar* m_progress;
    QPushButton* m_cancel;
    QAction* m_copy;
    QAction* m_copyAll;
};
