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
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

const QString Fixture = QStringLiteral(FIXTURES "/index-window.csv");

// Whether the process has the library (by its file name's start, "libzip.so") mapped.
bool isMapped(const QByteArray& library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    return maps.readAll().contains(QByteArray("/").append(library));
}

} // namespace

class TestIndexWindowX11 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
                 "runs under X11 only: QT_QPA_PLATFORM=xcb with an X server");
    }
    void init();
    void cleanup();

    void ctrlOFromEveryPage_data();
    void indexLibrariesWaitForTheFirstIndex(); // first: the others load the plugin
    void ctrlOFromEveryPage();
    void copyAndEnterInTheTable();
    void dropOnAField();

private:
    QWidget* openFixture();
    // The number of valves the index window's table holds.
    [[nodiscard]] int valvesShown() const;

    RecordingMessages* m_messages = nullptr;
    TForm1* m_form = nullptr;
};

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
    delete m_form;
    delete m_messages;
}

QWidget* TestIndexWindowX11::openFixture()
{
    m_form->checkIndex(Fixture);
    QWidget* window = m_form->indexWindow();
    if (!window || !QTest::qWaitFor([&] { return valvesShown() == 8; }) ||
        !QTest::qWaitForWindowActive(window))
        return nullptr;
    return window;
}

int TestIndexWindowX11::valvesShown() const
{
    QWidget* window = m_form->indexWindow();
    auto* table = window ? window->findChild<QTableView*>(QStringLiteral("IndexTable")) : nullptr;
    return table ? table->model()->rowCount() : -1;
}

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

void TestIndexWindowX11::ctrlOFromEveryPage()
{
    QFETCH(int, page);
    auto* pages = m_form->findChild<PageControl*>(QStringLiteral("PageControl1"));
    pages->setCurrentIndex(page);
    // The page's first control that takes the focus (a field, a tree, a grid, a button).
    QWidget* focused = nullptr;
    for (QWidget* child : pages->page(page)->findChildren<QWidget*>())
        if (child->isVisible() && child->focusPolicy() != Qt::NoFocus && child->isEnabled()) {
            focused = child;
            break;
        }
    QVERIFY(focused);
    focused->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), focused);

    bool offered = false;
    QTimer::singleShot(0, this, [&offered] {
        QTRY_VERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()));
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        offered = dialog->objectName() == QLatin1String("IndexOpenDialog");
        dialog->selectFile(Fixture);
        static_cast<QDialog*>(dialog)->accept();
    });
    const QString before =
        qobject_cast<QLineEdit*>(focused) ? qobject_cast<QLineEdit*>(focused)->text() : QString();
    QTest::keyClick(focused, Qt::Key_O, Qt::ControlModifier);
    QVERIFY2(offered, qPrintable(focused->objectName()));
    QVERIFY(m_form->indexWindow());
    QTRY_COMPARE(valvesShown(), 8);
    if (auto* edit = qobject_cast<QLineEdit*>(focused))
        QCOMPARE(edit->text(), before); // the key did nothing in the field
}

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
                 QStringLiteral("Line\tTag\tOutcome\tMessage\tSuitable configurations\n"
                                "3\tXV-3002\tsuitable\t\tKV506C/2 KV528C/2 KV537C/2 KV537C/3\n"));
    QTest::keyClick(table, Qt::Key_Return);
    auto* page = m_form->findChild<DigitalOutputPage*>(QStringLiteral("TabSheet3"));
    QCOMPARE(page->findChild<QLineEdit*>(QStringLiteral("DO_Minimum_Current"))->text(),
             QStringLiteral("25"));
    QCOMPARE(page->findChild<SelectGrid*>(QStringLiteral("StringGrid1"))->rowCount(), 4);
}

void TestIndexWindowX11::dropOnAField()
{
    auto* page = m_form->findChild<DigitalOutputPage*>(QStringLiteral("TabSheet3"));
    page->ensureBuilt();
    QLineEdit* field = page->findChild<QLineEdit*>(QStringLiteral("DO_Ui"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(Fixture)});
    data.setText(Fixture);
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(field, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(field, &drop);
    QVERIFY(m_form->indexWindow());
    QTRY_COMPARE(valvesShown(), 8);
    QCOMPARE(field->text(), QString());
    QVERIFY(QTest::qWaitForWindowActive(m_form->indexWindow())); // in front, to be read
}

QTEST_MAIN(TestIndexWindowX11)
#include "tst_indexwindow_x11.moc"
