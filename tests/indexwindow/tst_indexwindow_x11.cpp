// The index window's keys under X11 (a virtual X server, the xcb platform), where line edits,
// trees and tables bind more keys than offscreen: Ctrl+O from every page, Ctrl+C and Enter in
// the index's table, and a file dropped on a field; the window comes from the plugin the
// program loads.

#include "DigitalOutputPage.h"
#include "PageControl.h"
#include "RecordingMessages.h"
#include "SelectGrid.h"
#include "Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// One header line and eight valves; the counts of 8 below and the modulo in writeIndex depend on
// that.
const QString Fixture = QStringLiteral(FIXTURES "/index-window.csv");

// Whether the process has the library (by its file name's start, "libzip.so") mapped.
bool isMapped(const QByteArray& library)
{
    // The kernel lists here the files mapped into this process, shared libraries among them. If
    // the list cannot be read the run is aborted, because an empty answer would pass for "not
    // loaded".
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    // The slash in front ties the name to the start of a file name, while its end stays open:
    // "/libzip.so" is found in a path ending in "/libzip.so.N", but not in one ending in
    // "/otherlibzip.so".
    return maps.readAll().contains(QByteArray("/").append(library));
}

} // namespace

// Sends real key presses, clicks and drag events to the main form and to the index window it
// opens, then checks where they ended up. The index window is handled as a plain QWidget from the
// form, and its parts are found by object name. Each test gets a new form and a new message
// recorder from init, and most go through openFixture, which waits until the index is read and the
// window is active. Reading, focus and activation settle in the event loop, hence the many waiting
// checks.
class TestIndexWindowX11 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure in initTestCase keeps the other tests from running, so a wrong platform gives
        // one clear message instead of many misleading ones.
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
                 "runs under X11 only: QT_QPA_PLATFORM=xcb with an X server");
    }
    void init();
    void cleanup();

    void ctrlOFromEveryPage_data();
    // Must stay the first test: once a library is mapped by an earlier one, its absence can no
    // longer be seen. The _data slot above it is not a test of its own and opens nothing.
    void indexLibrariesWaitForTheFirstIndex(); // first: the others load the plugin
    void ctrlOFromEveryPage();
    void copyAndEnterInTheTable();
    void dropOnAField();
    void dropOnTheIndexWindow();
    void neitherWindowHidesTheOther();
    void sortFromTheKeyboard();
    void keysDuringAnExportGoToIt();

private:
    // Opens the fixture and gives its window when it is ready for keys, or null when it is not.
    QWidget* openFixture();
    // The number of valves the index window's table holds.
    [[nodiscard]] int valvesShown() const;

    // Both are made in init and deleted in cleanup; the tests only borrow them.
    RecordingMessages* m_messages = nullptr;
    TForm1* m_form = nullptr;
};

// Key presses go by the active window, so a test may not begin before the form has become active.
void TestIndexWindowX11::init()
{
    m_messages = new RecordingMessages;
    m_form = new TForm1(m_messages);
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
}

void TestIndexWindowX11::cleanup()
{
    // The form was given the recorder's pointer, so it goes first and the recorder after it.
    delete m_form;
    delete m_messages;
}

QWidget* TestIndexWindowX11::openFixture()
{
    m_form->checkIndex(Fixture);
    QWidget* window = m_form->indexWindow();
    // The order matters: the window must exist before it is looked at, and its eight valves must
    // be there before the wait for activation. Each wait has a time limit, and running out of it
    // gives null, which the callers check with QVERIFY.
    if (!window || !QTest::qWaitFor([&] { return valvesShown() == 8; }) ||
        !QTest::qWaitForWindowActive(window))
        return nullptr;
    return window;
}

int TestIndexWindowX11::valvesShown() const
{
    QWidget* window = m_form->indexWindow();
    auto* table = window ? window->findChild<QTableView*>(QStringLiteral("IndexTable")) : nullptr;
    // -1 stands for no window or no table, which keeps it apart from the 0 of a table without
    // rows.
    return table ? table->model()->rowCount() : -1;
}

// Shows that starting the program does not load the plugin, by looking at the process's mapped
// files before and after the first index is opened.
void TestIndexWindowX11::indexLibrariesWaitForTheFirstIndex()
{
    // The main window is up and nothing of the index window is loaded; the first index loads
    // the plugin, and with it the libraries that read workbooks.
    QVERIFY(!isMapped("liborvane_indexwindow.so"));
    QVERIFY(!isMapped("libzip.so"));
    QVERIFY(openFixture());
    QVERIFY(isMapped("liborvane_indexwindow.so"));
    QVERIFY(isMapped("libzip.so"));
    QVERIFY(m_messages->shown.isEmpty());
}

void TestIndexWindowX11::ctrlOFromEveryPage_data()
{
    QTest::addColumn<int>("page");
    for (int page = 0; page < 8; ++page)
        QTest::newRow(qPrintable(QStringLiteral("page %1").arg(page))) << page;
}

// Shows that Ctrl+O opens the index dialog whichever page has the focus, and that the focused
// control does not take the key for itself.
void TestIndexWindowX11::ctrlOFromEveryPage()
{
    QFETCH(int, page);
    auto* pages = m_form->findChild<PageControl*>(QStringLiteral("PageControl1"));
    pages->setCurrentIndex(page);
    // The page's first control that takes the focus (a field, a tree, a grid, a button).
    QWidget* focused = nullptr;
    // Takes the first fitting child in findChildren's order. It must be visible, enabled and able
    // to take the focus, or the setFocus below would not arrive.
    for (QWidget* child : pages->page(page)->findChildren<QWidget*>())
        if (child->isVisible() && child->focusPolicy() != Qt::NoFocus && child->isEnabled()) {
            focused = child;
            break;
        }
    QVERIFY(focused);
    focused->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), focused);

    bool offered = false;
    // Set up before the key press because the dialog is modal: keyClick does not return until it
    // is closed, so the dialog has to be answered from inside its own event loop.
    QTimer::singleShot(0, this, [&offered] {
        QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // The object name tells the index's dialog from any other file dialog the key might have
        // brought up.
        offered = dialog->objectName() == QLatin1String("IndexOpenDialog");
        dialog->selectFile(Fixture);
        // QFileDialog makes accept protected, while in QDialog it is public. The call is virtual,
        // so the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    // Noted before the key press to compare with afterwards; for a control that is not a line edit
    // it stays empty and is not used.
    const QString before =
        qobject_cast<QLineEdit*>(focused) ? qobject_cast<QLineEdit*>(focused)->text() : QString();
    QTest::keyClick(focused, Qt::Key_O, Qt::ControlModifier);
    QVERIFY2(offered, qPrintable(focused->objectName()));
    QVERIFY(m_form->indexWindow());
    // The index is read in slices after the dialog has closed, so the count is waited for.
    QTRY_COMPARE(valvesShown(), 8);
    if (auto* edit = qobject_cast<QLineEdit*>(focused))
        QCOMPARE(edit->text(), before); // the key did nothing in the field
}

// Takes the second valve, XV-3002, through both keys: Ctrl+C copies its row, Enter carries its
// values to the page of the main window.
void TestIndexWindowX11::copyAndEnterInTheTable()
{
    QWidget* window = openFixture();
    QVERIFY(window);
    auto* table = window->findChild<QTableView*>(QStringLiteral("IndexTable"));
    table->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), table);
    table->selectRow(1);
    QApplication::clipboard()->clear();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("Line\tTag\tUi [V]\tIi [mA]\tPi [mW]\tCoil [Ohm]\tCable [Ohm]\t"
                                "Min. current [mA]\tOutcome\tMessage\tSuitable configurations\n"
                                "3\tXV-3002\t30\t200\t1500\t100\t20\t25\tSuitable\t\t"
                                "KV506C/2 KV528C/2 KV537C/2 KV537C/3\n"));
    QTest::keyClick(table, Qt::Key_Return);
    auto* page = m_form->findChild<DigitalOutputPage*>(QStringLiteral("TabSheet3"));
    // 25 is the minimum current of this valve, while the first valve has 20, so the number also
    // shows that the right row was taken.
    QCOMPARE(page->findChild<QLineEdit*>(QStringLiteral("DO_Minimum_Current"))->text(),
             QStringLiteral("25"));
    // Four rows for the four configurations copied above: KV506C/2, KV528C/2, KV537C/2 and
    // KV537C/3.
    QCOMPARE(page->findChild<SelectGrid*>(QStringLiteral("StringGrid1"))->rowCount(), 4);
}

void TestIndexWindowX11::dropOnAField()
{
    auto* page = m_form->findChild<DigitalOutputPage*>(QStringLiteral("TabSheet3"));
    // The page is built before its field is looked up, as the test has not brought that page to
    // the front.
    page->ensureBuilt();
    QLineEdit* field = page->findChild<QLineEdit*>(QStringLiteral("DO_Ui"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Fixture)});
    // The path is offered as text as well. A line edit takes dropped text, so this is what could
    // end up in the field in place of the index being opened.
    data.setText(Fixture);
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, {});
    // The events are sent through the application, as real ones are, so event filters get to see
    // them before the field does.
    QApplication::sendEvent(field, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(field, &drop);
    QVERIFY(m_form->indexWindow());
    QTRY_COMPARE(valvesShown(), 8);
    // The field stays empty: the drop was taken as a file and not as text.
    QCOMPARE(field->text(), QString());
    QVERIFY(QTest::qWaitForWindowActive(m_form->indexWindow())); // in front, to be read
}

namespace {

// Plays a whole drag in the order a widget would see it: enter, move, drop. A failed QVERIFY marks
// the test as failed but leaves only this function, so the caller goes on.
void dropFile(QWidget* target, const QString& path)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    data.setText(path); // file managers offer the path as text too
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(QPoint(3, 3), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(QPointF(3, 3), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
}

// Writes an index of any length by repeating the fixture's valves under its header, and gives the
// path, or an empty string if the fixture cannot be read or the file cannot be written.
QString writeIndex(const QTemporaryDir& folder, int valves)
{
    QFile fixture(Fixture);
    if (!fixture.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = fixture.readAll().split('\n');
    QByteArray text = lines.first() + '\n';
    for (int v = 0; v < valves; ++v)
        text += lines.at(1 + v % 8) + '\n';
    // The count is part of the name, so files of different lengths can stand in one folder.
    const QString path = folder.filePath(QStringLiteral("index-%1.csv").arg(valves));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    return path;
}

} // namespace

void TestIndexWindowX11::dropOnTheIndexWindow()
{
    QWidget* window = openFixture();
    QVERIFY(window);
    QTemporaryDir folder;
    auto* search = window->findChild<QLineEdit*>(QStringLiteral("IndexTagSearch"));
    auto* table = window->findChild<QTableView*>(QStringLiteral("IndexTable"));
    // On the search field (which would take the path as text) and on the table.
    int valves = 20;
    // For the table the target is its viewport, the widget that lies under the pointer and gets
    // the drop events in a scroll area.
    for (QWidget* target : {static_cast<QWidget*>(search), table->viewport()}) {
        const QString path = writeIndex(folder, valves);
        dropFile(target, path);
        // The counts 20 and then 30 differ from each other and from the fixture's 8, so the index
        // shown before cannot satisfy the wait.
        QTRY_COMPARE(valvesShown(), valves);
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("IndexFile"))->text(),
                 QStringLiteral("File: ") + path);
        valves += 10;
    }
    QCOMPARE(search->text(), QString());
    QVERIFY(m_messages->shown.isEmpty());
}

// Checks where the two windows are placed: side by side, whole on the screen, and with the driver
// grid uncovered once a valve is chosen.
void TestIndexWindowX11::neitherWindowHidesTheOther()
{
    const QRect screen = m_form->screen()->availableGeometry();
    // The placement checks are meant for this one screen size, so a virtual screen set up
    // differently fails here with a plain reason.
    QCOMPARE(screen.size(), QSize(1280, 1024));
    QWidget* window = openFixture();
    QVERIFY(window);
    // frameGeometry counts the window frame too, so borders and title bars may not overlap either.
    const QRect main = m_form->frameGeometry();
    const QRect index = window->frameGeometry();
    QVERIFY2(!main.intersects(index), qPrintable(QStringLiteral("%1,%2 %3x%4 and %5,%6 %7x%8")
                                                     .arg(main.x())
                                                     .arg(main.y())
                                                     .arg(main.width())
                                                     .arg(main.height())
                                                     .arg(index.x())
                                                     .arg(index.y())
                                                     .arg(index.width())
                                                     .arg(index.height())));
    QVERIFY(screen.contains(main));
    QVERIFY(screen.contains(index));
    // Large enough for its table to be of use.
    QVERIFY(index.width() >= 560 && index.height() >= 300);
    // A valve chosen there shows its drivers on the page in full view.
    auto* table = window->findChild<QTableView*>(QStringLiteral("IndexTable"));
    table->setFocus();
    table->setCurrentIndex(table->model()->index(1, 0));
    QTest::keyClick(table, Qt::Key_Return);
    auto* page = m_form->findChild<DigitalOutputPage*>(QStringLiteral("TabSheet3"));
    auto* grid = page->findChild<SelectGrid*>(QStringLiteral("StringGrid1"));
    // Enter has to bring the grid's page to the front, which may take a moment.
    QTRY_VERIFY(grid->isVisible());
    // The grid's position is relative to its parent, while the index window's frame is in screen
    // coordinates, so the grid is mapped to the screen before the two are compared.
    const QRect gridOnScreen(grid->mapToGlobal(QPoint()), grid->size());
    QVERIFY(!gridOnScreen.intersects(index));
}

// The sort keys work on the column of the current cell, so the test first moves there with the
// arrow key.
void TestIndexWindowX11::sortFromTheKeyboard()
{
    QWidget* window = openFixture();
    QVERIFY(window);
    auto* table = window->findChild<QTableView*>(QStringLiteral("IndexTable"));
    table->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), table);
    table->setCurrentIndex(table->model()->index(0, 0));
    QTest::keyClick(table, Qt::Key_Right); // to the tag
    QTest::keyClick(table, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), 1);
    QCOMPARE(table->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    // Descending puts the X tags first and the highest number, 3008, on top. Ascending, below,
    // starts with "=SUM(A1)", as the equals sign sorts before the letters.
    QCOMPARE(table->model()->index(0, 1).data().toString(), QStringLiteral("XV-3008"));
    QTest::keyClick(table, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(table->model()->index(0, 1).data().toString(), QStringLiteral("=SUM(A1)"));
    // Both are offered in the table's menu, with their keys.
    QStringList menu;
    // Text and key are joined by a tab, so one comparison covers both the wording and the
    // shortcut.
    for (QAction* action : table->actions())
        menu << action->text() + QLatin1Char('\t') + action->shortcut().toString();
    QVERIFY2(menu.contains(QStringLiteral("Sort by this column, descending\tCtrl+Shift+Down")),
             qPrintable(menu.join(QLatin1Char('|'))));
}

// Runs an export to its end while keys are pressed, and checks that the filter the focus was taken
// from does not move.
void TestIndexWindowX11::keysDuringAnExportGoToIt()
{
    QTemporaryDir folder;
    // Long enough for the export to be still running when the keys are sent.
    const QString index = writeIndex(folder, 200000);
    m_form->checkIndex(index);
    QWidget* window = m_form->indexWindow();
    QVERIFY(window);
    QTRY_COMPARE(valvesShown(), 200000);
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* filter = window->findChild<QComboBox*>(QStringLiteral("IndexFilter"));
    auto* cancel = window->findChild<QPushButton*>(QStringLiteral("IndexCancel"));
    filter->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), filter);
    const QString path = folder.filePath(QStringLiteral("drivers.xlsx"));
    // As with Ctrl+O, the answer to the modal dialog is set up before the click that opens it. The
    // path is captured by value, so the lambda has its own copy.
    QTimer::singleShot(0, this, [path] {
        QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("IndexExportXlsx")),
                      Qt::LeftButton);
    QVERIFY(cancel->isVisible());
    // The focus has to leave the filter by itself; the test does not move it.
    QTRY_COMPARE(QApplication::focusWidget(), cancel);
    // A key pressed meanwhile reaches the export's controls, not the filter behind them.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    // Also sent to the window itself, the way a key would come if no control took it.
    QTest::keyClick(window, Qt::Key_Down);
    // Cancel disappears when the export ends. Writing 200000 valves can take far longer than the
    // usual wait, hence the limit of a minute.
    QTRY_VERIFY_WITH_TIMEOUT(!cancel->isVisible(), 60000);
    // Down on a focused combo box would move it to the next entry, so index 0 shows that neither
    // key reached the filter.
    QCOMPARE(filter->currentIndex(), 0);
    QVERIFY(QFile::exists(path));
    QVERIFY(m_messages->shown.isEmpty());
}

// Starts the application on the platform that QT_QPA_PLATFORM names, which initTestCase then
// checks.
QTEST_MAIN(TestIndexWindowX11)
#include "tst_indexwindow_x11.moc"
