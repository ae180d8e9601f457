#include "WebEngineViewPlugin.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QLoggingCategory>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineQuotaRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <unistd.h>

namespace {

// The question Qt WebEngine puts, through javaScriptConfirm, when a page asks before it is
// left (onbeforeunload).
QString leaveQuestion()
{
    return QCoreApplication::translate(
        "QWebEnginePage",
        "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

bool isWebAddress(const QUrl& url)
{
    return url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
}

// A web address that should leave the view (a new window, a download) goes to the desktop's
// browser, by the same road as the data-sheet link; anything else goes nowhere.
void handToTheBrowser(const QUrl& url)
{
    if (isWebAddress(url))
        QDesktopServices::openUrl(url);
}

// The view shows a page and nothing else: it follows web addresses only, so a page from the
// network cannot lead it to files, and it opens no box, chooser or window of its own and
// grants a page nothing, so that a page can neither reach the user's files and devices nor
// lock the program.
class WebOnlyPage final : public QWebEnginePage {
public:
    WebOnlyPage(QWebEngineProfile* profile, QObject* parent)
        : QWebEnginePage(profile, parent)
    {
        connect(this, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl& origin, Feature feature) {
                    setFeaturePermission(origin, feature, PermissionDeniedByUser);
                });
        connect(this, &QWebEnginePage::fullScreenRequested, this,
                [](QWebEngineFullScreenRequest request) { request.reject(); });
        connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
                [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
        connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
                [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
        connect(this, &QWebEnginePage::quotaRequested, this,
                [](QWebEngineQuotaRequest request) { request.reject(); });
        // A link to another window (target=_blank, window.open after a click): not opened here.
        connect(
            this, &QWebEnginePage::newWindowRequested, this,
            [](QWebEngineNewWindowRequest& request) { handToTheBrowser(request.requestedUrl()); });
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        return isWebAddress(url);
    }
    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override
    {
        return {};
    }
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString& message) override
    {
        // Qt asks through here, in its own words, whether a page that wants to stay may be
        // left: yes, so that no page can refuse the next check. A page's own confirm() is no.
        return message == leaveQuestion();
    }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override
    {
        return false;
    }
};

class EngineView final : public QWebEngineView, public WebView {
public:
    EngineView(QWebEngineProfile* profile, QWidget* parent)
        : QWebEngineView(parent)
        , m_stopped(new QLabel(this))
    {
        auto* page = new WebOnlyPage(profile, this);
        QWebEngineSettings* settings = page->settings();
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
        settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
        settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
        setPage(page);
        connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
            if (m_loadFinished)
                m_loadFinished(ok);
        });

        // A page that crashes its renderer, or exhausts its memory, leaves the view saying so.
        m_stopped->setObjectName(QStringLiteral("WebViewStopped"));
        m_stopped->setWordWrap(true);
        m_stopped->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_stopped->setAutoFillBackground(true);
        m_stopped->hide();
        connect(page, &QWebEnginePage::renderProcessTerminated, this,
                [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                    if (status == QWebEnginePage::NormalTerminationStatus)
                        return;
                    m_stopped->setText(stoppedText(status));
                    m_stopped->show(); // over the whole view: resizeEvent keeps it so
                    m_stopped->raise();
                });
    }

    QWidget* widget() override { return this; }
    void navigate(const QUrl& address) override
    {
        m_stopped->hide();
        load(address);
    }
    void setLoadFinishedHandler(std::function<void(bool)> handler) override
    {
        m_loadFinished = std::move(handler);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWebEngineView::resizeEvent(event);
        m_stopped->setGeometry(rect());
    }

private:
    static QString stoppedText(QWebEnginePage::RenderProcessTerminationStatus status)
    {
        return status == QWebEnginePage::KilledTerminationStatus
                   ? QStringLiteral("The page was stopped (it may have run out of memory).")
                   : QStringLiteral("The page stopped: its process crashed.");
    }

    std::function<void(bool)> m_loadFinished;
    QLabel* const m_stopped;
};

// One profile for all views: kept in memory only, and asking the server anew each time.
QWebEngineProfile* memoryOnlyProfile()
{
    static QWebEngineProfile* const profile = [] {
        auto* p = new QWebEngineProfile; // no storage name: off the record
        p->setHttpCacheType(QWebEngineProfile::NoCache);
        p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        // Nothing is saved from the view: a download's address goes to the browser instead.
        QObject::connect(p, &QWebEngineProfile::downloadRequested, p,
                         [](QWebEngineDownloadRequest* download) {
                             handToTheBrowser(download->url());
                             download->cancel();
                         });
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
