/*
 * Drives the application's main window through Qt Test and checks what a user meets: the cost of
 * the first look, the pages and their texts, the reporting of errors and the names given to a
 * screen reader. Each test gets a new window and a new message recorder, so boxes are read from a
 * list of strings. Pages, grids and controls are found by object name, which makes those names
 * part of what the tests rely on. Some effects last for the whole process, such as a loaded
 * plugin, so the order of the tests matters.
 */
#include "ApplicationSetup.h"
#include "ErrorNet.h"
#include "LazyPage.h"
#include "PageControl.h"
#include "RecordingMessages.h"
#include "SelectorApplication.h"
#include "SvgPicture.h"
#include "TabStrip.h"
#include "TextGrid.h"
#include "Unit1.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <stdexcept>

namespace {

// A control whose key handler fails the way an unforeseen fault would.
class FailingField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Throws before the base class sees the key, so an F never reaches the text. Other keys
        // are edited as usual, which lets a test show that the field still works after the fault.
        if (event->key() == Qt::Key_F)
            throw std::runtime_error("Floating point division by zero");
        QLineEdit::keyPressEvent(event);
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() before and cleanup()
// after each one. A slot whose name ends in _data is not a test: it fills the table for the test
// of the same name, which then runs once a row with a new window each time.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstLookReadsNoImageFile(); // first: later tests open every page
    void firstLookNeedsNoFallbackFont();
    void titleAndPages();
    void fontsArePixelSizes();
    void textsAreDrawnInTheirSizes_data();
    void textsAreDrawnInTheirSizes();
    void opensOnTheStartPage();
    void gridsAndSensorsAreReadyBeforeTheFirstLook();
    void escapedErrorIsShownAndTheWindowGoesOn();
    void indexWindowThatCannotLoadIsSaid();
    void everyControlHasAnAccessibleName();
    void everyTextFitsItsLabel();

private:
    // Both objects are made in init() and deleted in cleanup(), so the pointers are valid only
    // while a test runs.
    RecordingMessages* m_messages = nullptr;
    TForm1* m_form = nullptr;
};

void TestMainWindow::init()
{
    // The recorder comes first because the form takes it in its constructor. The error net gets
    // the same one, so the form's own boxes and errors that escape a handler land in a single
    // list.
    m_messages = new RecordingMessages;
    m_form = new TForm1(m_messages);
    ErrorNet::setMessages(m_messages);
}

void TestMainWindow::cleanup()
{
    // The net lets go of the recorder before it is deleted, and the form goes before the recorder
    // it was given.
    ErrorNet::setMessages(nullptr);
    delete m_form;
    delete m_messages;
}

void TestMainWindow::firstLookReadsNoImageFile()
{
    // Reading any image file starts the image reader, which opens every image-format plugin
    // installed, a few milliseconds at each start: the window's first look is drawn without.
    m_form->grab();
    // On Linux this file lists what is mapped into the process, one mapping a line, so a plugin
    // that has been loaded shows up by its path. It covers the whole process, not just this
    // window.
    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QByteArrayList plugins;
    // The path is the last field of a line, so the text after the last blank is enough to name the
    // plugin in the failure message.
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.contains("/imageformats/"))
            plugins.append(line.mid(line.lastIndexOf(' ') + 1));
    QVERIFY2(plugins.isEmpty(), plugins.join(' ').constData());

    // Nor does it parse an SVG drawing: the Start picture was rendered by the build.
    auto* pages = m_form->findChild<PageControl*>(QStringLiteral("PageControl1"));
    const QList<SvgPicture*> pictures = pages->page(0)->findChildren<SvgPicture*>();
    QCOMPARE(pictures.size(), 1);
    QVERIFY(!pictures.first()->hasReadDrawing());
}

void TestMainWindow::firstLookNeedsNoFallbackFont()
{
    // One text in a font with fallbacks, and the first look sorts all the system's fonts for
    // them. Every text of the tabs and the Start page is the program's own, in the font alone.
    auto* pages = m_form->findChild<PageControl*>(QStringLiteral("PageControl1"));
    QWidgetList texts = {pages->tabStrip()};
    for (QWidget* widget : pages->page(0)->findChildren<QWidget*>())
        if (qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
            qobject_cast<QGroupBox*>(widget))
            texts.append(widget);
    // Guards the loop below, which would pass on an empty list: the tab strip and at least seven
    // texts of the Start page must have been found.
    QVERIFY(texts.size() >= 8);
    for (const QWidget* text : std::as_const(texts))
        QVERIFY2(text->font().styleStrategy() & QFont::NoFontMerging,
                 qPrintable(text->objectName()));
}

void TestMainWindow::titleAndPages()
{
    QCOMPARE(m_form->windowTitle(),
             QStringLiteral("Orvane - DIN Rail Isolator Selection [v. 1.6]"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Orvane Isolator Selector"));
    // Qt falls back to the application name when no display name is set, so this holds both for an
    // unset display name and for an equal one.
    QVERIFY(QGuiApplication::applicationDisplayName() == QCoreApplication::applicationName());

    auto* pages = m_form->findChild<PageControl*>(QStringLiteral("PageControl1"));
    QVERIFY(pages);
    QCOMPARE(pages->geometry(), QRect(0, 0, 625, 465));

    const QStringList captions = {QStringLiteral("Start"),
                                  QStringLiteral("Analog In/Out"),
                                  QStringLiteral("Digital Input"),
                                  QStringLiteral("Digital Output"),
                                  QStringLiteral("Signal Conditioners"),
                                  QStringLiteral("Temperature input"),
                                  QStringLiteral("Trip amplifiers"),
                                  QStringLiteral("Power supply")};
    const QStringList names = {QStringLiteral("TabSheet1"), QStringLiteral("Tabsheet_AI"),
                               QStringLiteral("TabSheet2"), QStringLiteral("TabSheet3"),
                               QStringLiteral("TabSheet4"), QStringLiteral("TabSheet5"),
                               QStringLiteral("TabSheet6"), QStringLiteral("TabSheet7")};
    QCOMPARE(pages->count(), 8);
    m_form->show();
    TabStrip* strip = pages->tabStrip();
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(strip->tabText(i), captions.at(i));
        QCOMPARE(pages->page(i)->objectName(), names.at(i));
        QVERIFY2(strip->rect().contains(strip->tabRect(i)), qPrintable(captions.at(i)));
    }
    // Every page offers about 617 by 437 pixels, and everything on a page is fully visible.
    for (int i = 0; i < 8; ++i) {
        // Opening a page may take a turn of the event loop, so its visibility is waited for before
        // anything is measured. Only direct children are compared, because a child's geometry is
        // in its parent's coordinates and deeper widgets would be measured against the wrong
        // origin.
        pages->setCurrentIndex(i);
        const QWidget* page = pages->page(i);
        QTRY_VERIFY(page->isVisible());
        QVERIFY2(page->width() >= 617 && page->height() >= 437, qPrintable(page->objectName()));
        for (const QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(page->rect().contains(child->geometry()), qPrintable(child->objectName()));
    }
}

void TestMainWindow::fontsArePixelSizes()
{
    const QStringList substitutes = {QStringLiteral("Liberation Sans"),
                                     QStringLiteral("DejaVu Sans")};
    auto* pages = m_form->findChild<PageControl*>(QStringLiteral("PageControl1"));
    // QFontInfo tells which family was really matched, while font() only repeats what was asked
    // for. The sizes below are read from font() on purpose: pixelSize() is -1 for a font set in
    // points, so they also prove that pixels were requested.
    QVERIFY(substitutes.contains(QFontInfo(m_form->font()).family()));
    QCOMPARE(m_form->font().pixelSize(), 11);
    QCOMPARE(pages->font().pixelSize(), 9);
    QCOMPARE(pages->page(3)->font().pixelSize(), 9);
}

// a table of cases, one row a line (kept as written):
// clang-format off
void TestMainWindow::textsAreDrawnInTheirSizes_data()
{
    // The names and types of the columns must match the QFETCH lines of the test. The page is an
    // index into the page control, from 0 for Start to 7 for Power supply.
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("text"); // how the label's text begins
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("bold");

    QTest::newRow("Start: title") << 0 << "Orvane quick" << 17 << true;
    QTest::newRow("Start: version line") << 0 << "version 1.6" << 9 << false;
    QTest::newRow("Start: distribution note") << 0 << "This program is given out" << 9 << false;
    QTest::newRow("Start: notice") << 0 << "You may pass" << 9 << false;
    QTest::newRow("Start: update text") << 0 << "This software is often" << 9 << false;
    QTest::newRow("Analog: caption") << 1 << "Analog Input and Output" << 9 << true;
    QTest::newRow("Digital Input: caption") << 2 << "Digital Input" << 9 << true;
    QTest::newRow("Digital Output: caption") << 3 << "Digital Output" << 11 << true;
    QTest::newRow("Digital Output: field caption") << 3 << "Ui:" << 11 << false;
    QTest::newRow("Digital Output: heading") << 3 << "from Solenoid I.S." << 9 << false;
    QTest::newRow("Signal Conditioners: caption") << 4 << "Signal Converters" << 9 << true;
    QTest::newRow("Signal Conditioners: footnote") << 4 << "(*) Functionalities" << 9 << false;
    QTest::newRow("Temperature: caption") << 5 << "Universal Temperature" << 11 << true;
    QTest::newRow("Temperature: notes") << 5 << "Notes:" << 11 << false;
    QTest::newRow("Trip: caption") << 6 << "Frequency / Temperature" << 11 << true;
    QTest::newRow("Trip: footnote") << 6 << "(**) Voltage" << 11 << false;
    QTest::newRow("Power supply: caption") << 7 << "Power supply" << 9 << true;
}
// clang-format on

void TestMainWindow::textsAreDrawnInTheirSizes()
{
    QFETCH(int, page);
    QFETCH(QString, text);
    QFETCH(int, pixels);
    QFETCH(bool, bold);
    auto* pages = m_form->findChild<PageControl*>(QStringLiteral("PageControl1"));
    m_form->show();
    // Showing the form returns it to page 0, so the page is chosen after show() and not before.
    pages->setCurrentIndex(page);
    const QLabel* found = nullptr;
    // The loop does not stop at a match, so the last label that begins with the text is the one
    // measured. A row's text should therefore be long enough to fit one label on its page.
    for (const QLabel* label : pages->page(page)->findChildren<QLabel*>())
        if (label->text().startsWith(text))
            found = label;
    QVERIFY2(found, qPrintable(text));
    const QFontInfo drawn(found->font()); // the font the text is drawn in
    QCOMPARE(drawn.pixelSize(), pixels);
    QCOMPARE(drawn.bold(), bold);
}

void TestMainWindow::opensOnTheStartPage()
{
    auto* pages = m_form->findChild<PageControl*>(QStringLiteral("PageControl1"));
    // The page is changed once before the first showing and once between two showings. Both must
    // end on page 0, so the return to Start belongs to every showing and not just to construction.
    pages->setCurrentIndex(3);
    m_form->show();
    QCOMPARE(pages->currentIndex(), 0);
    pages->setCurrentIndex(5);
    m_form->hide();
    m_form->show();
    QCOMPARE(pages->currentIndex(), 0);
}

void TestMainWindow::gridsAndSensorsAreReadyBeforeTheFirstLook()
{
    auto* pages = m_form->findChild<PageControl*>(QStringLiteral("PageControl1"));
    // Pages other than the Start page are built when first opened, so start-up stays light.
    for (int i = 1; i < 8; ++i)
        QVERIFY(!qobject_cast<LazyPage*>(pages->page(i))->isBuilt());

    m_form->show();
    pages->setCurrentIndex(6);
    // Looked up only after its page was opened, since the page is not built until then.
    auto* trip = m_form->findChild<TextGrid*>(QStringLiteral("StringGrid3"));
    QVERIFY(trip && trip->isVisible());
    QCOMPARE(trip->cellText(0, 0), QStringLiteral("Input"));
    QCOMPARE(trip->cellText(1, 0), QStringLiteral("Pulse-Frequency 0-50KHz"));

    pages->setCurrentIndex(5);
    auto* temperature = m_form->findChild<TextGrid*>(QStringLiteral("StringGrid4"));
    auto* sensors = m_form->findChild<QComboBox*>(QStringLiteral("Sensors"));
    QCOMPARE(temperature->cellText(1, 1), QStringLiteral("V-mA output"));
    QCOMPARE(sensors->currentText(), QStringLiteral("TC B"));
    QVERIFY(sensors->isVisible());
}

void TestMainWindow::escapedErrorIsShownAndTheWindowGoesOn()
{
    auto* pages = m_form->findChild<PageControl*>(QStringLiteral("PageControl1"));
    // The page owns the field, so it is deleted with the form. Page 0 is used because the form
    // opens on it, and a field added before show() becomes visible with its page.
    auto* field = new FailingField(pages->page(0));
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    field->setFocus();

    QTest::keyClick(field, Qt::Key_F); // caught by the application's net
    // The whole list is compared, so the fault must be reported exactly once. The thrown text has
    // no full stop, while the recorded one ends in it.
    QTRY_COMPARE(m_messages->shown,
                 QStringList(QStringLiteral("error: Floating point division by zero.")));

    QTest::keyClicks(field, QStringLiteral("12"));
    // The text is "12" and not "f12", as the failed key left nothing behind.
    QCOMPARE(field->text(), QStringLiteral("12"));
}

void TestMainWindow::indexWindowThatCannotLoadIsSaid()
{
    // This test's program has no index window plugin beside it, as an installation missing
    // the file would: the drop is answered with the reason, and the window goes on.
    m_form->show();
    // The path does not exist either, yet the expected message speaks of the window and not of the
    // file: failing to load the window is what gets reported.
    m_form->checkIndex(QStringLiteral("/nonexistent/index.csv"));
    QCOMPARE(m_form->indexWindow(), nullptr);
    QCOMPARE(m_messages->shown.size(), 1);
    // Only the start of the message and the plugin's name are fixed; the rest of the reason may
    // vary from system to system.
    QVERIFY2(m_messages->shown.constFirst().startsWith(
                 QStringLiteral("error: The instrument index window could not be loaded: ")),
             qPrintable(m_messages->shown.constFirst()));
    QVERIFY(m_messages->shown.constFirst().contains(QStringLiteral("orvane_indexwindow")));
    m_form->chooseIndex(); // no file chooser: the same box, not a dialog that leads nowhere
    QCOMPARE(m_messages->shown.size(), 2);
}

void TestMainWindow::everyControlHasAnAccessibleName()
{
    // A screen reader must be able to name whatever has the focus.
    auto* pages = m_form->findChild<PageControl*>(QStringLiteral("PageControl1"));
    m_form->show();
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        for (QWidget* control : pages->page(i)->findChildren<QWidget*>()) {
            // isVisibleTo() asks whether the control would show if its page did, so a control
            // hidden on purpose is skipped whatever the state of the window.
            if (control->focusPolicy() == Qt::NoFocus || !control->isVisibleTo(pages->page(i)))
                continue;
            if (control->focusProxy() ||
                qobject_cast<QAbstractScrollArea*>(control->parentWidget()))
                continue; // viewports and inner parts speak through their control
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
            QVERIFY(accessible);
            // Label_DO_Model_Link is the one control allowed an empty name. A failure names the
            // page, the class and the object, as many controls pass through this one check.
            QVERIFY2(!accessible->text(QAccessible::Name).trimmed().isEmpty() ||
                         control->objectName() == QLatin1String("Label_DO_Model_Link"),
                     qPrintable(pages->page(i)->objectName() + QLatin1Char('/') +
                                QLatin1String(control->metaObject()->className()) +
                                QLatin1Char(' ') + control->objectName()));
        }
    }
}

void TestMainWindow::everyTextFitsItsLabel()
{
    // In the substitute font, with its hinting, no caption, unit or note is cut off.
    auto* pages = m_form->findChild<PageControl*>(QStringLiteral("PageControl1"));
    m_form->show();
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        for (const QLabel* label : pages->page(i)->findChildren<QLabel*>()) {
            if (label->text().isEmpty() || !label->isVisibleTo(pages->page(i)))
                continue;
            const QRect room = label->contentsRect();
            // The text is measured with the label's own alignment and wrapping. A wrapped text
            // that is too long grows in height, an unwrapped one in width, so both are compared.
            // One pixel of extra height is allowed: in a room 13 high, a text of 14 passes and one
            // of 15 fails.
            const QRect needed = label->fontMetrics().boundingRect(
                room, int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0),
                label->text());
            QVERIFY2(
                needed.width() <= room.width() && needed.height() <= room.height() + 1,
                qPrintable(pages->page(i)->objectName() + QStringLiteral(": ") + label->text()));
        }
    }
}

// Written out instead of using Qt's test macro, because the tests need SelectorApplication and its
// preparation in place before init() makes the first form. qExec() returns the number of failed
// tests, so the program exits with 0 only when none failed.
int main(int argc, char* argv[])
{
    SelectorApplication application(argc, argv);
    prepareApplication();
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindow.moc"
