/*
 * Checks how messages reach the user. A table of endings goes through errorBoxText; real modal
 * boxes are opened through QtMessages, then read and closed from inside by a timer; and a click
 * handler that throws runs under ErrorNet::guarded, with a RecordingMessages to catch the reports.
 * Only that last test sets ErrorNet's message receiver, and it takes it back at the end.
 */
#include "ErrorNet.h"
#include "QtMessages.h"
#include "RecordingMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

class TestMessages : public QObject {
    Q_OBJECT

private slots:
    void errorTextGetsAFullStop_data();
    void errorTextGetsAFullStop();
    void realBoxesHaveTitleIconAndOneButton_data();
    void realBoxesHaveTitleIconAndOneButton();
    void guardedHandlerReportsAndGoesOn();
};

// a table of cases, one row a line (kept as written):
// clang-format off
void TestMessages::errorTextGetsAFullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    // The code of the last character decides: from the slash (47) up, the endings tried here gain
    // a stop; from the full stop (46) down, such as the comma (44) or the blank (32), the text
    // stays as it is.
    QTest::newRow("letter") << "Floating point division by zero" << "Floating point division by zero.";
    QTest::newRow("digit") << "code 42" << "code 42.";
    QTest::newRow("slash, just after the full stop") << "a/" << "a/.";
    QTest::newRow("colon") << "a:" << "a:.";
    QTest::newRow("question mark") << "why?" << "why?.";
    QTest::newRow("bracket") << "[x]" << "[x].";
    QTest::newRow("underscore") << "x_" << "x_.";
    // The two bytes decode to one character, U+00E9 (233), which must not count as negative when
    // compared.
    QTest::newRow("above 127") << QString::fromUtf8("caf\xc3\xa9") << QString::fromUtf8("caf\xc3\xa9.");
    QTest::newRow("quote, typed text at the end") << "'$1F'" << "'$1F'";
    QTest::newRow("full stop") << "Done." << "Done.";
    QTest::newRow("blank") << "x " << "x ";
    QTest::newRow("closing parenthesis") << "(x)" << "(x)";
    QTest::newRow("comma") << "a," << "a,";
    QTest::newRow("minus") << "a-" << "a-";
    QTest::newRow("exclamation mark") << "Stop!" << "Stop!";
    QTest::newRow("empty") << "" << "";
}
// clang-format on

void TestMessages::errorTextGetsAFullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(errorBoxText(message), shown);
}

// a table of cases, one row a line (kept as written):
// clang-format off
void TestMessages::realBoxesHaveTitleIconAndOneButton_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("text");

    QTest::newRow("warning") << 0 << "Warning" << int(QMessageBox::Warning) << "Please fill in all fields";
    QTest::newRow("information") << 1 << "Information" << int(QMessageBox::Information) << "None found";
    // The text shown, not the text passed: the test calls error() without the stop, which the box
    // has to add.
    QTest::newRow("error") << 2 << "Orvane Isolator Selector" << int(QMessageBox::Critical)
                           << "Floating point division by zero.";
}
// clang-format on

void TestMessages::realBoxesHaveTitleIconAndOneButton()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(int, icon);
    QFETCH(QString, text);

    QWidget owner;
    owner.show();
    QtMessages messages(&owner, messageWording(QStringLiteral("Orvane Isolator Selector")));

    // The box is modal: look at it from inside its own event loop, then press OK.
    QString seenTitle, seenText;
    // No icon has this value, so a box that was never seen fails the comparison.
    int seenIcon = -1;
    QMessageBox::StandardButtons seenButtons;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll.stop();
        seenTitle = box->windowTitle();
        seenText = box->text();
        seenIcon = box->icon();
        seenButtons = box->standardButtons();
        // Ends the box's own loop, so that the blocked call below returns and the comparisons can
        // run.
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    QTimer::singleShot(5000, &poll, &QTimer::stop); // never close a later box

    if (kind == 0)
        messages.warning(text);
    else if (kind == 1)
        messages.information(text);
    else
        messages.error(QStringLiteral("Floating point division by zero"));

    QCOMPARE(seenTitle, title);
    QCOMPARE(seenIcon, icon);
    QCOMPARE(seenText, text);
    QCOMPARE(seenButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void TestMessages::guardedHandlerReportsAndGoesOn()
{
    RecordingMessages messages;
    ErrorNet::setMessages(&messages);
    QPushButton failing(QStringLiteral("fail"));
    int runs = 0;
    connect(&failing, &QPushButton::clicked, this, ErrorNet::guarded([&] {
        // Counted before the throw, so the count shows that the handler was entered, not that it
        // finished.
        ++runs;
        throw std::runtime_error("Access violation at address 0");
    }));
    failing.click();
    // A second click shows that the first exception left the button and its handler working.
    failing.click();
    // Shown from the event loop, one box after the other.
    QTRY_COMPARE(messages.shown.size(), 2);
    QCOMPARE(runs, 2);
    QCOMPARE(messages.shown.first(), QStringLiteral("error: Access violation at address 0."));
    // The receiver is a local of this test, so the pointer must not outlive it.
    ErrorNet::setMessages(nullptr);
}

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
