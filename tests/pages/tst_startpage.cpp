#include "PageParts.h"
#include "RecordingBrowser.h"
#include "StartPage.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/types.h>

namespace {

// A loopback HTTP server that logs its request lines and answers each with the page set for
// its path (without the query), or a tiny page.
class UpdateServer : public QObject {
public:
    UpdateServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QString site() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }
    // `headers`: extra header lines, each ending in CRLF.
    void setPage(const QByteArray& path, const QByteArray& body, const QByteArray& headers = {})
    {
        m_pages[path] = {body, headers};
    }
    // The queries of the requests for /report, in the order they came.
    QStringList reports() const
    {
        QStringList said;
        for (const QString& request : requests)
            if (request.startsWith(QLatin1String("GET /report?")))
                said.append(request.section(QLatin1Char('?'), 1).section(QLatin1Char(' '), 0, 0));
        return said;
    }

    QStringList requests;

private:
    struct Page {
        QByteArray body;
        QByteArray headers;
    };

    void answer(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QByteArray requestLine = buffer.left(buffer.indexOf("\r\n"));
        requests.append(QString::fromLatin1(requestLine));
        buffer.clear();
        const QByteArray path = requestLine.split(' ').value(1).split('?').value(0);
        const Page page =
            m_pages.value(path, {"<html><body>You have the latest version.</body></html>", {}});
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nCache-Control: no-store\r\n" +
                      page.headers + "Connection: close\r\nContent-Length: " +
                      QByteArray::number(page.body.size()) + "\r\n\r\n" + page.body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QHash<QByteArray, Page> m_pages;
};

const QByteArray UpdatePath = "/software/updates/index.php";

// Closes, and remembers, every box or chooser that opens while it watches: a page must open
// none, and one that does must not stop the test.
class DialogWatch : public QObject {
public:
    DialogWatch()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
                    opened.append(QString::fromLatin1(dialog->metaObject()->className()) +
                                  QLatin1Char(' ') + dialog->windowTitle());
                    dialog->reject();
                }
        });
        m_timer.start(50);
    }
    QStringList opened;

private:
    QTimer m_timer;
};

// The page's web view, once the first check has created it.
QWidget* engineView(QWidget* page)
{
    for (QWidget* widget : page->findChildren<QWidget*>())
        if (widget->inherits("QWebEngineView"))
            return widget;
    return nullptr;
}

// A click into the page the view shows, at `where` in the view.
void clickInView(QWidget* view, QPoint where)
{
    QWidget* surface = view->focusProxy() ? view->focusProxy() : view;
    QTest::mouseClick(surface, Qt::LeftButton, {}, where);
}

} // namespace

class TestStartPage : public QObject {
    Q_OBJECT

private slots:
    void checkVersionLoadsTheUpdatePageEachTime();
    void missingPluginIsSaidInTheViewsArea();
    void pageOpensNoBoxNoChooserAndGetsNoPermission();
    void linksThatLeaveTheViewGoToTheBrowser();
    void stoppedPageIsSaidAndLoadsAgain();
    void pageCannotRefuseTheNextCheck();

private:
    // The Start page after its first check, with the view showing `page`.
    struct Checked {
        std::unique_ptr<StartPage> page;
        QWidget* view = nullptr;
    };
    Checked checkWith(UpdateServer& server);
};

TestStartPage::Checked TestStartPage::checkWith(UpdateServer& server)
{
    Checked checked{std::make_unique<StartPage>(server.site(), QStringLiteral(WEBVIEW_PLUGIN))};
    checked.page->show();
    if (!QTest::qWaitForWindowExposed(checked.page.get()))
        return checked;
    QSignalSpy loaded(checked.page.get(), &StartPage::updatePageLoaded);
    QTest::mouseClick(checked.page->findChild<QPushButton*>(QStringLiteral("Button3")),
                      Qt::LeftButton);
    if (QTest::qWaitFor([&] { return loaded.size() == 1; }, 60000) &&
        loaded.first().first().toBool())
        checked.view = engineView(checked.page.get());
    return checked;
}

void TestStartPage::checkVersionLoadsTheUpdatePageEachTime()
{
    UpdateServer server;
    QVERIFY(server.listen());
    StartPage page(server.site(), QStringLiteral(WEBVIEW_PLUGIN));
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    QWidget* area = page.findChild<QWidget*>(QStringLiteral("WebBrowser1"));
    QCOMPARE(area->geometry(), QRect(16, 21, 177, 73));
    QVERIFY(area->findChildren<QWidget*>().isEmpty()); // a blank box until the first check

    auto* button = page.findChild<QPushButton*>(QStringLiteral("Button3"));
    QSignalSpy loaded(&page, &StartPage::updatePageLoaded);
    for (int press = 1; press <= 2; ++press) {
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), press, 60000);
        QCOMPARE(loaded.last().first().toBool(), true);
    }
    QVERIFY(!area->findChildren<QWidget*>().isEmpty());

    const QString expected =
        QStringLiteral("GET /software/updates/index.php?from=selector&myversion=16 HTTP/1.1");
    QCOMPARE(server.requests.count(expected), 2); // a favicon request may come as well
    QCOMPARE(page.updateAddress(),
             server.site() +
                 QStringLiteral("/software/updates/index.php?from=selector&myversion=16"));
}

void TestStartPage::missingPluginIsSaidInTheViewsArea()
{
    StartPage page(QStringLiteral("https://www.orvane.example"),
                   QStringLiteral("/nonexistent/orvane_webview"));
    page.show();
    auto* button = page.findChild<QPushButton*>(QStringLiteral("Button3"));
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton); // and again: still said, nothing breaks
    auto* problem = page.findChild<QLabel*>(QStringLiteral("WebBrowser1Problem"));
    QVERIFY(problem);
    QVERIFY(problem->isVisible());
    QVERIFY(problem->text().startsWith(QStringLiteral("The web view could not be loaded: ")));
    QVERIFY(problem->text().contains(QStringLiteral("nonexistent")));
    // Qt's words and a path may be in any script: this text keeps the fallback fonts.
    QVERIFY(!(problem->font().styleStrategy() & QFont::NoFontMerging));
}

void TestStartPage::pageOpensNoBoxNoChooserAndGetsNoPermission()
{
    UpdateServer server;
    QVERIFY(server.listen());
    // The whole view is a file input; the page asks for boxes, devices and the clipboard.
    server.setPage(UpdatePath, R"html(<html><body style="margin:0">
        <input type="file" id="file" style="position:fixed;left:0;top:0;width:100%;height:100%">
        <script>
        const report = what => fetch('/report?' + what);
        alert('one');
        const confirmed = confirm('two');
        const answer = prompt('three', 'x');
        report('dialogs=' + confirmed + ',' + answer);
        Notification.requestPermission().then(p => report('notifications=' + p));
        navigator.geolocation.getCurrentPosition(() => report('geolocation=granted'),
                                                 e => report('geolocation=' + e.code));
        document.getElementById('file').addEventListener('click', () => report('file=clicked'));
        document.getElementById('file').addEventListener('change', () => report('file=chosen'));
        </script></body></html>)html");
    DialogWatch watch;
    const Checked checked = checkWith(server);
    QVERIFY(checked.view);
    QTRY_VERIFY_WITH_TIMEOUT(server.reports().size() >= 3, 30000);
    clickInView(checked.view, checked.view->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(server.reports().contains(QStringLiteral("file=clicked")), 30000);
    QTest::qWait(500); // time for a chooser to open, if one would

    QCOMPARE(watch.opened, QStringList());
    const QStringList reports = server.reports();
    QVERIFY2(reports.contains(QStringLiteral("dialogs=false,null")),
             qPrintable(reports.join(QLatin1Char(' '))));
    QVERIFY2(reports.contains(QStringLiteral("notifications=denied")),
             qPrintable(reports.join(QLatin1Char(' '))));
    QVERIFY2(reports.contains(QStringLiteral("geolocation=1")),
             qPrintable(reports.join(QLatin1Char(' '))));
    QVERIFY(!reports.contains(QStringLiteral("file=chosen")));
}

void TestStartPage::linksThatLeaveTheViewGoToTheBrowser()
{
    UpdateServer server;
    QVERIFY(server.listen());
    // Three bands, top to bottom: a link to a new window, a download, a window opened by a click.
    server.setPage(UpdatePath, R"html(<html><body style="margin:0">
        <a id="blank" target="_blank" href="/new-window"
           style="position:fixed;left:0;top:0;width:100%;height:33%;display:block">new</a>
        <a id="download" href="/setup.zip"
           style="position:fixed;left:0;top:33%;width:100%;height:33%;display:block">download</a>
        <div id="open" onclick="window.open('/opened')"
             style="position:fixed;left:0;top:66%;width:100%;height:34%">open</div>
        </body></html>)html");
    server.setPage("/setup.zip", "PK", "Content-Disposition: attachment; filename=setup.zip\r\n");
    RecordingBrowser browser(QStringLiteral("http"));
    DialogWatch watch;
    const Checked checked = checkWith(server);
    QVERIFY(checked.view);
    const int band = checked.view->height() / 3;
    const int middle = checked.view->width() / 2;
    clickInView(checked.view, {middle, band / 2});
    QTRY_COMPARE_WITH_TIMEOUT(browser.opened.size(), 1, 30000);
    clickInView(checked.view, {middle, band + band / 2});
    QTRY_COMPARE_WITH_TIMEOUT(browser.opened.size(), 2, 30000);
    clickInView(checked.view, {middle, 2 * band + band / 2});
    QTRY_COMPARE_WITH_TIMEOUT(browser.opened.size(), 3, 30000);

    QCOMPARE(browser.opened, (QStringList{server.site() + QStringLiteral("/new-window"),
                                          server.site() + QStringLiteral("/setup.zip"),
                                          server.site() + QStringLiteral("/opened")}));
    QCOMPARE(watch.opened, QStringList());
}

void TestStartPage::stoppedPageIsSaidAndLoadsAgain()
{
    UpdateServer server;
    QVERIFY(server.listen());
    const Checked checked = checkWith(server);
    QVERIFY(checked.view);
    // The page's renderer ends as the system ends a process that exhausts memory.
    QObject* enginePage = nullptr;
    for (QObject* child : checked.view->findChildren<QObject*>())
        if (child->inherits("QWebEnginePage"))
            enginePage = child;
    QVERIFY(enginePage);
    const qint64 renderer = enginePage->property("renderProcessPid").toLongLong();
    QVERIFY(renderer > 0);
    QCOMPARE(::kill(static_cast<pid_t>(renderer), SIGKILL), 0);
    QLabel* stopped = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (stopped = checked.view->findChild<QLabel*>(QStringLiteral("WebViewStopped"))) &&
            stopped->isVisible(),
        30000);
    QCOMPARE(stopped->text(),
             QStringLiteral("The page was stopped (it may have run out of memory)."));

    QSignalSpy loaded(checked.page.get(), &StartPage::updatePageLoaded);
    QTest::mouseClick(checked.page->findChild<QPushButton*>(QStringLiteral("Button3")),
                      Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 60000);
    QCOMPARE(loaded.first().first().toBool(), true);
    QVERIFY(!stopped->isVisible());
}

void TestStartPage::pageCannotRefuseTheNextCheck()
{
    // A page that asks before it is left, once the user has clicked in it: the next check
    // still loads the update page.
    UpdateServer server;
    QVERIFY(server.listen());
    server.setPage(UpdatePath, R"html(<html><body style="margin:0">
        <div id="here" style="position:fixed;left:0;top:0;width:100%;height:100%">here</div>
        <script>
        window.addEventListener('beforeunload', e => { e.preventDefault(); e.returnValue = ''; });
        document.getElementById('here').addEventListener('click', () => fetch('/report?clicked'));
        </script></body></html>)html");
    DialogWatch watch;
    const Checked checked = checkWith(server);
    QVERIFY(checked.view);
    clickInView(checked.view, checked.view->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(server.reports().contains(QStringLiteral("clicked")), 30000);

    QSignalSpy loaded(checked.page.get(), &StartPage::updatePageLoaded);
    QTest::mouseClick(checked.page->findChild<QPushButton*>(QStringLiteral("Button3")),
                      Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 60000);
    QCOMPARE(loaded.first().first().toBool(), true);
    QCOMPARE(watch.opened, QStringList());
}

int main(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    TestStartPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startpage.moc"
