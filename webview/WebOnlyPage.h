#pragma once

#include <QElapsedTimer>
#include <QWebEnginePage>

class QWebEngineProfile;

// A page that shows itself and nothing else: it follows https addresses only, loads nothing
// but https (and the data: inside it), so that a page from the network cannot lead the view
// to files, to the program's own resources or to an insecure copy of itself; it opens no
// box, chooser or window of its own, grants nothing, logs nothing, and hands an address to
// the desktop's browser only for a click of the user's.
class WebOnlyPage final : public QWebEnginePage {
    Q_OBJECT

public:
    WebOnlyPage(QWebEngineProfile* profile, QObject* parent);

    // The user clicked into the page (or pressed a key that follows a link): the next
    // address the page sends out of the view may go to the browser.
    void noteUserAction();
    // Opens `url` in the desktop's browser if a user action allows it, using that action up.
    void handToTheBrowser(const QUrl& url);

signals:
    // The page was not shown: it, or the address it led to, is not https.
    void insecureAddressRefused(const QUrl& url);
    // The page was not shown: the server's certificate is not valid for `url`.
    void certificateRefused(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override;
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString& message) override;
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override
    {
        // Dropped: a page's words, escape sequences and all, never reach the terminal.
    }

private:
    QElapsedTimer m_userAction; // invalid while no action is left to use
};
