#include "WebEngineViewPlugin.h"

#include "EngineSwitches.h"
#include "EngineView.h"
#include "WebOnlyPage.h"

#include <QLoggingCategory>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// The engine keeps its shared memory in /dev/shm and ends the whole program when it cannot
// make a file there; asked first, so that the view can say so instead.
QString engineStartProblem()
{
    char name[] = "/dev/shm/orvane-selector-XXXXXX";
    const int file = ::mkstemp(name);
    if (file < 0) {
        return QStringLiteral("The web view cannot start: /dev/shm is not writable (") +
               QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(").");
    }
    ::close(file);
    ::unlink(name);
    return {};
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
    // The view's own switches hold whatever the user's environment adds.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            withViewSwitches(qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS")).toLocal8Bit());
    // The graphics driver the engine's processes load would otherwise keep compiled shaders
    // in the user's cache folder.
    if (qEnvironmentVariableIsEmpty("MESA_SHADER_CACHE_DISABLE"))
        qputenv("MESA_SHADER_CACHE_DISABLE", "true");
}

// One profile for all views: kept in memory only, and asking the server anew each time.
QWebEngineProfile* memoryOnlyProfile()
{
    static QWebEngineProfile* const profile = [] {
        prepareEngine();
        auto* p = new QWebEngineProfile; // no storage name: off the record
        p->setHttpCacheType(QWebEngineProfile::NoCache);
        p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        // Nothing is saved from the view: a download's address goes to the browser instead,
        // when the user's click asked for it.
        QObject::connect(p, &QWebEngineProfile::downloadRequested, p,
                         [](QWebEngineDownloadRequest* download) {
                             if (auto* page = qobject_cast<WebOnlyPage*>(download->page()))
                                 page->handToTheBrowser(download->url());
                             download->cancel();
                         });
        return p;
    }();
    return profile;
}

} // namespace

WebView* WebEngineViewPlugin::createView(QWidget* parent)
{
    return new EngineView(engineStartProblem, memoryOnlyProfile, parent);
}
