/*
 * Opens a Digital Output page as an active window and takes it apart again, with helpers in
 * between that type values, press cells and read the grid back. A test class inherits it and calls
 * openPage() first, because the helpers reach the controls through m_page, and closePage() last.
 * Controls are found by object name, so renaming one in the page makes field(), link() or grid()
 * return null.
 */
#pragma once

// A Digital Output page on its own, as the page control shows it, with recording stand-ins for
// the boxes and the browser, and the moves a test makes on it.

#include "DigitalOutputPage.h"
#include "ExplanationWindow.h"
#include "PageParts.h"
#include "RecordingBrowser.h"
#include "RecordingMessages.h"
#include "SelectGrid.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

inline const QString Site = QStringLiteral("https://www.orvane.example");

class DigitalOutputFixture {
protected:
    // For a test's init() and cleanup().
    void openPage()
    {
        // The page is given a reference to the messages, so they are made before it and deleted
        // after it in closePage().
        m_messages = new RecordingMessages;
        m_page = new DigitalOutputPage(*m_messages, Site);
        m_page->setFont(PageParts::pageFont(PageParts::SmallFont)); // as the page control gives it
        m_page->resize(617, 437);                                   // the client area of a page
        m_page->show();
        m_page->activateWindow();
        // A failed QVERIFY returns from openPage() only, which leaves m_browser unset while the
        // test function's failure is recorded.
        QVERIFY(QTest::qWaitForWindowActive(m_page));
        m_browser = std::make_unique<RecordingBrowser>();
    }
    void closePage()
    {
        if (ExplanationWindow* window = m_page->explanationWindow())
            delete window; // it belongs to the top-level window, here the page itself
        m_browser.reset();
        delete m_page;
        delete m_messages;
    }

    QLineEdit* field(const char* name) const
    {
        return m_page->findChild<QLineEdit*>(QLatin1String(name));
    }
    QLabel* link() const
    {
        return m_page->findChild<QLabel*>(QStringLiteral("Label_DO_Model_Link"));
    }
    SelectGrid* grid() const
    {
        return m_page->findChild<SelectGrid*>(QStringLiteral("StringGrid1"));
    }
    void click(const char* button)
    {
        QTest::mouseClick(m_page->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
    }
    // Sends press and release to the viewport at the centre of the cell, as visualRect() answers
    // in viewport coordinates. The modifiers allow selections extended with Shift or Ctrl.
    void pressCell(int row, int column, Qt::KeyboardModifiers modifiers = {})
    {
        const QPoint at = grid()->visualRect(grid()->model()->index(row, column)).center();
        QTest::mousePress(grid()->viewport(), Qt::LeftButton, modifiers, at);
        QTest::mouseRelease(grid()->viewport(), Qt::LeftButton, modifiers, at);
    }
    // Takes the six values in the order of names below; a shorter list would make at() run out of
    // range.
    void setValues(const QStringList& values)
    {
        const char* names[] = {"DO_Ui",           "DO_Ii",        "DO_Pi",
                               "DO_Solenoid_Res", "DO_Cable_Res", "DO_Minimum_Current"};
        for (int i = 0; i < 6; ++i)
            field(names[i])->setText(values.at(i));
    }
    // A typical valve: seven configurations suit it.
    void setTypicalValve()
    {
        setValues({QStringLiteral("30"), QStringLiteral("200"), QStringLiteral("1500"),
                   QStringLiteral("100"), QStringLiteral("20"), QStringLiteral("20")});
    }
    // The shortcut goes to whichever widget has the focus, so one must have it. The result is null
    // if no explanation window was made or if it did not become active in time.
    ExplanationWindow* openExplanation()
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
        ExplanationWindow* window = m_page->explanationWindow();
        return window && QTest::qWaitFor([&] { return QApplication::activeWindow() == window; })
                   ? window
                   : nullptr;
    }
    QAction* gridAction(const char* name) const
    {
        for (QAction* action : grid()->actions())
            if (action->objectName() == QLatin1String(name))
                return action;
        return nullptr;
    }
    // A cell without an item gives an empty string, so the list has one entry for each row and its
    // indexes match the grid's.
    QStringList gridColumn(int column) const
    {
        QStringList texts;
        for (int r = 0; r < grid()->rowCount(); ++r)
            texts.append(grid()->item(r, column) ? grid()->item(r, column)->text() : QString());
        return texts;
    }

    // Both raw pointers are owned here and deleted by closePage(), so each openPage() needs its
    // closePage() before the next.
    RecordingMessages* m_messages = nullptr;
    DigitalOutputPage* m_page = nullptr;
    std::unique_ptr<RecordingBrowser> m_browser;
};
