// The update check in the real window on X11 (under a virtual X server): the web view comes
// from its plugin and shows a page, without bringing the program down. Headless runs cannot
// show this: there the web engine never looks for OpenGL.

#include "ApplicationSetup.h"
#include "SelectorApplication.h"
#include "StartPage.h"
#include "Unit1.h"

#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The user's home for this run: what the update check writes to disk lands here.
QTemporaryDir& home()
{
    static QTemporaryDir folder;
    return folder;
}

// The files under `folder`, relative to it.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

class TestWebViewX11 : public QObject {
    Q_OBJECT

private slots:
    void checkVersionShowsAPage();
};

void TestWebViewX11::checkVersionShowsAPage()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs X11");
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* start = form.findChild<StartPage*>(QStringLiteral("TabSheet1"));
    QSignalSpy loaded(start, &StartPage::updatePageLoaded);
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Button3")), Qt::LeftButton);
    // The engine did not start: the cause, in one line.
    if (auto* notice = form.findChild<QLabel*>(QStringLiteral("WebViewNotice"));
        notice && notice->isVisible())
        QFAIL(qPrintable(notice->text()));
    // Without a network the view loads its own error page: a finished load either way.
    QVERIFY(loaded.wait(60000));
    QVERIFY(
        form.findChild<QWidget*>(QStringLiteral("WebBrowser1"))->findChildren<QWidget*>().size() >
        0);

    // On disk, only the engine's certificate store, where it looks for the certificates the
    // user trusts; it makes an empty one when there is none.
    QTest::qWait(2000);
    QStringList written = filesUnder(home().path());
    written.removeIf(
        [](const QString& file) { return file.startsWith(QLatin1String(".pki/nssdb/")); });
    QVERIFY2(written.isEmpty(), qPrintable(QStringLiteral("written into the home folder: ") +
                                           written.join(QStringLiteral(", "))));
}

int main(int argc, char* argv[])
{
    if (!home().isValid())
        return 1;
    qputenv("HOME", home().path().toLocal8Bit());
    qunsetenv("XDG_CACHE_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
    SelectorApplication application(argc, argv);
    prepareApplication();
    TestWebViewX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webview_x11.moc"
