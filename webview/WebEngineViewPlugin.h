#pragma once

#include "WebViewPlugin.h"

#include <QObject>

// The web view plugin, built on Qt WebEngine.
class WebEngineViewPlugin : public QObject, public WebViewFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID WebViewFactory_iid)
    Q_INTERFACES(WebViewFactory)

public:
    WebView* createView(QWidget* parent) override;
};
