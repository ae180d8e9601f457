#pragma once

#include <QtPlugin>

#include <functional>

class QUrl;
class QWidget;

// The embedded web view, as the program sees it. The view itself lives in a plugin that is
// loaded only when it is first needed: linking the web engine into the program would double
// its start-up time and quadruple its memory before any page is shown.

// A web view shown inside the window.
class WebView {
public:
    virtual ~WebView() = default;

    // The view's widget; it belongs to the parent it was created with.
    [[nodiscard]] virtual QWidget* widget() = 0;
    // Loads the address, as a new navigation each time.
    virtual void navigate(const QUrl& address) = 0;
    // Called when a navigation ends, successfully or not.
    virtual void setLoadFinishedHandler(std::function<void(bool ok)> handler) = 0;
};

// What the plugin offers: views on demand.
class WebViewFactory {
public:
    virtual ~WebViewFactory() = default;

    // A new view, child of `parent`. Secure web addresses only: no local files, no browser
    // plugins. Pages, cookies and the cache stay in memory, and the graphics driver keeps no
    // shader cache; the one thing the engine writes is its certificate store (~/.pki/nssdb,
    // made empty when there is none), where it looks for certificates the user trusts.
    [[nodiscard]] virtual WebView* createView(QWidget* parent) = 0;
};

#define WebViewFactory_iid "org.orvane.selector.WebViewFactory/1.0"
Q_DECLARE_INTERFACE(WebViewFactory, WebViewFactory_iid)
