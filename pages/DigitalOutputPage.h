#pragma once

#include "LazyPage.h"
#include "SearchRecord.h"

#include <QPointer>

#include <array>

class ExplanationWindow;
class LinkLabel;
class Messages;
class QLineEdit;
class QPushButton;
class SelectGrid;
class TableCopy;

namespace selection {
class MatchList;
}

// The "Digital Output" page: the engineer types a solenoid valve's six values, lists every
// driver configuration or only those that suit the valve, selects a row, and opens that
// model's data sheet in the browser. The rule itself lives in selection/; this page binds
// it to the fields and turns its outcomes into boxes or grid rows.
class DigitalOutputPage : public LazyPage {
    Q_OBJECT

public:
    // `siteBase` is the maker's web site, to which the data-sheet address is appended.
    DigitalOutputPage(Messages& messages, QString siteBase, QWidget* parent = nullptr);

    // The model code of the row the user last selected; empty until then.
    [[nodiscard]] const QString& selectedModel() const { return SelectedModel; }

    // Entry check of a value field the focus has just left.
    void DO_UiChange(QLineEdit* field);
    // Lists the configurations that suit the typed values, or says why there are none.
    void DO_FindClick();
    // Lists every configuration.
    void Button2Click();
    // The user selected a cell of the results grid.
    void StringGrid1SelectCell(int row, int column);
    // Opens the data sheet of the selected model.
    void Label_DO_Model_LinkClick();

    // Opens the window that explains each configuration's verdict for the last search
    // (built the first time); it follows later searches while it exists.
    void showExplanation();
    [[nodiscard]] ExplanationWindow* explanationWindow() const;
    // Puts a valve's six values (in the rule's order) into the fields as the entry check
    // leaves them, then searches, as if the user had typed them and pressed the search button.
    void enterValues(const std::array<QString, 6>& values);

    // What the last search or "list all" said of every configuration.
    [[nodiscard]] const SearchRecord& lastRecord() const { return m_record; }

signals:
    // The user asked to check a whole instrument index (from the results grid's menu).
    void indexRequested();

protected:
    void build() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class LinkState { Empty, Invitation, Link };

    QLineEdit* addValueField(const char* name, const QRect& geometry);
    void buildCaptions();
    void buildResultActions();
    void recordRequest(selection::Request request);
    void setLinkState(LinkState state);
    void showRows(const selection::MatchList& rows);
    void warnNotNumeric(QPointer<QLineEdit> field);

    Messages& m_messages;
    const QString m_siteBase;
    QString SelectedModel;
    int m_pendingWarnings = 0; // entry-check warnings queued but not yet shown
    SearchRecord m_record;
    QPointer<ExplanationWindow> m_explanationWindow;
    TableCopy* m_resultsCopy = nullptr;

    QLineEdit* DO_Ui = nullptr;
    QLineEdit* DO_Ii = nullptr;
    QLineEdit* DO_Pi = nullptr;
    QLineEdit* DO_Solenoid_Res = nullptr;
    QLineEdit* DO_Cable_Res = nullptr;
    QLineEdit* DO_Minimum_Current = nullptr;
    QPushButton* DO_Find = nullptr;
    QPushButton* Button2 = nullptr;
    SelectGrid* StringGrid1 = nullptr;
    LinkLabel* Label_DO_Model_Link = nullptr;
};
