#include "PageParts.h"
#include "StartPage.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// A loopback HTTP server that answers every request with a tiny page and logs its request
// lines.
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
    QString site() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    QStringList requests;

private:
    void answer(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        requests.append(QString::fromLatin1(buffer.left(buffer.indexOf("\r\n"))));
        buffer.clear();
        const QByteArray body = "<html><body>You have the latest version.</body></html>";
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nCache-Control: no-store\r\n"
                      "Connection: close\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

} // namespace

class TestStartPage : public QObject {
    Q_OBJECT

private slots:
    void checkVersionLoadsTheUpdatePageEachTime();
    void missingPluginIsSaidInTheViewsArea();
};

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
    QCOMPARE(page.updateAddress(), server.site() + QStringLiteral(
                                       "/software/updates/index.php?from=selector&myversion=16"));
}

void TestStartPage::missingPluginIsSaidInTheViewsArea()
{
    StartPage page(QStringLiteral("https://www.orvane.example"), QStringLiteral("/nonexistent/orvane_webview"));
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

int main(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    TestStartPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startpage.moc"
