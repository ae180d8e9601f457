#include "PageParts.h"
#include "RecordingBrowser.h"
#include "StartPage.h"
#include "UpdateServer.h"

#include <QAccessible>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Runs the event loop until `done` holds or `timeoutMs` pass; true when it holds. The engine
// does its work in the loop: unlike QTest's waits, this one never sleeps between its turns.
template <typename Predicate> bool waitUntil(Predicate done, int timeoutMs = 30000)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    look.start(5);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

const QByteArray UpdatePath = "/software/updates/index.php";

// Closes, and remembers, every box or chooser that comes on screen while it watches, and any
// window that blocks the others: a page must open none, and one that does must not stop the
// test.
class DialogWatch : public QObject {
public:
    DialogWatch()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (QGuiApplication::modalWindow())
                blocking.append(QStringLiteral("a window that blocks the others"));
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(widget);
                    dialog && dialog->windowHandle() && dialog->windowHandle()->isVisible()) {
                    opened.append(QString::fromLatin1(dialog->metaObject()->className()) +
                                  QLatin1Char(' ') + dialog->windowTitle());
                    dialog->reject();
                }
        });
        m_timer.start(20);
    }
    QStringList opened;
    QStringList blocking;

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

// The engine's page the view shows (the test does not link the engine: it is the plugin's).
QObject* shownPage(QWidget* view)
{
    if (view)
        for (QObject* object : view->parentWidget()->findChildren<QObject*>())
            if (object->inherits("QWebEnginePage"))
                return object;
    return nullptr;
}

qint64 rendererOf(QWidget* view)
{
    QObject* page = shownPage(view);
    return page ? page->property("renderProcessPid").toLongLong() : 0;
}

// The line the view shows in place of a page, if it shows one.
QString viewNotice(QWidget* page)
{
    auto* notice = page->findChild<QLabel*>(QStringLiteral("WebViewNotice"));
    return notice && notice->isVisible() ? notice->text() : QString();
}

// What the view is to the eye: the surface the page is drawn on.
QWidget* surfaceOf(QWidget* view)
{
    return view->focusProxy() ? view->focusProxy() : view;
}

// A click into the page the view shows, at `where` in the view.
void clickInView(QWidget* view, QPoint where, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(surfaceOf(view), button, {}, where);
}

// Part of a page the test clicks in: it says when the page first sees the mouse.
const QByteArray InputProbe =
    "<script>addEventListener('mousemove', () => fetch('/report?input'), {once: true});</script>";

// The engine takes input a moment after the page's first frame: the mouse is moved over the
// view until a page with the probe above sees it. The moves click nothing.
bool waitForInput(QWidget* view, const UpdateServer& server)
{
    for (int move = 0; move < 100; ++move) {
        QTest::mouseMove(surfaceOf(view), view->rect().center() + QPoint(move % 2, 0));
        if (waitUntil([&] { return server.reports().contains(QStringLiteral("input")); }, 200))
            return true;
    }
    return false;
}

// Drops `file` at `where` in `window` as Qt delivers a drop from another program: to the
// widget under the point, or the nearest of its parents that takes drops. False when none
// takes it.
bool dropFile(QWidget* window, QPoint where, const QString& file)
{
    QWidget* target = window->childAt(where);
    while (target && !target->acceptDrops() && !target->isWindow())
        target = target->parentWidget();
    if (!target || !target->acceptDrops())
        return false;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    const QPointF at = target->mapFrom(window, where);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(target, &move);
    QTest::qWait(200);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::NoButton, {});
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// Every text a screen reader finds under `object`, skipping what is not shown.
QStringList accessibleTexts(QAccessibleInterface* object)
{
    QStringList texts;
    if (!object || object->state().invisible)
        return texts;
    texts << object->text(QAccessible::Name) << object->text(QAccessible::Value);
    for (int i = 0; i < object->childCount(); ++i)
        texts << accessibleTexts(object->child(i));
    texts.removeAll(QString());
    return texts;
}

// The messages the program logged while a capture lived (the program's own log goes to
// stderr; under the test it is taken over).
QStringList& loggedMessages()
{
    static QStringList messages;
    return messages;
}
QtMessageHandler testLogger = nullptr;
void recordMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    loggedMessages().append(message);
    testLogger(type, context, message);
}

// What stderr received while it lived.
class StderrCapture {
public:
    StderrCapture()
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        m_file.open();
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    QByteArray finish()
    {
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace

class TestStartPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void checkVersionLoadsTheUpdatePageEachTime();
    void missingPluginIsSaidInTheViewsArea();
    void pageOpensNoBoxNoChooserAndGetsNoPermission();
    void pageOpensNoColourChooser();
    void droppedFilesDoNotReachThePage();
    void linksThatLeaveTheViewGoToTheBrowser();
    void handOffsNeedAClickEach();
    void hungPageGivesWayToTheNextCheck();
    void consoleMessagesStayInThePage();
    void insecureRedirectIsRefused();
    void pageLoadsOnlySecureResources();
    void pageSendsNoUdp();
    void invalidCertificateIsSaid();
    void contextMenuOffersOnlyCopy();
    void stoppedPageIsSaidAndLoadsAgain_data();
    void stoppedPageIsSaidAndLoadsAgain();
    void pageCannotRefuseTheNextCheck();
    void engineThatCannotStartIsSaid();

private:
    // The Start page after its first check, with the view showing the server's update page.
    struct Checked {
        std::unique_ptr<StartPage> page;
        QWidget* view = nullptr;
    };
    Checked checkWith(UpdateServer& server);
    // Presses Check Version again and waits for the page.
    bool checkAgain(const Checked& checked, int timeoutMs = 60000);

    QTemporaryDir m_certificates;
    LoopbackCertificate m_trusted;
    LoopbackCertificate m_untrusted;
};

void TestStartPage::initTestCase()
{
    // The update server on loopback speaks TLS with a key the engine is told to trust, as a
    // real site's certificate is; a second key is trusted by nobody.
    QVERIFY(m_certificates.isValid());
    QVERIFY(QDir(m_certificates.path()).mkpath(QStringLiteral("trusted")));
    QVERIFY(QDir(m_certificates.path()).mkpath(QStringLiteral("untrusted")));
    m_trusted = LoopbackCertificate::make(m_certificates.filePath(QStringLiteral("trusted")));
    QVERIFY2(m_trusted.error.isEmpty(), qPrintable(m_trusted.error));
    m_untrusted = LoopbackCertificate::make(m_certificates.filePath(QStringLiteral("untrusted")));
    QVERIFY2(m_untrusted.error.isEmpty(), qPrintable(m_untrusted.error));
    QAccessible::setActive(true); // as when a screen reader runs
    // The user's environment adds switches of its own: a small script heap, so that a page
    // that exhausts it does so at once, and one that would let WebRTC send UDP anywhere.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            "--js-flags=--max-old-space-size=64 --force-webrtc-ip-handling-policy=default "
            "--ignore-certificate-errors-spki-list=" +
                m_trusted.publicKeyHash());
}

TestStartPage::Checked TestStartPage::checkWith(UpdateServer& server)
{
    Checked checked{std::make_unique<StartPage>(server.site(), QStringLiteral(WEBVIEW_PLUGIN))};
    checked.page->show();
    if (!QTest::qWaitForWindowExposed(checked.page.get()))
        return checked;
    QSignalSpy loaded(checked.page.get(), &StartPage::updatePageLoaded);
    QTest::mouseClick(checked.page->findChild<QPushButton*>(QStringLiteral("Button3")),
                      Qt::LeftButton);
    if (const QString notice = viewNotice(checked.page.get()); !notice.isEmpty())
        qWarning("%s", qPrintable(notice)); // the engine did not start: the cause, in one line
    else if (waitUntil([&] { return loaded.size() == 1; }, 60000) &&
             loaded.first().first().toBool())
        checked.view = engineView(checked.page.get());
    return checked;
}

bool TestStartPage::checkAgain(const Checked& checked, int timeoutMs)
{
    QSignalSpy loaded(checked.page.get(), &StartPage::updatePageLoaded);
    QTest::mouseClick(checked.page->findChild<QPushButton*>(QStringLiteral("Button3")),
                      Qt::LeftButton);
    return waitUntil([&] { return loaded.size() == 1; }, timeoutMs) &&
           loaded.first().first().toBool();
}

void TestStartPage::checkVersionLoadsTheUpdatePageEachTime()
{
    UpdateServer server(&m_trusted);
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
        QVERIFY2(viewNotice(&page).isEmpty(), qPrintable(viewNotice(&page)));
        waitUntil([&] { return loaded.size() == press; }, 60000);
        QCOMPARE(loaded.size(), press);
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
    UpdateServer server(&m_trusted);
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
        </script>)html" + InputProbe +
                                   "</body></html>");
    DialogWatch watch;
    const Checked checked = checkWith(server);
    QVERIFY(checked.view);
    QVERIFY(waitUntil([&] { return server.reports().size() >= 3; }, 30000));
    QVERIFY(waitForInput(checked.view, server));
    clickInView(checked.view, checked.view->rect().center());
    QVERIFY(waitUntil([&] { return server.reports().contains(QStringLiteral("file=clicked")); }));
    // Time for a chooser to open, if one would. (A second click, as the colour test makes, would
    // leave a chooser pending as the page closes, which the engine does not survive.)
    QTest::qWait(500);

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

void TestStartPage::pageOpensNoColourChooser()
{
    UpdateServer server(&m_trusted);
    QVERIFY(server.listen());
    server.setPage(UpdatePath, R"html(<html><body style="margin:0">
        <input type="color" id="colour"
               style="position:fixed;left:0;top:0;width:100%;height:100%">
        <script>
        const colour = document.getElementById('colour');
        colour.addEventListener('click', () => fetch('/report?colour=clicked'));
        colour.addEventListener('input', () => fetch('/report?colour=chosen'));
        </script>)html" + InputProbe +
                                   "</body></html>");
    DialogWatch watch;
    const Checked checked = checkWith(server);
    QVERIFY(checked.view);
    QVERIFY(waitForInput(checked.view, server));
    // A colour input lets the first clicks after the page's first frame pass unseen: clicked
    // until the page sees one.
    const auto clicks = [&] { return server.reports().count(QStringLiteral("colour=clicked")); };
    for (int tries = 0; tries < 100 && clicks() == 0; ++tries) {
        clickInView(checked.view, checked.view->rect().center());
        waitUntil([&] { return clicks() > 0; }, 200);
    }
    QCOMPARE(clicks(), 1);
    // A second click is seen as well, after any chooser the first would open: the window
    // still takes clicks, and nothing came on screen.
    clickInView(checked.view, checked.view->rect().center());
    QVERIFY(waitUntil([&] { return clicks() == 2; }));
    QCOMPARE(watch.blocking, QStringList());
    QCOMPARE(watch.opened, QStringList());
}

void TestStartPage::droppedFilesDoNotReachThePage()
{
    QTemporaryDir folder;
    QFile secret(folder.filePath(QStringLiteral("secret.txt")));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    QVERIFY(secret.write("private-words") > 0);
    secret.close();
    UpdateServer server(&m_trusted);
    QVERIFY(server.listen());
    server.setPage(UpdatePath, R"html(<html><body style="margin:0">
        <div id="zone" style="position:fixed;left:0;top:0;width:100%;height:100%">drop</div>
        <script>
        const zone = document.getElementById('zone');
        zone.addEventListener('dragover', e => e.preventDefault());
        zone.addEventListener('drop', e => {
            e.preventDefault();
            fetch('/report?dropped');
            for (const file of e.dataTransfer.files)
                file.text().then(t => fetch('/report?read=' + encodeURIComponent(t)));
        });
        zone.addEventListener('click', () => fetch('/report?clicked'));
        fetch('/report?ready');
        </script>)html" + InputProbe +
                                   "</body></html>");
    const Checked checked = checkWith(server);
    QVERIFY(checked.view);
    QVERIFY(waitUntil([&] { return server.reports().contains(QStringLiteral("ready")); }, 30000));
    QWidget* window = checked.page->window();
    const QPoint middle = checked.view->mapTo(window, checked.view->rect().center());
    QVERIFY(waitForInput(checked.view, server));
    QVERIFY(!dropFile(window, middle, secret.fileName()));
    // A click after the drop: the page would have seen the drop first, and reported it.
    clickInView(checked.view, checked.view->rect().center());
    QVERIFY(waitUntil([&] { return server.reports().contains(QStringLiteral("clicked")); }));

    QCOMPARE(server.reports(), (QStringList{QStringLiteral("ready"), QStringLiteral("input"),
                                            QStringLiteral("clicked")}));
}

void TestStartPage::linksThatLeaveTheViewGoToTheBrowser()
{
    UpdateServer server(&m_trusted);
    QVERIFY(server.listen());
    // Three bands, top to bottom: a link to a new window, a download, a window opened by a click.
    server.setPage(UpdatePath, R"html(<html><body style="margin:0">
        <a id="blank" target="_blank" href="/new-window"
           style="position:fixed;left:0;top:0;width:100%;height:33%;display:block">new</a>
        <a id="download" href="/setup.zip"
           style="position:fixed;left:0;top:33%;width:100%;height:33%;display:block">download</a>
        <div id="open" onclick="window.open('/opened')"
             style="position:fixed;left:0;top:66%;width:100%;height:34%">open</div>
        )html" + InputProbe + "</body></html>");
    server.setPage("/setup.zip", "PK", "Content-Disposition: attachment; filename=setup.zip\r\n");
    RecordingBrowser browser;
    DialogWatch watch;
    const Checked checked = checkWith(server);
    QVERIFY(checked.view);
    QVERIFY(waitForInput(checked.view, server));
    const int band = checked.view->height() / 3;
    const int middle = checked.view->width() / 2;
    clickInView(checked.view, {middle, band / 2});
    waitUntil([&] { return browser.opened.size() == 1; }, 30000);
    QCOMPARE(browser.opened.size(), 1);
    clickInView(checked.view, {middle, band + band / 2});
    waitUntil([&] { return browser.opened.size() == 2; }, 30000);
    QCOMPARE(browser.opened.size(), 2);
    clickInView(checked.view, {middle, 2 * band + band / 2});
    waitUntil([&] { return browser.opened.size() == 3; }, 30000);
    QCOMPARE(browser.opened.size(), 3);

    QCOMPARE(browser.opened, (QStringList{server.site() + QStringLiteral("/new-window"),
                                          server.site() + QStringLiteral("/setup.zip"),
                                          server.site() + QStringLiteral("/opened")}));
    QCOMPARE(watch.opened, QStringList());
}

void TestStartPage::handOffsNeedAClickEach()
{
    UpdateServer server(&m_trusted);
    QVERIFY(server.listen());
    // Twenty hidden downloads and twenty download links clicked by the page as it loads, and
    // twenty more for one click of the user's.
    server.setPage(UpdatePath, R"html(<html><body style="margin:0">
        <div id="here" style="position:fixed;left:0;top:0;width:100%;height:100%">here</div>
        <script>
        const downloads = from => {
            for (let i = 0; i < 20; ++i) {
                const a = document.createElement('a');
                a.href = '/setup.zip?' + from + i;
                a.download = 'setup.zip';
                document.body.appendChild(a);
                a.click();
            }
        };
        for (let i = 0; i < 20; ++i) {
            const frame = document.createElement('iframe');
            frame.style.display = 'none';
            frame.src = '/setup.zip?frame' + i;
            document.body.appendChild(frame);
        }
        downloads('load');
        document.getElementById('here').addEventListener('click', () => downloads('click'));
        </script></body></html>)html");
    server.setPage("/setup.zip", "PK", "Content-Disposition: attachment; filename=setup.zip\r\n");
    RecordingBrowser browser;
    const Checked checked = checkWith(server);
    QVERIFY(checked.view);
    QVERIFY(waitUntil([&] { return server.requestsFor("/setup.zip") >= 20; }));
    QTest::qWait(1000); // time for the rest to be handed over, if they would be
    QCOMPARE(browser.opened, QStringList());

    clickInView(checked.view, checked.view->rect().center());
    QVERIFY(waitUntil([&] { return !browser.opened.isEmpty(); }));
    QTest::qWait(1000);
    QCOMPARE(browser.opened.size(), 1);
    QVERIFY2(browser.opened.first().startsWith(server.site() + QStringLiteral("/setup.zip?click")),
             qPrintable(browser.opened.first()));
}

void TestStartPage::hungPageGivesWayToTheNextCheck()
{
    UpdateServer server(&m_trusted);
    QVERIFY(server.listen());
    server.setPage(UpdatePath, R"html(<html><body>busy
        <script>fetch('/report?spinning').finally(() => { for (;;) {} });</script></body></html>)html");
    const Checked checked = checkWith(server);
    QVERIFY(checked.view);
    const qint64 hung = rendererOf(checked.view);
    QVERIFY(hung > 0);
    // The page runs its endless loop once its report is answered.
    QVERIFY(waitUntil([&] { return server.reports().contains(QStringLiteral("spinning")); }));

    server.setPage(UpdatePath, R"html(<html><body>fresh
        <script>fetch('/report?fresh');</script></body></html>)html");
    QVERIFY(checkAgain(checked, 20000));
    QVERIFY(waitUntil([&] { return server.reports().contains(QStringLiteral("fresh")); }, 20000));
    // and the spinning process is gone
    QVERIFY(waitUntil([&] { return ::kill(static_cast<pid_t>(hung), 0) != 0; }, 20000));
}

void TestStartPage::consoleMessagesStayInThePage()
{
    UpdateServer server(&m_trusted);
    QVERIFY(server.listen());
    server.setPage(UpdatePath, R"html(<html><body><script>
        console.error('\x1b]0;RETITLED\x07\x1b[2J console-marker');
        console.log('console-marker log');
        fetch('/report?once').then(() => fetch('/report?logged'));
        </script></body></html>)html");
    loggedMessages().clear();
    testLogger = qInstallMessageHandler(recordMessage);
    StderrCapture stderrText;
    const Checked checked = checkWith(server);
    // Its last report comes a round trip after its console messages.
    const bool logged =
        waitUntil([&] { return server.reports().contains(QStringLiteral("logged")); }, 30000);
    const QByteArray said = stderrText.finish();
    qInstallMessageHandler(testLogger);
    const QString messages = loggedMessages().join(QLatin1Char('\n'));
    QVERIFY2(!messages.contains(QLatin1String("console-marker")), qPrintable(messages));
    QVERIFY(checked.view);
    QVERIFY(logged);
    QVERIFY2(!said.contains("console-marker"), said.constData());
    QVERIFY(!said.contains('\x1b'));
}

void TestStartPage::insecureRedirectIsRefused()
{
    UpdateServer plain;
    QVERIFY(plain.listen());
    UpdateServer server(&m_trusted);
    QVERIFY(server.listen());
    const QString insecure = plain.site() + QStringLiteral("/plain-update");
    server.setRedirect(UpdatePath, insecure);
    StartPage page(server.site(), QStringLiteral(WEBVIEW_PLUGIN));
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QSignalSpy loaded(&page, &StartPage::updatePageLoaded);
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("Button3")), Qt::LeftButton);
    const QString refused =
        QStringLiteral("The page was refused because it is not secure: ") + insecure;
    waitUntil([&] { return viewNotice(&page) == refused; });
    QCOMPARE(viewNotice(&page), refused);
    QTest::qWait(500);
    QCOMPARE(plain.requests, QStringList());
}

void TestStartPage::pageLoadsOnlySecureResources()
{
    UpdateServer plain;
    QVERIFY(plain.listen());
    UpdateServer server(&m_trusted);
    QVERIFY(server.listen());
    // The program's own picture, read back through a canvas; a plain-HTTP picture and script,
    // and a picture inside the page itself.
    QByteArray html = R"html(<html><body><script>
        const report = what => fetch('/report?' + what);
        const load = (name, src) => {
            const img = new Image();
            img.onload = () => {
                const c = document.createElement('canvas');
                c.width = img.width; c.height = img.height;
                const g = c.getContext('2d');
                g.drawImage(img, 0, 0);
                report(name + '=read' + g.getImageData(0, 0, 1, 1).data.length);
            };
            img.onerror = () => report(name + '=refused');
            img.src = src;
        };
        load('qrc', 'qrc:/pictures/isolator-module.svg');
        load('http', 'PLAIN/picture.png');
        load('data', 'data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7');
        fetch('PLAIN/fetch').then(() => report('fetch=done'), () => report('fetch=refused'));
        </script></body></html>)html";
    html.replace("PLAIN", plain.site().toLatin1());
    server.setPage(UpdatePath, html);
    const Checked checked = checkWith(server);
    QVERIFY(checked.view);
    QVERIFY(waitUntil([&] { return server.reports().size() == 4; }));
    QStringList reports = server.reports();
    reports.sort();
    QCOMPARE(reports, (QStringList{QStringLiteral("data=read4"), QStringLiteral("fetch=refused"),
                                   QStringLiteral("http=refused"), QStringLiteral("qrc=refused")}));
    QCOMPARE(plain.requests, QStringList());
}

void TestStartPage::pageSendsNoUdp()
{
    // A STUN server on loopback: WebRTC asks it for the page's address over UDP, which no rule
    // for the page's requests sees.
    QUdpSocket stun;
    QVERIFY(stun.bind(QHostAddress::LocalHost, 0));
    UpdateServer server(&m_trusted);
    QVERIFY(server.listen());
    server.setPage(UpdatePath, QByteArray(R"html(<html><body><script>
        const report = what => fetch('/report?' + what);
        const peer = new RTCPeerConnection({iceServers: [{urls: 'stun:127.0.0.1:PORT'}]});
        let candidates = 0;
        peer.onicecandidate = e => { if (e.candidate) ++candidates; };
        peer.onicegatheringstatechange = () => {
            if (peer.iceGatheringState === 'complete') report('gathered=' + candidates);
        };
        peer.createDataChannel('channel');
        peer.createOffer().then(offer => peer.setLocalDescription(offer))
            .then(() => report('offered'), e => report('refused=' + e.name));
        </script></body></html>)html")
                                   .replace("PORT", QByteArray::number(stun.localPort())));
    const Checked checked = checkWith(server);
    QVERIFY(checked.view);
    const auto gathered = [&] {
        return server.reports().filter(QStringLiteral("gathered=")).value(0);
    };
    QVERIFY(waitUntil([&] { return stun.hasPendingDatagrams() || !gathered().isEmpty(); }, 30000));
    QVERIFY2(!stun.hasPendingDatagrams(),
             qPrintable(QStringLiteral("a UDP datagram of %1 bytes reached the STUN server")
                            .arg(stun.pendingDatagramSize())));
    QCOMPARE(gathered(), QStringLiteral("gathered=0"));
    QVERIFY2(server.reports().contains(QStringLiteral("offered")),
             qPrintable(server.reports().join(QLatin1Char(' '))));
}

void TestStartPage::invalidCertificateIsSaid()
{
    UpdateServer server(&m_untrusted);
    QVERIFY(server.listen());
    StartPage page(server.site(), QStringLiteral(WEBVIEW_PLUGIN));
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("Button3")), Qt::LeftButton);
    const QString said =
        QStringLiteral("The update page's certificate is not valid: ") + page.updateAddress();
    waitUntil([&] { return viewNotice(&page) == said; });
    QCOMPARE(viewNotice(&page), said);
}

void TestStartPage::contextMenuOffersOnlyCopy()
{
    UpdateServer server(&m_trusted);
    QVERIFY(server.listen());
    server.setPage(UpdatePath, R"html(<html><body style="margin:0">
        <a href="/elsewhere" style="display:block;height:100%">You have the latest version.</a>
        <script>addEventListener('contextmenu', () => fetch('/report?menu'));</script>
        )html" + InputProbe + "</body></html>");
    const Checked checked = checkWith(server);
    QVERIFY(checked.view);
    QVERIFY(waitForInput(checked.view, server));
    // The menu a right click brings up, by the texts of its entries; none when none comes
    // once the page has seen the click (the engine asks for a menu after the page's event).
    const auto menuFor = [&] {
        const auto asked = [&] { return server.reports().count(QStringLiteral("menu")); };
        const int before = asked();
        clickInView(checked.view, checked.view->rect().center(), Qt::RightButton);
        QStringList entries;
        if (!waitUntil([&] { return asked() > before; }) ||
            !waitUntil([] { return QApplication::activePopupWidget() != nullptr; }, 300))
            return entries;
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                if (!action->isSeparator() && action->isVisible())
                    entries << action->text().remove(QLatin1Char('&'));
            menu->close();
        }
        return entries;
    };
    QCOMPARE(menuFor(), QStringList());
    QTest::keyClick(surfaceOf(checked.view), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(waitUntil([&] { return shownPage(checked.view)->property("hasSelection").toBool(); },
                      10000));
    QCOMPARE(menuFor(), QStringList{QStringLiteral("Copy")});
}

void TestStartPage::stoppedPageIsSaidAndLoadsAgain_data()
{
    QTest::addColumn<QByteArray>("stop");
    QTest::addColumn<QString>("said");
    // The system ends a process that exhausts the machine's memory.
    QTest::newRow("killed") << QByteArray("kill")
                            << QStringLiteral(
                                   "The page was stopped (it may have run out of memory).");
    QTest::newRow("out of memory")
        << QByteArray("<script>setTimeout(() => { const a = []; for (;;) a.push(new "
                      "Array(1e6).fill(1.5)); }, 300);</script>")
        << QStringLiteral(
               "The page was stopped by the web engine (it may have run out of memory).");
}

void TestStartPage::stoppedPageIsSaidAndLoadsAgain()
{
    QFETCH(QByteArray, stop);
    QFETCH(QString, said);
    UpdateServer server(&m_trusted);
    QVERIFY(server.listen());
    const QByteArray script = stop == "kill" ? QByteArray() : stop;
    server.setPage(UpdatePath, "<html><body><p>the-page-text</p>" + script + "</body></html>");
    const Checked checked = checkWith(server);
    QVERIFY(checked.view);
    QAccessibleInterface* area = QAccessible::queryAccessibleInterface(
        checked.page->findChild<QWidget*>(QStringLiteral("WebBrowser1")));
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(checked.view);
    QVERIFY(!shown->state().invisible);
    if (stop == "kill") {
        const qint64 renderer = rendererOf(checked.view);
        QVERIFY(renderer > 0);
        QCOMPARE(::kill(static_cast<pid_t>(renderer), SIGKILL), 0);
    }
    waitUntil([&] { return viewNotice(checked.page.get()) == said; }, 60000);
    QCOMPARE(viewNotice(checked.page.get()), said);
    // What a screen reader reads is the line, and not the page that is gone.
    const QStringList heard = accessibleTexts(area);
    QVERIFY2(heard.contains(said), qPrintable(heard.join(QLatin1Char('|'))));
    QVERIFY(shown->state().invisible);

    server.setPage(UpdatePath, "<html><body>You have the latest version.</body></html>");
    QVERIFY(checkAgain(checked));
    QCOMPARE(viewNotice(checked.page.get()), QString());
}

void TestStartPage::pageCannotRefuseTheNextCheck()
{
    // A page that asks before it is left, once the user has clicked in it: the next check
    // still loads the update page.
    UpdateServer server(&m_trusted);
    QVERIFY(server.listen());
    server.setPage(UpdatePath, R"html(<html><body style="margin:0">
        <div id="here" style="position:fixed;left:0;top:0;width:100%;height:100%">here</div>
        <script>
        window.addEventListener('beforeunload', e => { e.preventDefault(); e.returnValue = ''; });
        document.getElementById('here').addEventListener('click', () => fetch('/report?clicked'));
        </script>)html" + InputProbe +
                                   "</body></html>");
    DialogWatch watch;
    const Checked checked = checkWith(server);
    QVERIFY(checked.view);
    QVERIFY(waitForInput(checked.view, server));
    clickInView(checked.view, checked.view->rect().center());
    QVERIFY(waitUntil([&] { return server.reports().contains(QStringLiteral("clicked")); }, 30000));

    QVERIFY(checkAgain(checked));
    QCOMPARE(watch.opened, QStringList());
}

// The first check where /dev/shm is not writable, run in a process of its own (with a
// read-only /dev/shm of its own); prints what the view says.
int checkWithoutSharedMemory()
{
    StartPage page(QStringLiteral("https://127.0.0.1:9"), QStringLiteral(WEBVIEW_PLUGIN));
    page.show();
    QTest::mouseClick(page.findChild<QPushButton*>(QStringLiteral("Button3")), Qt::LeftButton);
    std::fputs(qPrintable(viewNotice(&page) + QLatin1Char('\n')), stdout);
    return 0;
}

void TestStartPage::engineThatCannotStartIsSaid()
{
    QProcess child;
    QStringList arguments{QStringLiteral("--mount")};
    if (::geteuid() != 0)
        arguments << QStringLiteral("--map-root-user");
    arguments << QStringLiteral("sh") << QStringLiteral("-c")
              << QStringLiteral("mount -t tmpfs -o ro tmpfs /dev/shm && exec \"$0\" "
                                "--check-without-shared-memory")
              << QCoreApplication::applicationFilePath();
    child.start(QStringLiteral("unshare"), arguments);
    QVERIFY(child.waitForFinished(60000));
    const QString error = QString::fromLocal8Bit(child.readAllStandardError());
    if (error.contains(QLatin1String("unshare:")) || error.contains(QLatin1String("mount:")))
        QSKIP(qPrintable(QStringLiteral("no mount namespace here: ") + error.trimmed()));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit); // not ended by the engine
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed(),
             QStringLiteral("The web view cannot start: /dev/shm is not writable (Read-only "
                            "file system)."));
}

int main(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--check-without-shared-memory") == 0)
        return checkWithoutSharedMemory();
    TestStartPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startpage.moc"
