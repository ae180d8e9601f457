#pragma once

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

class CatalogueTreePage;
class IndexView;
class IndexWindowFactory;
class DigitalOutputPage;
class Messages;
class PageControl;
class StartPage;
class TemperatureInputPage;
class TripAmplifiersPage;

// The main window: eight tabbed pages of fixed contents. It only builds the pages and turns
// to the Start page when shown; each page does its own work.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Boxes go to `messages`; without one, the window shows real message boxes. Index windows
    // come from `indexWindows`; without it, from the plugin beside the program, loaded when
    // an index is first asked for.
    explicit TForm1(Messages* messages = nullptr, QWidget* parent = nullptr,
                    IndexWindowFactory* indexWindows = nullptr);
    ~TForm1() override;

    [[nodiscard]] Messages& messages() const { return *m_messages; }

    // Runs each time the window is shown by the program (not when the desktop restores it):
    // the Start page comes to the front, the comparison grids are filled and the first
    // sensor type is shown, all before the user sees any of it.
    void FormShow();
    // Writes the two comparison tables.
    void fill_grids();

    // Asks for an instrument index and checks it in the index window.
    void chooseIndex();
    // Checks the index at `path` in the index window (built the first time).
    void checkIndex(const QString& path);
    // The index window, once built.
    [[nodiscard]] QWidget* indexWindow() const;

protected:
    void showEvent(QShowEvent* event) override;
    // A file dropped anywhere on the window, over any of its controls, is checked as an index.

private:
    void centreOnScreen();
    void enterValve(const std::array<QString, 6>& values);
    // The index windows' factory, loaded on first use; null (and said in a box) when the
    // plugin cannot be loaded.
    IndexWindowFactory* indexWindows();

    std::unique_ptr<Messages> m_ownMessages;
    Messages* m_messages;
    bool m_placed = false;
    IndexWindowFactory* m_indexWindows;
    QPointer<QWidget> m_indexWindow;
    IndexView* m_indexView = nullptr; // the same window, valid while m_indexWindow is

    PageControl* const PageControl1;
    StartPage* const TabSheet1;
    CatalogueTreePage* const Tabsheet_AI;
    CatalogueTreePage* const TabSheet2;
    DigitalOutputPage* const TabSheet3;
    CatalogueTreePage* const TabSheet4;
    TemperatureInputPage* const TabSheet5;
    TripAmplifiersPage* const TabSheet6;
    CatalogueTreePage* const TabSheet7;
};
