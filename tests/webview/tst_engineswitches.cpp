#include "EngineSwitches.h"

#include <QTest>

// The switches the engine is started with, whatever the user's environment adds: the engine
// takes the last of a switch given twice and reads nothing after a bare "--" as a switch.
class TestEngineSwitches : public QObject {
    Q_OBJECT

private slots:
    void viewSwitchesHoldWhateverTheUserSet_data();
    void viewSwitchesHoldWhateverTheUserSet();
};

namespace {
const QString Udp = QStringLiteral("--force-webrtc-ip-handling-policy=disable_non_proxied_udp");
const QString Gpu = QStringLiteral("--disable-gpu");
} // namespace

void TestEngineSwitches::viewSwitchesHoldWhateverTheUserSet_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("engine"); // the switches the engine reads, in order

    QTest::newRow("none") << QString() << QStringList{Udp, Gpu};
    QTest::newRow("blanks only") << QStringLiteral("   ") << QStringList{Udp, Gpu};
    QTest::newRow("the user's kept before the view's")
        << QStringLiteral("--js-flags=--max-old-space-size=64  --lang=de")
        << QStringList{QStringLiteral("--js-flags=--max-old-space-size=64"),
                       QStringLiteral("--lang=de"), Udp, Gpu};
    QTest::newRow("a policy of the user's is dropped")
        << QStringLiteral("--force-webrtc-ip-handling-policy=default "
                          "-force-webrtc-ip-handling-policy --disable-gpu")
        << QStringList{Udp, Gpu};
    QTest::newRow("a quoted blank stays in its switch")
        << QStringLiteral("--user-agent=\"a b\" x\"y z\"")
        << QStringList{QStringLiteral("--user-agent=a b"), QStringLiteral("xy z"), Udp, Gpu};
    QTest::newRow("an unclosed quote does not take the view's")
        << QStringLiteral("--user-agent=\"a b")
        << QStringList{QStringLiteral("--user-agent=a b"), Udp, Gpu};
    QTest::newRow("before the end of the switches")
        << QStringLiteral("--lang=de -- --force-webrtc-ip-handling-policy=default")
        << QStringList{QStringLiteral("--lang=de"), Udp, Gpu, QStringLiteral("--"),
                       QStringLiteral("--force-webrtc-ip-handling-policy=default")};
}

void TestEngineSwitches::viewSwitchesHoldWhateverTheUserSet()
{
    QFETCH(QString, user);
    QFETCH(QStringList, engine);
    const QString merged = withViewSwitches(user);
    QCOMPARE(splitEngineSwitches(merged), engine);
    // Set again on what it gave (a second view, a restart from the same environment): the same.
    QCOMPARE(withViewSwitches(merged), merged);
}

QTEST_GUILESS_MAIN(TestEngineSwitches)
#include "tst_engineswitches.moc"
