#include "WebOnlyPage.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QWebEngineCertificateError>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineQuotaRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineUrlRequestInterceptor>

namespace {

// How long a click lets the page send one address to the browser: the time a link's
// download takes to answer, and as long as the engine itself lets a click open a window.
constexpr qint64 UserActionLifetimeMs = 5000;

bool isSecure(const QUrl& url)
{
    return url.scheme() == QLatin1String("https");
}

// The question Qt WebEngine puts, through javaScriptConfirm, when a page asks before it is
// left (onbeforeunload).
QString leaveQuestion()
{
    return QCoreApplication::translate(
        "QWebEnginePage",
        "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

// Every request the page makes, for itself or for what it contains: https only, and data:,
// whose content is inside the page already.
class SecureRequestsOnly final : public QWebEngineUrlRequestInterceptor {
public:
    explicit SecureRequestsOnly(WebOnlyPage* page)
        : QWebEngineUrlRequestInterceptor(page)
        , m_page(page)
    {
    }
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl url = info.requestUrl();
        if (isSecure(url) || url.scheme() == QLatin1String("data"))
            return;
        info.block(true);
        if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
            emit m_page->insecureAddressRefused(url);
    }

private:
    WebOnlyPage* const m_page;
};

} // namespace

WebOnlyPage::WebOnlyPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
{
    setUrlRequestInterceptor(new SecureRequestsOnly(this));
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
        [this](QWebEngineNewWindowRequest& request) { handToTheBrowser(request.requestedUrl()); });
    // A certificate that does not hold is never accepted; the view says so.
    connect(this, &QWebEnginePage::certificateError, this,
            [this](QWebEngineCertificateError error) {
                error.rejectCertificate();
                emit certificateRefused(error.url());
            });
}

void WebOnlyPage::noteUserAction()
{
    m_userAction.start();
}

void WebOnlyPage::handToTheBrowser(const QUrl& url)
{
    const bool allowed = m_userAction.isValid() && !m_userAction.hasExpired(UserActionLifetimeMs);
    m_userAction.invalidate(); // one address for one action
    if (allowed && (isSecure(url) || url.scheme() == QLatin1String("http")))
        QDesktopServices::openUrl(url);
}

bool WebOnlyPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    if (isSecure(url))
        return true;
    if (isMainFrame && url.scheme() == QLatin1String("http"))
        emit insecureAddressRefused(url);
    return false;
}

QStringList WebOnlyPage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&)
{
    return {};
}

bool WebOnlyPage::javaScriptConfirm(const QUrl&, const QString& message)
{
    // Qt asks through here, in its own words, whether a page that wants to stay may be
    // left: yes, so that no page can refuse the next check. A page's own confirm() is no.
    return message == leaveQuestion();
}

bool WebOnlyPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*)
{
    return false;
}
