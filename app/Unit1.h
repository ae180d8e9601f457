#pragma once

#include <QWidget>

#include <memory>

class DigitalOutputPage;
class Messages;
class PageControl;

// The main window: eight tabbed pages of fixed contents. It only builds the pages and turns
// to the Start page when shown; each page does its own work.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Boxes go to `messages`; without one, the window shows real message boxes.
    explicit TForm1(Messages* messages = nullptr, QWidget* parent = nullptr);
    ~TForm1() override;

    [[nodiscard]] Messages& messages() const { return *m_messages; }

    // Runs each time the window is shown by the program (not when the desktop restores it).
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void centreOnScreen();

    std::unique_ptr<Messages> m_ownMessages;
    Messages* m_messages;
    bool m_placed = false;

    PageControl* const PageControl1;
    QWidget* const TabSheet1;
    QWidget* const Tabsheet_AI;
    QWidget* const TabSheet2;
    DigitalOutputPage* const TabSheet3;
    QWidget* const TabSheet4;
    QWidget* const TabSheet5;
    QWidget* const TabSheet6;
    QWidget* const TabSheet7;
};
