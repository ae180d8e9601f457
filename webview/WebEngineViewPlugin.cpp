#include "WebEngineViewPlugin.h"

#include <QLoggingCategory>
#include <QQuickWindow>
#include <QSGRendererInterface>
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

// Prepares the engine before its first use.
void prepareEngine()
{
    // The engine's sandbox refuses to run as root; only then is it turned off.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The engine arrives after the application started, so Qt has no OpenGL context for it
    // to share (asking for one at start would load the graphics driver into every run). The
    // small view is composed in software instead, which needs none.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // Qt WebEngine 6.4 logs the shared OpenGL context it starts with, and crashes doing so
    // when there is none; that log is turned off.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
}

} // namespace

WebView* WebEngineViewPlugin::createView(QWidget* parent)
{
    static const bool prepared = (prepareEngine(), true);
    Q_UNUSED(prepared);
    return new EngineView(memoryOnlyProfile(), parent);
}
