#pragma once

#include "SearchRecord.h"

#include <QDialog>

class Messages;
class QLabel;
class QTableWidget;
class TableCopy;

// Why each configuration suits the valve or not, for the Digital Output page's last search:
// a window of its own, not modal, that follows the searches while it is open. Its table
// copies as tab-separated text, and "Save as PDF…" files the search as one page.
class ExplanationWindow : public QDialog {
    Q_OBJECT

public:
    ExplanationWindow(Messages& messages, QWidget* parent = nullptr);

    // Shows this record: the headline, the values as typed and a row per configuration.
    void setRecord(const SearchRecord& record);
    [[nodiscard]] const SearchRecord& record() const { return m_record; }

    // Writes the record as a PDF page to `path`, whole or not at all; a failure is said in
    // the error box. True when the file was written.
    bool saveAsPdf(const QString& path);

private:
    void chooseAndSave();

    Messages& m_messages;
    SearchRecord m_record;
    QLabel* m_headline;
    QLabel* m_values;
    QTableWidget* m_table;
    TableCopy* m_copy;
};
