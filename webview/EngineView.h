#pragma once

#include "WebViewPlugin.h"

#include <QWidget>

#include <functional>

class QLabel;
class QStackedLayout;
class QWebEngineProfile;
class PageWidget;
class WebOnlyPage;

// The view the program places on its page: the web page, or in its place one line saying why
// there is none (the engine cannot start, the page was refused, its process ended). The line
// replaces the page for the eye and for a screen reader alike.
class EngineView final : public QWidget, public WebView {
public:
    // `engineProblem` says why the engine cannot start, or nothing; `profile` gives the
    // engine's profile once it can.
    EngineView(std::function<QString()> engineProblem, std::function<QWebEngineProfile*()> profile,
               QWidget* parent);

    QWidget* widget() override { return this; }
    void navigate(const QUrl& address) override;
    void setLoadFinishedHandler(std::function<void(bool)> handler) override;

private:
    void replacePage();
    void showNotice(const QString& text);

    const std::function<QString()> m_engineProblem;
    const std::function<QWebEngineProfile*()> m_profile;
    std::function<void(bool)> m_loadFinished;
    QStackedLayout* const m_stack;
    QLabel* const m_notice;
    PageWidget* m_browser = nullptr; // made once the engine can start
    WebOnlyPage* m_page = nullptr;
};
