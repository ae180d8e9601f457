// The update check in the real window on X11 (under a virtual X server): the web view comes
// from its plugin and shows a page, without bringing the program down. Headless runs cannot
// show this: there the web engine never looks for OpenGL.

#include "ApplicationSetup.h"
#include "SelectorApplication.h"
#include "StartPage.h"
#include "Unit1.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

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
    // Without a network the view loads its own error page: a finished load either way.
    QVERIFY(loaded.wait(60000));
    QVERIFY(
        form.findChild<QWidget*>(QStringLiteral("WebBrowser1"))->findChildren<QWidget*>().size() >
        0);
}

int main(int argc, char* argv[])
{
    SelectorApplication application(argc, argv);
    prepareApplication();
    TestWebViewX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webview_x11.moc"
