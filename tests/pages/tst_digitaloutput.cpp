/*
 * Drives a Digital Output page with simulated keys and clicks and checks what the user gets: field
 * texts, results grid, link line, clipboard and messages. The page is opened before and closed
 * after each run of a test, and several tests count on its start state, an empty link line and a
 * grid with one empty row. Messages are read back from m_messages->shown and opened addresses from
 * m_browser->opened, so most tests need no real box. Two tests build a page of their own, for real
 * boxes and for drawing. Slots ending in _data supply the rows that the slot of the same name
 * fetches.
 */
#include "CaseTable.h"
#include "DigitalOutputFixture.h"
#include "DriverTable.h"
#include "PageControl.h"
#include "QtMessages.h"
#include "ResultsRow.h"

#include <QAccessible>
#include <QClipboard>
#include <QDesktopServices>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>

namespace {

// The link line shows this text after every refill of the grid, until the user selects a cell.
const QString Invitation = QStringLiteral("Click on rows to display link to online datasheet");
// The selected model's name follows directly, so the closing space is part of the text. With the
// empty start row selected, the line shows just this.
const QString LinkPrefix = QStringLiteral("Click here to view online data sheet for model ");

} // namespace

// QObject has to be the first base, because moc requires it. The fixture is a private base, so its
// helpers and members can be used here as if they were the test's own.
class TestDigitalOutput : public QObject, private DigitalOutputFixture {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function, and for a test with data before every row, so
    // no row sees the values or results of another.
    void init() { openPage(); }
    // Runs even when a check has failed, because a failed check only returns from the test
    // function.
    void cleanup() { closePage(); }

    void controlsSitWhereTheLayoutSays_data();
    void controlsSitWhereTheLayoutSays();
    void keyboardOrderHintsAndNames();
    void textsFitTheirControls();

    void leavingAFieldChecksIt_data();
    void leavingAFieldChecksIt();
    void activationAndContextMenuDoNotCheck();
    void realWarningBoxOpensOnce();
    void clickThatLeftABadFieldOnlyWarns();

    void listAllFillsEveryConfiguration();
    void searchOutcomes_data();
    void searchOutcomes();
    void refillMovesTheCurrentCellWithoutSelecting();
    void gridReportsUserSelectionsOnly();
    void linkOpensTheDataSheet();
    void linkLineDrawsItsStates();
    void doubleClickOpensTheDataSheetOnce();
    void ruleErrorsGoToTheErrorBox();
    void maxCurrentInTheUsersLocale();

    void enterInAFieldSearches_data();
    void enterInAFieldSearches();
    void resultsCopyAsTabSeparatedText();
    void contextMenuOffersCopyAndTheExplanation();
};

// a table of cases, one row a line (kept as written):
// clang-format off
void TestDigitalOutput::controlsSitWhereTheLayoutSays_data()
{
    // The columns must be declared before the first row, and QFETCH must later ask for the same
    // names and types.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    // Left, top, width and height, relative to the parent. The Ui field starts at 248 and its
    // caption below ends at 195 + 49 = 244, which leaves a gap of 4 pixels.
    QTest::newRow("Ui") << "DO_Ui" << QRect(248, 64, 60, 21);
    QTest::newRow("Pi") << "DO_Pi" << QRect(248, 112, 60, 21);
    QTest::newRow("cable") << "DO_Cable_Res" << QRect(464, 88, 60, 21);
    QTest::newRow("minimum current") << "DO_Minimum_Current" << QRect(464, 112, 60, 21);
    QTest::newRow("Ui caption") << "Label_Ui" << QRect(195, 72, 49, 13);
    QTest::newRow("minimum current caption") << "Label_Minimum_Current" << QRect(344, 120, 113, 13);
    QTest::newRow("list all") << "Button2" << QRect(24, 104, 145, 25);
    QTest::newRow("search") << "DO_Find" << QRect(272, 144, 241, 25);
}
// clang-format on

void TestDigitalOutput::controlsSitWhereTheLayoutSays()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    // findChild() gives null when no child has the name, so the check below has to come before the
    // geometry is read.
    auto* control = m_page->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
}

// Walks the Tab order twice, with the link line empty and then filled, and then checks the hints
// and what a screen reader is told.
void TestDigitalOutput::keyboardOrderHintsAndNames()
{
    // Ten stops in the order Tab visits them. The link line is last, so the list without its last
    // entry is the order at start.
    const QStringList order = {
        QStringLiteral("DO_Ui"),        QStringLiteral("DO_Ii"),
        QStringLiteral("DO_Pi"),        QStringLiteral("DO_Solenoid_Res"),
        QStringLiteral("DO_Cable_Res"), QStringLiteral("DO_Minimum_Current"),
        QStringLiteral("DO_Find"),      QStringLiteral("StringGrid1"),
        QStringLiteral("Button2"),      QStringLiteral("Label_DO_Model_Link")};
    QCOMPARE(field("DO_Cable_Res")->text(), QStringLiteral("20"));
    QCOMPARE(field("DO_Solenoid_Res")->text(), QString());

    // The link line is a stop only while it shows text: at start it is empty.
    const auto tabThrough = [](int stops) {
        QStringList visited;
        // The name is noted before Tab is sent, so the list begins with the field that had the
        // focus at the call.
        for (int i = 0; i < stops; ++i) {
            visited.append(QApplication::focusWidget()->objectName());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        return visited;
    };
    field("DO_Ui")->setFocus();
    // Ten stops are taken but only nine exist, so the tenth is DO_Ui again. This also proves that
    // the order wraps round.
    QCOMPARE(tabThrough(order.size()), order.mid(0, order.size() - 1) << QStringLiteral("DO_Ui"));
    // Filling the grid puts the invitation on the link line, which makes it the tenth stop.
    click("Button2");
    field("DO_Ui")->setFocus();
    QCOMPARE(tabThrough(order.size()), order);
    // For Ii both the field and its caption carry the hint, while for the cable only the field
    // does.
    QCOMPARE(field("DO_Ii")->toolTip(), QStringLiteral("Max Short Circuit Current"));
    QCOMPARE(m_page->findChild<QLabel*>(QStringLiteral("Label_Ii"))->toolTip(),
             QStringLiteral("Max Short Circuit Current"));
    QCOMPARE(field("DO_Cable_Res")->toolTip(), QStringLiteral("40 Ohm is default"));
    QCOMPARE(m_page->findChild<QLabel*>(QStringLiteral("Label_Cable_Res"))->toolTip(), QString());

    // A screen reader names each field by its caption and describes it by its hint.
    QAccessibleInterface* ui = QAccessible::queryAccessibleInterface(field("DO_Ui"));
    QCOMPARE(ui->text(QAccessible::Name), QStringLiteral("Ui:"));
    QCOMPARE(ui->text(QAccessible::Description), QStringLiteral("Max Open Circuit Voltage"));
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid());
    click("Button2");
    QCOMPARE(table->tableInterface()->columnCount(), 6);
    QStringList headers;
    // The table's children include data cells as well as header cells, so the role picks out the
    // column headers, in column order.
    for (int i = 0; i < table->childCount(); ++i)
        if (table->child(i)->role() == QAccessible::ColumnHeader)
            headers.append(table->child(i)->text(QAccessible::Name));
    QCOMPARE(headers, ResultsRow::headers());
}

// Brings the page to a state with long texts, then checks that the controls lie inside the page
// and that captions and buttons are big enough for their texts in the current font.
void TestDigitalOutput::textsFitTheirControls()
{
    click("Button2");
    click("DO_Find"); // gives the link line its longest text... or a warning; both are fine
    pressCell(0, 0);
    const QRect page = m_page->rect();
    for (const QWidget* child : m_page->findChildren<QWidget*>()) {
        // A child's geometry is relative to its own parent, so only direct children can be
        // compared with the page's rectangle.
        if (child->parentWidget() == m_page)
            QVERIFY2(page.contains(child->geometry()), qPrintable(child->objectName()));
    }
    for (const QLabel* label : m_page->findChildren<QLabel*>()) {
        // A wrapping label may be narrower than its text, and an empty one has nothing to cut off.
        if (label->wordWrap() || label->text().isEmpty())
            continue;
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <=
                     label->contentsRect().width(),
                 qPrintable(label->text()));
        // One pixel of excess height is allowed: a caption 13 pixels high may hold a font 14
        // pixels high, but not 15.
        QVERIFY2(label->fontMetrics().height() <= label->height() + 1, qPrintable(label->text()));
    }
    // Eight pixels are kept for the button's frame. Button2 is 145 wide, so its text must be
    // narrower than 137.
    for (const QPushButton* button : m_page->findChildren<QPushButton*>())
        QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) < button->width() - 8,
                 qPrintable(button->text()));
}

// a table of cases, one row a line (kept as written):
// clang-format off
void TestDigitalOutput::leavingAFieldChecksIt_data()
{
    // An empty whileWarning means that the row expects no warning. Otherwise it is the text the
    // field still holds while the box is waiting.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("whileWarning");
    QTest::addColumn<QString>("settled");
    QTest::addColumn<bool>("byMouse");

    QTest::newRow("dot to comma, by Tab") << "24.5" << "" << "24,5" << false;
    QTest::newRow("dot to comma, by a click") << "24.5" << "" << "24,5" << true;
    QTest::newRow("empty becomes zero") << "" << "" << "0" << false;
    // Only the first dot becomes a comma, so 1.2.3 turns into 1,2.3. That is still no number, and
    // after the warning the field is set to 0.
    QTest::newRow("second dot fails") << "1.2.3" << "1,2.3" << "0" << false;
    QTest::newRow("letters fail, by a click") << "abc" << "abc" << "0" << true;
    // A number written with a dollar sign passes the check and keeps its form.
    QTest::newRow("hexadecimal passes") << "$1F" << "" << "$1F" << false;
}
// clang-format on

void TestDigitalOutput::leavingAFieldChecksIt()
{
    QFETCH(QString, typed);
    QFETCH(QString, whileWarning);
    QFETCH(QString, settled);
    QFETCH(bool, byMouse);

    QLineEdit* pi = field("DO_Pi");
    pi->setFocus();
    // For the row with an empty text this types nothing, so the field is left as empty as it was.
    QTest::keyClicks(pi, typed);
    if (byMouse)
        QTest::mouseClick(field("DO_Cable_Res"), Qt::LeftButton);
    else
        QTest::keyClick(pi, Qt::Key_Tab);

    if (!whileWarning.isEmpty())
        QCOMPARE(pi->text(), whileWarning); // the box is queued, not yet shown
    // The warning and the replacement come later through the event loop, so the comparison is
    // repeated until the text settles or the time runs out.
    QTRY_COMPARE(pi->text(), settled);
    // The whole list is compared, so a second warning for the same field would fail the test too.
    const QStringList warned = {QStringLiteral("warning: Please insert only numeric values.")};
    QCOMPARE(m_messages->shown, whileWarning.isEmpty() ? QStringList() : warned);
    // The focus stays where the user moved it.
    QCOMPARE(QApplication::focusWidget(),
             byMouse ? field("DO_Cable_Res") : field("DO_Solenoid_Res"));
}

// Losing the focus to another window or to a popup menu is not leaving the field. The text must
// stay as typed, even when it is no number.
void TestDigitalOutput::activationAndContextMenuDoNotCheck()
{
    QLineEdit* ui = field("DO_Ui");
    ui->setFocus();
    QTest::keyClicks(ui, QStringLiteral("abc"));
    for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason}) {
        // The event is sent by hand because the reason is what matters here, and no other window
        // or menu has to be opened for it.
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(ui, &out);
    }
    // A check is carried out through the event loop, so one queued by mistake gets its chance to
    // run before the text is compared.
    QCoreApplication::processEvents();
    QCOMPARE(ui->text(), QStringLiteral("abc"));
    QVERIFY(m_messages->shown.isEmpty());
}

void TestDigitalOutput::realWarningBoxOpensOnce()
{
    // With real boxes: the field the user went to loses the focus to the box, and must not
    // open a second box of its own.
    QtMessages boxes(m_page, messageWording(QStringLiteral("Orvane Isolator Selector")));
    // This page gets the real boxes in place of the recording ones, so it stands beside the
    // fixture's page and has to be shown and activated itself.
    DigitalOutputPage page(boxes, Site);
    page.show();
    page.activateWindow();
    // Only an active window passes the keyboard focus to its fields, and without it the Tab below
    // would not leave the field properly.
    QVERIFY(QTest::qWaitForWindowActive(&page));
    auto* ui = page.findChild<QLineEdit*>(QStringLiteral("DO_Ui"));
    ui->setFocus();
    QTest::keyClicks(ui, QStringLiteral("abc"));

    QStringList seen;
    QTimer poll;
    // The box is modal and runs its own event loop, so a timer has to find and close it. Each box
    // met is noted in `seen`, which therefore counts them.
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen.append(box->windowTitle() + QStringLiteral(": ") + box->text());
            // A failed comparison here returns from the lambda only, but the test is still marked
            // as failed.
            QCOMPARE(ui->text(), QStringLiteral("abc")); // replaced once the box is closed
            box->button(QMessageBox::Ok)->click();
        }
    });
    poll.start(10);
    QTest::keyClick(ui, Qt::Key_Tab);
    QTRY_COMPARE(ui->text(), QStringLiteral("0"));
    QTest::qWait(100); // room for a second box, which must not come
    poll.stop();
    QCOMPARE(seen, QStringList(QStringLiteral("Warning: Please insert only numeric values.")));
    // DO_Ii took the focus after Tab and lost it to the box. Had that counted as leaving it, its
    // empty text would have become 0.
    QCOMPARE(page.findChild<QLineEdit*>(QStringLiteral("DO_Ii"))->text(), QString());
}

// Pressing the search button takes the focus from a field with a bad value. The warning must then
// replace the search, not come in addition to it.
void TestDigitalOutput::clickThatLeftABadFieldOnlyWarns()
{
    // The values follow the Tab order of the fields: Ui, Ii, Pi, coil, cable, minimum current. The
    // last is left empty for the typing below.
    setValues({QStringLiteral("30"), QStringLiteral("200"), QStringLiteral("1500"),
               QStringLiteral("100"), QStringLiteral("20"), QString()});
    QLineEdit* minimum = field("DO_Minimum_Current");
    minimum->setFocus();
    QTest::keyClicks(minimum, QStringLiteral("2x"));
    click("DO_Find");
    QTRY_COMPARE(minimum->text(), QStringLiteral("0"));
    QCOMPARE(m_messages->shown,
             QStringList(QStringLiteral("warning: Please insert only numeric values.")));
    // One row is the empty start row, so no search has filled the grid, although the field now
    // holds a valid 0.
    QCOMPARE(grid()->rowCount(), 1);
}

void TestDigitalOutput::listAllFillsEveryConfiguration()
{
    const QHeaderView* header = grid()->horizontalHeader();
    QCOMPARE(grid()->rowCount(), 1); // the header and one data row
    // The header cells exist from the start but have no text until the first results arrive.
    for (int c = 0; c < 6; ++c)
        QCOMPARE(grid()->horizontalHeaderItem(c)->text(), QString());
    QCOMPARE(link()->text(), QString());

    click("Button2");
    // One row for each of the 17 configurations, with no value filled in on the page.
    QCOMPARE(grid()->rowCount(), 17);
    QCOMPARE(grid()->horizontalHeaderItem(4)->text(), QStringLiteral("Max Current"));
    QStringList first;
    for (int c = 0; c < 6; ++c)
        first.append(grid()->item(0, c)->text());
    QCOMPARE(first, (QStringList{QStringLiteral("KV506C"), QStringLiteral("IIC IIB IIA"),
                                 QStringLiteral("4 separate channels"), QStringLiteral("499 mW"),
                                 QStringLiteral("74.1 mA"), QStringLiteral("334 Ohm")}));
    // A whole number is shown without a decimal part: 93 mA, not 93.0 mA.
    QCOMPARE(grid()->item(6, 4)->text(), QStringLiteral("93 mA"));
    QCOMPARE(grid()->item(16, 2)->text(), QStringLiteral("10 channels in parallel (3 units)"));
    QCOMPARE(link()->text(), Invitation);
    // Italic marks the invitation, underline marks a link to a chosen model. The two styles are
    // not combined.
    QVERIFY(link()->font().italic() && !link()->font().underline());
    QCOMPARE(header->sectionSize(2), 188);
    QCOMPARE(grid()->rowHeight(0), 16);
}

// The cases are data, shared with the browser page's test: cases/search-outcomes.tsv.
void TestDigitalOutput::searchOutcomes_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("models"); // empty: the earlier results stay

    const cases::CaseTable table = cases::ReadCaseTable(SEARCH_OUTCOMES);
    // A file that can't be read stops here with its reason, instead of leaving the test with no
    // rows.
    QVERIFY2(table.error.empty(), table.error.c_str());
    for (const std::vector<std::string>& row : table.rows) {
        QStringList values;
        // Cell 0 names the case, cells 1 to 6 are the field values in Tab order, and cell 7 is the
        // outcome, so a row needs at least eight cells.
        for (std::size_t v = 1; v <= 6; ++v)
            values << QString::fromStdString(row[v]);
        const QString outcome = QString::fromStdString(row[7]);
        QStringList shown, models;
        // An outcome "rows KV506C KV528C" loses its first five characters and splits into two
        // models, one per expected grid row. Any other outcome is the one message expected, with
        // its kind in front.
        if (outcome.startsWith(QStringLiteral("rows ")))
            models = outcome.mid(5).split(u' ');
        else
            shown << outcome;
        QTest::newRow(row[0].c_str()) << values << shown << models;
    }
}

void TestDigitalOutput::searchOutcomes()
{
    QFETCH(QStringList, values);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, models);

    // Earlier results, with a row selected.
    click("Button2");
    // Data row 7 is a KV528C. The selection gives both kinds of outcome something to keep or to
    // reset.
    pressCell(6, 2);
    QCOMPARE(m_page->selectedModel(), QStringLiteral("KV528C"));
    const QStringList before = gridColumn(0);

    setValues(values);
    click("DO_Find");
    QCOMPARE(m_messages->shown, shown);
    // The chosen model outlives the search whether or not it finds anything. Only the grid and the
    // link line differ between the two outcomes.
    QCOMPARE(m_page->selectedModel(), QStringLiteral("KV528C"));
    // A search that ended in a message leaves the grid and the link line exactly as they were.
    if (models.isEmpty()) {
        QCOMPARE(gridColumn(0), before);
        QCOMPARE(link()->text(), LinkPrefix + QStringLiteral("KV528C"));
        QVERIFY(link()->font().underline());
    } else {
        // The whole column is compared, so the order of the rows and repeated models count.
        QCOMPARE(gridColumn(0), models);
        QCOMPARE(link()->text(), Invitation);
    }
}

// After a refill with fewer rows the current cell has to move, and that move must not be taken for
// a choice by the user.
void TestDigitalOutput::refillMovesTheCurrentCellWithoutSelecting()
{
    click("Button2");
    pressCell(11, 3); // data row 12: KV537C, one output
    QCOMPARE(m_page->selectedModel(), QStringLiteral("KV537C"));
    // The spy is set up after the press above, so any signal it counts comes from the refill.
    QSignalSpy selected(grid(), &SelectGrid::cellSelected);

    setValues({QStringLiteral("30"), QStringLiteral("200"), QStringLiteral("1500"),
               QStringLiteral("100"), QStringLiteral("20"), QStringLiteral("25")});
    click("DO_Find");
    QCOMPARE(grid()->rowCount(), 4);
    // Row 11 no longer exists among four rows, so the current cell goes to the last one, row 3,
    // and stays in column 3.
    QCOMPARE(grid()->currentRow(), 3);
    QVERIFY(grid()->item(3, 3)->isSelected());
    QCOMPARE(selected.size(), 0);
    QCOMPARE(link()->text(), Invitation);

    // The link line invites a click, yet opens the model chosen before.
    QTest::mouseClick(link(), Qt::LeftButton);
    QCOMPARE(m_browser->opened,
             QStringList(Site + QStringLiteral("?p=products.php&productname=KV537C")));
}

// Counts cellSelected signals through presses, a drag and keys. The expected totals build on each
// other, so a step added in between shifts all later ones.
void TestDigitalOutput::gridReportsUserSelectionsOnly()
{
    click("Button2");
    QSignalSpy selected(grid(), &SelectGrid::cellSelected);
    pressCell(2, 1);
    pressCell(2, 1);                      // the current cell again
    pressCell(4, 0, Qt::ShiftModifier);   // no block selection, still a selection
    // In a plain table Ctrl with a press on a selected cell would clear it. Here it stays selected
    // and is reported again.
    pressCell(4, 0, Qt::ControlModifier); // never leaves no cell selected
    QCOMPARE(selected.size(), 4);
    QCOMPARE(grid()->selectedItems().size(), 1);

    // A right press picks the cell for the context menu without reporting a selection;
    // typed letters do not move the current cell.
    QTest::mouseClick(grid()->viewport(), Qt::RightButton, {},
                      grid()->visualRect(grid()->model()->index(8, 0)).center());
    QCOMPARE(grid()->currentRow(), 8);
    QCOMPARE(grid()->selectedItems(), QList<QTableWidgetItem*>{grid()->item(8, 0)});
    // Item views jump to an entry that starts with the typed letter, and K begins the model names.
    // The current row must not follow.
    QTest::keyClick(grid(), Qt::Key_K);
    QCOMPARE(grid()->currentRow(), 8);
    QCOMPARE(selected.size(), 4);

    // A drag reports each further cell once; arrow keys report each move.
    const auto centre = [&](int row) {
        return grid()->visualRect(grid()->model()->index(row, 0)).center();
    };
    QTest::mousePress(grid()->viewport(), Qt::LeftButton, {}, centre(5));
    // Two pixels to the right is still the same cell, so this move adds no signal.
    QTest::mouseMove(grid()->viewport(), centre(5) + QPoint(2, 0));
    QTest::mouseMove(grid()->viewport(), centre(6));
    QTest::mouseMove(grid()->viewport(), centre(7));
    QTest::mouseRelease(grid()->viewport(), Qt::LeftButton, {}, centre(7));
    // Four from before, one for the press on row 5 and one each for rows 6 and 7. The release adds
    // none.
    QCOMPARE(selected.size(), 7);
    QTest::keyClick(grid(), Qt::Key_Down);
    QTest::keyClick(grid(), Qt::Key_Up);
    QCOMPARE(selected.size(), 9);
    // The signal carries row and column. Down went to row 8 and Up came back to 7.
    QCOMPARE(selected.last(), (QList<QVariant>{7, 0}));
    QCOMPARE(m_page->selectedModel(), QStringLiteral("KV528C"));
}

void TestDigitalOutput::linkOpensTheDataSheet()
{
    // From the keyboard as well as with the mouse.
    link()->setFocus();
    QTest::keyClick(link(), Qt::Key_Return);
    QCOMPARE(m_browser->opened.size(), 1);
    // Emptied so that the list at the end holds just the two addresses opened by mouse.
    m_browser->opened.clear();

    // Before any selection the address ends with an empty model code.
    QTest::mouseClick(link(), Qt::LeftButton);
    // Right after start the one data row is empty; selecting it gives the link state anyway.
    pressCell(0, 0);
    // The model is empty, so the line is the prefix alone, yet it already has the look of a link.
    QCOMPARE(link()->text(), LinkPrefix);
    QVERIFY(link()->font().underline() && !link()->font().italic());
    click("Button2");
    // The cell is in the last column: the model comes from the row, whichever column is pressed.
    pressCell(0, 5);
    QTest::mouseClick(link(), Qt::LeftButton);
    QCOMPARE(m_browser->opened,
             (QStringList{Site + QStringLiteral("?p=products.php&productname="),
                          Site + QStringLiteral("?p=products.php&productname=KV506C")}));
}

// Compares the line's pixels with a plain label drawn in the expected font and colour, so a style
// that is set but not painted would be noticed.
void TestDigitalOutput::linkLineDrawsItsStates()
{
    // On a page as the main window holds it: the page control gives its pages the button face.
    PageControl control;
    control.setFont(PageParts::pageFont(PageParts::SmallFont));
    RecordingMessages messages;
    auto* page = new DigitalOutputPage(messages, Site, control.pageParent());
    control.addPage(page, QStringLiteral("Digital Output"));
    control.resize(625, 465);
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&control));
    auto* line = page->findChild<QLabel*>(QStringLiteral("Label_DO_Model_Link"));

    // What a plain label draws with the given colour and style, on the same face.
    const auto drawn = [&](const QString& text, const QColor& colour, bool italic, bool underline) {
        QWidget face;
        // The reference needs the same background as the page, or the blended edges of the letters
        // would differ.
        face.setBackgroundRole(QPalette::Button);
        face.setAutoFillBackground(true);
        auto* label = new QLabel(text, &face);
        QFont font = PageParts::pageFont(PageParts::SmallFont);
        font.setItalic(italic);
        font.setUnderline(underline);
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
        label->setForegroundRole(QPalette::WindowText);
        label->setAlignment(Qt::AlignCenter);
        // The same size as the real line, so that centring puts the text in almost the same place.
        label->setGeometry(QRect(QPoint(), line->size()));
        // Both images are brought to one format, so that comparing them compares colours alone.
        // The copy outlives the local widget.
        return label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    // The part of an image that is drawn on, so that a pixel's shift in the centring does
    // not count.
    const auto inked = [](const QImage& image) {
        // The corner pixel is taken as the background, which holds as long as the text does not
        // reach that corner.
        const QRgb face = image.pixel(0, 0);
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != face)
                    box |= QRect(x, y, 1, 1);
        // With nothing drawn the box stays null, and copy() then returns the whole image.
        return image.copy(box);
    };
    // Pixels of each ink: blue, or black and the greys of its edges.
    const auto inks = [](const QImage& image) {
        int blue = 0, dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Each comparison adds 0 or 1. Pure blue (0, 0, 255) counts as blue and black as
                // dark, while a light background has red above 100 and counts as neither.
                blue += c.blue() > 160 && c.red() < 100 && c.green() < 100;
                dark += c.blue() < 100 && c.red() < 100 && c.green() < 100;
            }
        return std::pair(blue, dark);
    };
    const auto lineImage = [&] {
        return line->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };

    QCOMPARE(inks(lineImage()), std::pair(0, 0)); // empty at start

    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
    QCOMPARE(inked(lineImage()), inked(drawn(Invitation, Qt::black, true, false)));
    // The invitation has dark pixels and no blue ones. For the link below it is the other way
    // round.
    QVERIFY(inks(lineImage()).second > 0 && inks(lineImage()).first == 0);

    auto* results = page->findChild<SelectGrid*>(QStringLiteral("StringGrid1"));
    const QPoint cell = results->visualRect(results->model()->index(1, 0)).center();
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(line->text(), LinkPrefix + QStringLiteral("KV506C"));
    QCOMPARE(inked(lineImage()),
             inked(drawn(LinkPrefix + QStringLiteral("KV506C"), Qt::blue, false, true)));
    QVERIFY(inks(lineImage()).first > 0 && inks(lineImage()).second == 0);
}

void TestDigitalOutput::doubleClickOpensTheDataSheetOnce()
{
    // As the window system delivers it: press, release, press (a double click), release.
    QTest::mouseDClick(m_page->windowHandle(), Qt::LeftButton, {}, link()->geometry().center());
    QCOMPARE(m_browser->opened.size(), 1);
    // A later single click must open the sheet again, so the double click has left nothing behind
    // that swallows it.
    QTest::mouseClick(link(), Qt::LeftButton);
    QCOMPARE(m_browser->opened.size(), 2);
}

// Errors raised by the search itself are shown as errors, not as the warning a field gives, and
// leave grid and link line untouched.
void TestDigitalOutput::ruleErrorsGoToTheErrorBox()
{
    setValues({QStringLiteral("30"), QStringLiteral("200"), QStringLiteral("0x1F"),
               QStringLiteral("100"), QStringLiteral("20"), QStringLiteral("20")});
    click("DO_Find");
    setValues({QStringLiteral("30"), QStringLiteral("200"), QStringLiteral("1500"),
               QStringLiteral("10"), QStringLiteral("-346"), QStringLiteral("0")});
    click("DO_Find");
    QCOMPARE(m_messages->shown,
             (QStringList{QStringLiteral("error: '0x1F' is not a valid floating point value."),
                          QStringLiteral("error: Floating point division by zero.")}));
    QCOMPARE(grid()->rowCount(), 1);
    QCOMPARE(link()->text(), QString());

    // The page goes on working.
    field("DO_Cable_Res")->setText(QStringLiteral("20"));
    // Only the cable has changed since the failed search. The minimum current is still 0, which on
    // its own is a valid value.
    click("DO_Find");
    QCOMPARE(grid()->rowCount(), 7);
}

void TestDigitalOutput::maxCurrentInTheUsersLocale()
{
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // Column 4 is the maximum current. The locale is passed in, so both decimal signs can be
    // checked whatever the system uses.
    QCOMPARE(ResultsRow::cells(selection::DriverTable[0], german).at(4), QStringLiteral("74,1 mA"));
    QCOMPARE(ResultsRow::cells(selection::DriverTable[0], english).at(4),
             QStringLiteral("74.1 mA"));
    QCOMPARE(ResultsRow::cells(selection::DriverTable[6], german).at(4), QStringLiteral("93 mA"));
    // No group separator, and at most 15 significant digits.
    selection::TTableEntry large = selection::DriverTable[0];
    large.MaxCurrent = 1234.5;
    QCOMPARE(ResultsRow::cells(large, german).at(4), QStringLiteral("1234,5 mA"));
    // The sum is stored as 0.30000000000000004. With 15 significant digits it rounds to 0.3, and
    // 17 digits would show the error.
    large.MaxCurrent = 0.1 + 0.2;
    QCOMPARE(ResultsRow::cells(large, english).at(4), QStringLiteral("0.3 mA"));
}

// clang-format off
void TestDigitalOutput::enterInAFieldSearches_data()
{
    QTest::addColumn<QString>("typed"); // into the minimum current, then Enter
    QTest::addColumn<QString>("settled");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("rows"); // in the grid afterwards; 1 is the untouched placeholder

    QTest::newRow("a good value searches") << "20" << "20" << QStringList() << 7;
    // The dot is replaced before the search reads the field. With 22,5 as the minimum four
    // configurations remain, where 20 leaves seven.
    QTest::newRow("checked first: dot to comma") << "22.5" << "22,5" << QStringList() << 4;
    QTest::newRow("a bad value warns and stays unsearched") << "abc" << "0"
        << QStringList{QStringLiteral("warning: Please insert only numeric values.")} << 1;
    QTest::newRow("none found still says so") << "500" << "500"
        << QStringList{QStringLiteral("information: No model corresponding to your parameters was found")} << 1;
}
// clang-format on

void TestDigitalOutput::enterInAFieldSearches()
{
    QFETCH(QString, typed);
    QFETCH(QString, settled);
    QFETCH(QStringList, shown);
    QFETCH(int, rows);

    setTypicalValve();
    QLineEdit* minimum = field("DO_Minimum_Current");
    // The typical values fill this field too, and typed keys would otherwise be added to that
    // text.
    minimum->clear();
    minimum->setFocus();
    QTest::keyClicks(minimum, typed);
    QTest::keyClick(minimum, Qt::Key_Return);
    QTRY_COMPARE(minimum->text(), settled);
    QCOMPARE(m_messages->shown, shown);
    QCOMPARE(grid()->rowCount(), rows);
    // Enter searches without moving the focus, so the user can correct the value and press it
    // again.
    QCOMPARE(QApplication::focusWidget(), minimum);
}

void TestDigitalOutput::resultsCopyAsTabSeparatedText()
{
    QVERIFY(!gridAction("CopyAllRows")->isEnabled()); // nothing listed yet
    setTypicalValve();
    click("DO_Find");
    pressCell(1, 2);
    // Emptied first, so that text left from earlier can't make the comparison succeed.
    QApplication::clipboard()->clear();
    // Only one cell is selected, yet its whole row is copied, with the header line above it.
    QTest::keyClick(grid(), Qt::Key_C, Qt::ControlModifier);
    const QString header =
        QStringLiteral("Model\tGas Group\tDescription\tMax Power\tMax Current\tResistance\n");
    QCOMPARE(QApplication::clipboard()->text(),
             header + QStringLiteral("KV506C\tIIC IIB IIA\t2 + 2 channels in parallel\t898 mW\t"
                                     "148.2 mA\t167 Ohm\n"));

    gridAction("CopyAllRows")->trigger();
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    // Each line ends in a newline, so splitting gives one more, empty part at the end: 1 + 7 + 1 =
    // 9.
    QCOMPARE(lines.size(), 1 + 7 + 1); // the header, the rows, and after the last newline
    QCOMPARE(lines.first() + QLatin1Char('\n'), header);
    QCOMPARE(lines.at(7), QStringLiteral("KV537C\tIIC IIB IIA\t3 channels in parallel\t999 mW\t"
                                         "165 mA\t152 Ohm"));
}

void TestDigitalOutput::contextMenuOffersCopyAndTheExplanation()
{
    click("Button2");
    QString offered;
    // The menu holds up sendEvent() below until it closes. The timer is therefore started first
    // and fires inside the menu's own event loop. If no menu opens, the text stays empty and the
    // comparison fails.
    QTimer::singleShot(0, this, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                offered += action->isSeparator()
                               ? QStringLiteral("| ")
                               : action->text() + QLatin1Char(' ') + action->shortcut().toString() +
                                     QStringLiteral("; ");
            menu->close();
        }
    });
    const QPoint at = grid()->visualRect(grid()->model()->index(2, 1)).center();
    // The first point is in the viewport's coordinates, the second on the screen. The event goes
    // to the viewport because that is the widget the mouse is over.
    QContextMenuEvent press(QContextMenuEvent::Mouse, at, grid()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid()->viewport(), &press);
    // The whole index is checked from here too (Ctrl+O is the main window's).
    QCOMPARE(offered,
             QStringLiteral("Copy Ctrl+C; Copy all rows ; | Explain each "
                            "configuration\u2026 Ctrl+E; Check an instrument index\u2026 ; "));
}

// Supplies main() with a QApplication. The moc file has to be included after it, because the class
// with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestDigitalOutput)
#include "tst_digitaloutput.moc"
