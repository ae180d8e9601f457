#include "DigitalOutputPage.h"

#include "EntryCheck.h"
#include "ErrorNet.h"
#include "ExplanationWindow.h"
#include "LinkLabel.h"
#include "MatchDrivers.h"
#include "Messages.h"
#include "PageParts.h"
#include "PageTexts.h"
#include "ResultsRow.h"
#include "SelectGrid.h"
#include "TableCopy.h"
#include "WindowPlacement.h"
#include "WindowTexts.h"

#include <QAction>
#include <QDesktopServices>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

using namespace PageParts;

namespace {

// Where a field's caption and unit sit; their words are selection::ValueFieldTexts.
struct FieldLabels {
    const char* captionName;
    QRect captionGeometry;
    QRect unitGeometry;
};

// "[mW]" is 26 pixels wide in the substitute font, one more than a unit label's 25.
constexpr int MilliwattUnitWidth = 27;

// The column widths of the results grid, without grid lines, and its row height.
const QList<int> ResultColumnWidths = {51, 66, 187, 88, 93, 82};
constexpr int ResultRowHeight = 15;

// The grid gives way so that the link line fits, fully visible, below it on the page.
constexpr QRect GridGeometry(20, 191, 577, 226);
constexpr QRect LinkGeometry(28, 191 + 226, 561, 17);

// Opens the explanation from anywhere on the page; the grid's context menu shows it.
const QKeySequence ExplainShortcut(Qt::CTRL | Qt::Key_E);

} // namespace

DigitalOutputPage::DigitalOutputPage(Messages& messages, QString siteBase, QWidget* parent)
    : LazyPage(parent)
    , m_messages(messages)
    , m_siteBase(std::move(siteBase))
{
    setObjectName(QStringLiteral("TabSheet3"));
}

void DigitalOutputPage::build()
{
    DO_Ui = addValueField("DO_Ui", {248, 64, 60, 21});
    DO_Ii = addValueField("DO_Ii", {248, 88, 60, 21});
    DO_Pi = addValueField("DO_Pi", {248, 112, 60, 21});
    DO_Solenoid_Res = addValueField("DO_Solenoid_Res", {464, 64, 60, 21});
    DO_Cable_Res = addValueField("DO_Cable_Res", {464, 88, 60, 21});
    DO_Minimum_Current = addValueField("DO_Minimum_Current", {464, 112, 60, 21});
    DO_Find = new QPushButton(text(selection::SearchCaption), this);
    Button2 = new QPushButton(text(selection::ListAllCaption), this);
    StringGrid1 = new SelectGrid(ResultColumnWidths, ResultRowHeight, this);
    Label_DO_Model_Link = new LinkLabel(this);
    buildCaptions();

    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(24, 104, 145, 25);
    DO_Find->setObjectName(QStringLiteral("DO_Find"));
    DO_Find->setGeometry(272, 144, 241, 25);

    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(GridGeometry);

    Label_DO_Model_Link->setObjectName(QStringLiteral("Label_DO_Model_Link"));
    Label_DO_Model_Link->setGeometry(LinkGeometry);
    Label_DO_Model_Link->setAlignment(Qt::AlignCenter);
    Label_DO_Model_Link->setTextFormat(Qt::PlainText);
    setLinkState(LinkState::Empty);

    setTabOrder(DO_Ui, DO_Ii);
    setTabOrder(DO_Ii, DO_Pi);
    setTabOrder(DO_Pi, DO_Solenoid_Res);
    setTabOrder(DO_Solenoid_Res, DO_Cable_Res);
    setTabOrder(DO_Cable_Res, DO_Minimum_Current);
    setTabOrder(DO_Minimum_Current, DO_Find);
    setTabOrder(DO_Find, StringGrid1);
    setTabOrder(StringGrid1, Button2);
    setTabOrder(Button2, Label_DO_Model_Link); // the keyboard reaches the data sheet too
    StringGrid1->setAccessibleName(text(selection::ResultsName));

    connect(DO_Find, &QPushButton::clicked, this, ErrorNet::guarded([this] { DO_FindClick(); }));
    connect(Button2, &QPushButton::clicked, this, ErrorNet::guarded([this] { Button2Click(); }));
    connect(StringGrid1, &SelectGrid::cellSelected, this,
            ErrorNet::guarded([this](int row, int column) { StringGrid1SelectCell(row, column); }));
    connect(Label_DO_Model_Link, &LinkLabel::clicked, this,
            ErrorNet::guarded([this] { Label_DO_Model_LinkClick(); }));
    buildResultActions();
}

void DigitalOutputPage::buildResultActions()
{
    // Copy and the explanation live in the results grid's context menu, so that the page
    // keeps exactly its controls.
    m_resultsCopy = new TableCopy(StringGrid1);
    m_resultsCopy->setHasRows(false); // the grid's one row is a placeholder until a list
    auto* explain = new QAction(QStringLiteral("Explain each configuration\u2026"), this);
    explain->setObjectName(QStringLiteral("ExplainResults"));
    explain->setShortcut(ExplainShortcut);
    explain->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(explain); // the shortcut works wherever the focus is on the page
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    StringGrid1->addAction(separator);
    StringGrid1->addAction(explain);
    connect(explain, &QAction::triggered, this, ErrorNet::guarded([this] { showExplanation(); }));
    auto* checkIndex = new QAction(QString::fromUtf8(shell::CheckIndexAction), this);
    checkIndex->setObjectName(QStringLiteral("CheckIndex"));
    StringGrid1->addAction(checkIndex);
    connect(checkIndex, &QAction::triggered, this, &DigitalOutputPage::indexRequested);
}

QLineEdit* DigitalOutputPage::addValueField(const char* name, const QRect& geometry)
{
    auto* field = new QLineEdit(this);
    field->setObjectName(QLatin1String(name));
    field->setGeometry(geometry);
    field->installEventFilter(this);
    return field;
}

void DigitalOutputPage::buildCaptions()
{
    addLabel(this, text(selection::PageTitle), {16, 8, 113, 25}, {CaptionFont, true});
    // The picture sits at 40, 47 on the page, inside its box at 32, 37.
    addPictureBox(this, {32, 37, 57, 60}, {{":/pictures/solenoid-valve.svg", {8, 10, 41, 40}}});

    addLabel(this, text(selection::CertificateHeading), {216, 32, 137, 25});
    addLabel(this, text(selection::DataSheetHeading), {424, 32, 129, 25});

    // One field's labels a line (kept as written):
    // clang-format off
    const FieldLabels labels[] = {
        {"Label_Ui", {195, 72, 49, 13}, {312, 72, 25, 13}},
        {"Label_Ii", {195, 96, 49, 13}, {312, 96, 25, 13}},
        {"Label_Pi", {195, 119, 49, 13}, {312, 119, MilliwattUnitWidth, 13}},
        {"Label_Solenoid_Res", {344, 72, 113, 13}, {528, 72, 33, 13}},
        {"Label_Cable_Res", {344, 96, 113, 13}, {528, 96, 30, 13}},
        {"Label_Minimum_Current", {344, 120, 113, 13}, {528, 119, 25, 13}},
    };
    // clang-format on
    QLineEdit* const fields[] = {DO_Ui,           DO_Ii,        DO_Pi,
                                 DO_Solenoid_Res, DO_Cable_Res, DO_Minimum_Current};

    static_assert(std::size(labels) == selection::ValueFieldTexts.size());
    for (std::size_t i = 0; i < std::size(labels); ++i) {
        const FieldLabels& l = labels[i];
        const selection::ValueFieldText& words = selection::ValueFieldTexts[i];
        fields[i]->setText(text(words.Default));
        QLabel* caption = addLabel(this, text(words.Caption), l.captionGeometry,
                                   {CaptionFont, false, Qt::AlignRight | Qt::AlignTop});
        caption->setObjectName(QLatin1String(l.captionName));
        caption->setBuddy(fields[i]); // names the field to a screen reader
        QLabel* unit = addLabel(this, text(words.Unit), l.unitGeometry, {CaptionFont});
        unit->setObjectName(QLatin1String(l.captionName) + QStringLiteral("_Unit"));
        if (!words.Hint.empty()) {
            const QString hint = text(words.Hint);
            fields[i]->setToolTip(hint);
            if (words.HintOnLabels) {
                caption->setToolTip(hint);
                unit->setToolTip(hint);
            }
        }
    }
}

bool DigitalOutputPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride &&
        static_cast<QKeyEvent*>(event)->keyCombination() == ExplainShortcut[0]) {
        // Under X11 a line edit claims Ctrl+E as "end of line"; on this page the explanation
        // is promised from every control, so the field lets the shortcut have it.
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        // Enter in a field searches, after the entry check the field would get if left: a
        // text the check refuses gets its warning and no search runs.
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto* field = qobject_cast<QLineEdit*>(watched);
        if (field && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            ErrorNet::guarded([this, field] {
                DO_UiChange(field);
                DO_FindClick();
            })();
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        // Leaving the field for another control counts; the window losing activation, a
        // box opening or the field's own context menu do not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (auto* field = qobject_cast<QLineEdit*>(watched))
                ErrorNet::guarded([this, field] { DO_UiChange(field); })();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DigitalOutputPage::DO_UiChange(QLineEdit* field)
{
    const selection::EntryCheckResult check = selection::CheckEntry(field->text().toStdString());
    const QString text = QString::fromStdString(check.text);
    if (field->text() != text)
        field->setText(text);
    if (!check.warn)
        return;

    // The warning waits for the event loop: a box opened inside the focus change would
    // leave the control the user went to half-activated.
    ++m_pendingWarnings;
    QMetaObject::invokeMethod(this, ErrorNet::guarded([this, target = QPointer<QLineEdit>(field)] {
                                  warnNotNumeric(target);
                              }),
                              Qt::QueuedConnection);
}

void DigitalOutputPage::warnNotNumeric(QPointer<QLineEdit> field)
{
    struct Done {
        int& pending;
        ~Done() { --pending; }
    } done{m_pendingWarnings};
    m_messages.warning(text(selection::EntryCheckWarning));
    if (field)
        field->setText(QStringLiteral("0"));
}

void DigitalOutputPage::DO_FindClick()
{
    ensureBuilt(); // the handlers work on the page's controls, which exist once it is built
    // The warning about the field just left takes this click, as its box would.
    if (m_pendingWarnings > 0)
        return;

    recordRequest(selection::Request::Search);
    const selection::MatchOutcome& outcome = m_record.explanation.Outcome;
    const std::optional<selection::OutcomeBox> box = selection::BoxFor(outcome);
    if (!box) {
        showRows(std::get<selection::outcome::RowsPass>(outcome).rows);
        return;
    }
    const QString message = QString::fromStdString(box->Message);
    switch (box->Kind) {
    case selection::BoxKind::Warning:
        m_messages.warning(message);
        break;
    case selection::BoxKind::Information:
        m_messages.information(message);
        break;
    case selection::BoxKind::Error:
        m_messages.error(message);
        break;
    }
}

void DigitalOutputPage::Button2Click()
{
    ensureBuilt();
    if (m_pendingWarnings > 0)
        return;
    recordRequest(selection::Request::ListAll);
    showRows(selection::EveryRow());
}

void DigitalOutputPage::enterValues(const std::array<QString, 6>& values)
{
    ensureBuilt();
    QLineEdit* const fields[] = {DO_Ui,           DO_Ii,        DO_Pi,
                                 DO_Solenoid_Res, DO_Cable_Res, DO_Minimum_Current};
    static_assert(std::size(fields) == std::tuple_size_v<std::array<QString, 6>>);
    for (std::size_t i = 0; i < values.size(); ++i) {
        fields[i]->setText(values[i]);
        DO_UiChange(fields[i]);
    }
    DO_FindClick();
}

void DigitalOutputPage::recordRequest(selection::Request request)
{
    SearchRecord record;
    record.request = request;
    record.typed = {DO_Ui->text(),           DO_Ii->text(),        DO_Pi->text(),
                    DO_Solenoid_Res->text(), DO_Cable_Res->text(), DO_Minimum_Current->text()};
    std::string texts[std::size(record.typed)];
    for (std::size_t i = 0; i < record.typed.size(); ++i)
        texts[i] = record.typed[i].toStdString();
    record.explanation =
        selection::ExplainSearch({texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]});
    record.madeAt = QDateTime::currentDateTime();
    m_record = std::move(record);
    // An open explanation follows the search before any box about it opens.
    if (m_explanationWindow)
        m_explanationWindow->setRecord(m_record);
}

ExplanationWindow* DigitalOutputPage::explanationWindow() const
{
    return m_explanationWindow;
}

void DigitalOutputPage::showExplanation()
{
    ensureBuilt();
    if (!m_explanationWindow) {
        m_explanationWindow = new ExplanationWindow(m_messages, window());
        // Beside the main window, not over the fields of the next search.
        WindowPlacement::placeBeside(*m_explanationWindow, *this);
    }
    m_explanationWindow->setRecord(m_record);
    m_explanationWindow->show();
    m_explanationWindow->raise();
    m_explanationWindow->activateWindow();
}

void DigitalOutputPage::showRows(const selection::MatchList& rows)
{
    setLinkState(LinkState::Invitation);
    // A shorter list moves the current cell up to the last row without selecting anything:
    // the link line keeps inviting a click and the selected model stays.
    StringGrid1->setDataRowCount(static_cast<int>(rows.size()));
    const QStringList headers = ResultsRow::headers();
    for (int c = 0; c < headers.size(); ++c)
        StringGrid1->horizontalHeaderItem(c)->setText(headers.at(c));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const QStringList cells = ResultsRow::cells(selection::DriverTable[rows[i]]);
        const QString why = m_record.oneLine(rows[i]); // delivered current and margin
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            item->setToolTip(why);
            StringGrid1->setItem(i, c, item);
        }
    }
    m_resultsCopy->setHasRows(true);
}

void DigitalOutputPage::StringGrid1SelectCell(int row, int /*column*/)
{
    ensureBuilt();
    const QTableWidgetItem* model = StringGrid1->item(row, 0);
    SelectedModel = model ? model->text() : QString();
    setLinkState(LinkState::Link);
}

void DigitalOutputPage::Label_DO_Model_LinkClick()
{
    // The model codes come from the driver table, so the address needs no escaping; what
    // the desktop makes of it is its own affair.
    QDesktopServices::openUrl(QUrl(m_siteBase + text(selection::DataSheetQuery) + SelectedModel));
}

void DigitalOutputPage::setLinkState(LinkState state)
{
    QFont font = Label_DO_Model_Link->font();
    font.setItalic(state == LinkState::Invitation);
    font.setUnderline(state == LinkState::Link);
    Label_DO_Model_Link->setFont(font);

    // The page's background role is the button face, and a label takes its text colour from
    // the role that goes with its background: it is told to paint with the window text.
    QPalette palette = Label_DO_Model_Link->palette();
    palette.setColor(QPalette::WindowText,
                     state == LinkState::Link ? QColor(Qt::blue) : QColor(Qt::black));
    Label_DO_Model_Link->setPalette(palette);
    Label_DO_Model_Link->setForegroundRole(QPalette::WindowText);
    Label_DO_Model_Link->setCursor(state == LinkState::Link ? Qt::PointingHandCursor
                                                            : Qt::ArrowCursor);

    switch (state) {
    case LinkState::Empty:
        Label_DO_Model_Link->setLinkText({});
        break;
    case LinkState::Invitation:
        Label_DO_Model_Link->setLinkText(text(selection::LinkInvitation));
        break;
    case LinkState::Link:
        Label_DO_Model_Link->setLinkText(text(selection::LinkTextBeforeModel) + SelectedModel);
        break;
    }
}
