#include "WebEngineViewPlugin.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <unistd.h>

namespace {

// Only web addresses are followed: a page from the network cannot lead the view to files.
class WebOnlyPage final : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        return url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    }
};

class EngineView final : public QWebEngineView, public WebView {
public:
    EngineView(QWebEngineProfile* profile, QWidget* parent) : QWebEngineView(parent)
    {
        auto* page = new WebOnlyPage(profile, this);
        QWebEngineSettings* settings = page->settings();
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        setPage(page);
        connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
            if (m_loadFinished)
                m_loadFinished(ok);
        });
    }

    QWidget* widget() override { return this; }
    void navigate(const QUrl& address) override { load(address); }
    void setLoadFinishedHandler(std::function<void(bool)> handler) override
    {
        m_loadFinished = std::move(handler);
    }

private:
    std::function<void(bool)> m_loadFinished;
};

// One profile for all views: kept in memory only, and asking the server anew each time.
QWebEngineProfile* memoryOnlyProfile()
{
    static QWebEngineProfile* const profile = [] {
        auto* p = new QWebEngineProfile; // no storage name: off the record
        p->setHttpCacheType(QWebEngineProfile::NoCache);
        p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        return p;
    }();
    return profile;
}

} // namespace

WebView* WebEngineViewPlugin::createView(QWidget* parent)
{
    // The engine's sandbox refuses to run as root; only then is it turned off.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return new EngineView(memoryOnlyProfile(), parent);
}
