#pragma once

#include "IndexReportPdf.h"
#include "ValvePlan.h"

#include <QDialog>
#include <QTimer>

#include <array>
#include <memory>

class Messages;
class PlanExport;
class PlanTableModel;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QTableWidget;

// The cabinet plan of an index: the bill of materials above (each model's modules and the
// configurations they are set up in, and the total), every valve below with its configuration,
// modules and channels, or why it is not planned. It exports as the command line writes the
// plan (CSV byte for byte, the workbook of two sheets) or as a PDF report, a slice at a time;
// a double click (or Enter) on a valve hands its six values to the Digital Output page.
class PlanWindow : public QDialog {
    Q_OBJECT

public:
    enum class ExportKind { Csv, Xlsx, Pdf };

    // The plan of `valves`, which stay as they are while the window is open; `file` is the
    // index as the user knows it (for the exports' names and the report).
    PlanWindow(const indexview::IndexValves& valves, bool gasGroupsChecked, QString file,
               Messages& messages, QWidget* parent = nullptr);
    ~PlanWindow() override;

    [[nodiscard]] const indexview::ValvePlan& plan() const { return *m_plan; }
    [[nodiscard]] QString summaryText() const;

    // Starts writing the plan to `path`; done when exportFinished() is emitted. A failure is
    // said in a box; a cancelled export leaves no file.
    void startExport(ExportKind kind, const QString& path);
    void cancelExport();
    [[nodiscard]] bool isExporting() const { return m_export != nullptr; }
    void done(int result) override; // closing the window cancels an export

signals:
    // The user picked a valve: its six values in the rule's order, as the index holds them.
    void valveChosen(const std::array<QString, 6>& values);
    void exportFinished(bool written);

private:
    void chooseValve(int row);
    void chooseAndExport(ExportKind kind);
    void exportSlice();
    void endExport();
    void setExporting(bool exporting);

    const indexview::IndexValves& m_valves;
    std::unique_ptr<indexview::ValvePlan> m_plan;
    QString m_file;
    Messages& m_messages;
    PlanTableModel* m_model;
    QLabel* m_summary;
    QTableWidget* m_bill;
    QTableView* m_table;
    QProgressBar* m_progress;
    QPushButton* m_cancel;
    QList<QPushButton*> m_exportButtons;
    IndexReportPdf::Report m_report; // what a PDF export holds, while it is written
    std::unique_ptr<PlanExport> m_export;
    QString m_exportPath;
    QTimer m_exportTimer;
};
