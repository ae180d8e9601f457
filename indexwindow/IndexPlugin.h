#pragma once

#include <QtPlugin>

#include <array>
#include <functional>

class Messages;
class QString;
class QWidget;

// The instrument index window, as the program sees it. The window lives in a plugin that is
// loaded only when it is first needed: the index library's own libraries (zip archives with
// their compression and crypto, XML, the workbook writer) are then mapped on the first index
// checked, not at every start.

// An index window shown beside the main window.
class IndexView {
public:
    virtual ~IndexView() = default;

    // The window; it belongs to the parent it was created with, and ends this view with it.
    [[nodiscard]] virtual QWidget* widget() = 0;
    // Reads and checks the index at `path`, in place of the one shown.
    virtual void openIndex(const QString& path) = 0;
    // Called when the user picks a valve: its six values in the rule's order, as the index
    // holds them.
    virtual void
    setValveChosenHandler(std::function<void(const std::array<QString, 6>&)> handler) = 0;
};

// What the plugin offers: the file chooser and index windows.
class IndexWindowFactory {
public:
    virtual ~IndexWindowFactory() = default;

    // Asks the user for an index to check (a file chooser for the kinds it reads); empty when
    // the user cancels.
    [[nodiscard]] virtual QString chooseIndexFile(QWidget* parent) = 0;
    // A new index window, child of `parent`, whose boxes go to `messages`.
    [[nodiscard]] virtual IndexView* createWindow(Messages& messages, QWidget* parent) = 0;
};

#define IndexWindowFactory_iid "org.orvane.selector.IndexWindowFactory/1.0"
Q_DECLARE_INTERFACE(IndexWindowFactory, IndexWindowFactory_iid)
