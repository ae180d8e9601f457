#pragma once

#include <QString>
#include <QWidget>

class QGroupBox;
class QLabel;
class QPushButton;
class WebView;

// The "Start" page: what the program is, and the update check, which shows the maker's
// update page for this version inside a small web view on the page. The web view comes from
// a plugin loaded on the first check; until then its area is a blank white box, and if it
// cannot be loaded the area says why while the rest of the program goes on working.
class StartPage : public QWidget {
    Q_OBJECT

public:
    // `siteBase`: the maker's web site; `webViewPlugin`: the plugin's file, suffix optional.
    StartPage(QString siteBase, QString webViewPlugin, QWidget* parent = nullptr);

    // Shows the update page for this version.
    void Button3Click();

    // The address the update check shows.
    [[nodiscard]] QString updateAddress() const;

signals:
    // The web view finished a navigation (for those who watch the check, such as tests).
    void updatePageLoaded(bool ok);

private:
    [[nodiscard]] WebView* webView();

    const QString m_siteBase;
    const QString m_webViewPlugin;
    WebView* m_view = nullptr;
    QLabel* m_viewProblem = nullptr;

    QGroupBox* const GroupBox1;
    QWidget* const WebBrowser1; // the view's area: the view fills it once loaded
    QPushButton* const Button3;
};
