// The Digital Output page's keys under X11 (a virtual X server, the xcb platform): there the
// line edits bind more keys than offscreen (Ctrl+E is "end of line"), and a shortcut must win
// over them wherever the page promises it.

#include "DigitalOutputFixture.h"

#include <QClipboard>
#include <QMenu>
#include <QScreen>
#include <QTimer>

class TestPageShortcutsX11 : public QObject, private DigitalOutputFixture {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
                 "runs under X11 only: QT_QPA_PLATFORM=xcb with an X server");
    }
    void init() { openPage(); }
    void cleanup() { closePage(); }

    void explainFromEveryControl_data();
    void explainFromEveryControl();
    void enterInAFieldSearches();
    void copyInTheGrid();
    void rightClickCopiesTheRowClicked();
    void explanationOpensBesideTheWindow_data();
    void explanationOpensBesideTheWindow();
};

void TestPageShortcutsX11::explainFromEveryControl_data()
{
    QTest::addColumn<QString>("control");
    for (const char* name : {"DO_Ui", "DO_Ii", "DO_Pi", "DO_Solenoid_Res", "DO_Cable_Res",
                             "DO_Minimum_Current", "DO_Find", "StringGrid1", "Button2"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestPageShortcutsX11::explainFromEveryControl()
{
    QFETCH(QString, control);
    setTypicalValve();
    auto* focused = m_page->findChild<QWidget*>(control);
    focused->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), focused);
    if (auto* edit = qobject_cast<QLineEdit*>(focused))
        edit->setCursorPosition(0);
    ExplanationWindow* window = openExplanation();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // The key did nothing else in the field: the caret stays where it was.
    if (auto* edit = qobject_cast<QLineEdit*>(focused))
        QCOMPARE(edit->cursorPosition(), 0);
}

void TestPageShortcutsX11::enterInAFieldSearches()
{
    setTypicalValve();
    QLineEdit* minimum = field("DO_Minimum_Current");
    minimum->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), minimum);
    QTest::keyClick(minimum, Qt::Key_Return);
    QCOMPARE(grid()->rowCount(), 7);
    QCOMPARE(m_messages->shown, QStringList());
}

void TestPageShortcutsX11::copyInTheGrid()
{
    setTypicalValve();
    click("DO_Find");
    pressCell(0, 0);
    QApplication::clipboard()->clear();
    QTest::keyClick(grid(), Qt::Key_C, Qt::ControlModifier);
    QTRY_VERIFY(QApplication::clipboard()->text().contains(
        QStringLiteral("\nKV506C\tIIC IIB IIA\t4 separate channels\t")));
}

void TestPageShortcutsX11::rightClickCopiesTheRowClicked()
{
    click("Button2");
    pressCell(0, 0);   // KV506C, four separate channels, selected first
    QTest::qWait(500); // apart from the next press, not a double click
    QApplication::clipboard()->clear();
    // As the window system delivers it: the press, then the context menu on it.
    QTimer::singleShot(200, this, [] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            const QList<QAction*> actions = menu->actions();
            for (QAction* action : actions)
                if (action->objectName() == QLatin1String("CopyRows"))
                    action->trigger();
            menu->close();
        }
    });
    const QRect cell = grid()->visualRect(grid()->model()->index(6, 2));
    const QPoint at = grid()->viewport()->mapTo(m_page, cell.center());
    QTest::mouseClick(m_page->windowHandle(), Qt::RightButton, {}, at);
    QTRY_VERIFY(QApplication::clipboard()->text().contains(QStringLiteral("\nKV528C\t")));
    QCOMPARE(grid()->currentRow(), 6);
    // The row is picked for the menu; the link line keeps the model selected before.
    QCOMPARE(m_page->selectedModel(), QStringLiteral("KV506C"));
}

void TestPageShortcutsX11::explanationOpensBesideTheWindow_data()
{
    QTest::addColumn<bool>("fromTheRightEdge"); // where the main window stands
    QTest::newRow("room on the right") << false;
    QTest::newRow("room on the left only") << true;
}

void TestPageShortcutsX11::explanationOpensBesideTheWindow()
{
    QFETCH(bool, fromTheRightEdge);
    const QRect screen = m_page->screen()->availableGeometry();
    const QSize explanationFrame(860, 460);
    QVERIFY2(screen.width() >= m_page->frameGeometry().width() + explanationFrame.width() + 40,
             "the virtual screen is too narrow for two windows side by side");
    m_page->move(fromTheRightEdge ? screen.right() - m_page->frameGeometry().width() - 10
                                  : screen.left() + 10,
                 screen.top() + 40);
    QTRY_COMPARE(m_page->frameGeometry().top(), screen.top() + 40);
    field("DO_Ui")->setFocus();
    ExplanationWindow* window = openExplanation();
    QVERIFY(window);
    const QRect placed = window->frameGeometry();
    QVERIFY2(!placed.intersects(m_page->frameGeometry()), "the explanation covers the fields");
    QVERIFY(screen.contains(placed));
    QCOMPARE(placed.left() > m_page->frameGeometry().left(), !fromTheRightEdge);
    QCOMPARE(placed.top(), m_page->frameGeometry().top());
}

QTEST_MAIN(TestPageShortcutsX11)
#include "tst_pageshortcuts_x11.moc"
