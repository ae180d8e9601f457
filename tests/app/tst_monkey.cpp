// A monkey at the keyboard and mouse: the real window, headless, driven by a seeded,
// reproducible stream of random keys, typed texts and clicks over every page, with every
// message box answered. It passes when the program neither crashes nor hangs, no error escapes
// a handler (the error net's box is the program's own fault, never the user's), and a search
// with known values afterwards gives the known rows.

#include "ApplicationSetup.h"
#include "ErrorNet.h"
#include "PageControl.h"
#include "RecordingBrowser.h"
#include "SelectGrid.h"
#include "SelectorApplication.h"
#include "Unit1.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <random>

// The error net's messages: what escaped a handler is kept, then shown in the real box.
class EscapedErrors : public Messages {
public:
    explicit EscapedErrors(Messages& shown)
        : m_shown(shown)
    {
    }
    void warning(const QString& text) override { m_shown.warning(text); }
    void information(const QString& text) override { m_shown.information(text); }
    void error(const QString& message) override
    {
        messages.append(message);
        m_shown.error(message);
    }
    QStringList messages;

private:
    Messages& m_shown;
};

class TestMonkey : public QObject {
    Q_OBJECT

private slots:
    void randomUseLeavesTheWindowWorking();

private:
    QString randomText(std::mt19937& random);
};

QString TestMonkey::randomText(std::mt19937& random)
{
    static const QStringList pieces = {
        QStringLiteral("0"),          QStringLiteral("7"),      QStringLiteral("24"),
        QStringLiteral("30"),         QStringLiteral("-"),      QStringLiteral("+"),
        QStringLiteral("."),          QStringLiteral(","),      QStringLiteral("e5"),
        QStringLiteral("E-3"),        QStringLiteral("$"),      QStringLiteral("0x"),
        QStringLiteral("1F"),         QStringLiteral("abc"),    QStringLiteral(" "),
        QStringLiteral("2147483648"), QStringLiteral("\u03a9"), QStringLiteral("\u20ac"),
        QStringLiteral("\u4e2d"),     QStringLiteral("'\"<b>")};
    QString text;
    const int parts = std::uniform_int_distribution<int>(1, 6)(random);
    for (int i = 0; i < parts; ++i)
        text += pieces.at(std::uniform_int_distribution<int>(0, pieces.size() - 1)(random));
    if (std::uniform_int_distribution<int>(0, 40)(random) == 0)
        text += QString(2000, QLatin1Char('9')); // a very long paste
    return text;
}

void TestMonkey::randomUseLeavesTheWindowWorking()
{
    const unsigned seed = qEnvironmentVariableIsSet("MONKEY_SEED")
                              ? qEnvironmentVariableIntValue("MONKEY_SEED")
                              : 20261218u;
    const int events = qEnvironmentVariableIsSet("MONKEY_EVENTS")
                           ? qEnvironmentVariableIntValue("MONKEY_EVENTS")
                           : 3000;
    qInfo("monkey seed %u, %d events", seed, events);
    std::mt19937 random(seed);

    RecordingBrowser browser;
    TForm1 form; // with real message boxes
    EscapedErrors escaped(form.messages());
    ErrorNet::setMessages(&escaped);
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    // Every box is answered as soon as it opens, and a list left open is closed.
    int boxes = 0;
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxes;
            box->button(QMessageBox::Ok)->click();
        }
    });
    answer.start(2);

    static const int keys[] = {Qt::Key_Tab,      Qt::Key_Backtab,  Qt::Key_Left,      Qt::Key_Right,
                               Qt::Key_Up,       Qt::Key_Down,     Qt::Key_Home,      Qt::Key_End,
                               Qt::Key_PageUp,   Qt::Key_PageDown, Qt::Key_Return,    Qt::Key_Space,
                               Qt::Key_Escape,   Qt::Key_Delete,   Qt::Key_Backspace, Qt::Key_F4,
                               Qt::Key_Asterisk, Qt::Key_Minus,    Qt::Key_A,         Qt::Key_N,
                               Qt::Key_T};
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < events; ++i) {
        if (!QApplication::activeModalWidget() && !form.isActiveWindow()) {
            form.activateWindow();                         // as a desktop would after a box closes
            (void)QTest::qWaitForWindowActive(&form, 200); // a box may still be closing: go on
        }
        const int kind = std::uniform_int_distribution<int>(0, 99)(random);
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
        if (QWidget* popup = QApplication::activePopupWidget())
            focus = popup;
        if (kind < 40) {
            const QPoint at(std::uniform_int_distribution<int>(0, form.width() - 1)(random),
                            std::uniform_int_distribution<int>(0, form.height() - 1)(random));
            QWidget* target = form.childAt(at) ? form.childAt(at) : &form;
            const QPoint local = target->mapFrom(&form, at);
            const int how = std::uniform_int_distribution<int>(0, 9)(random);
            if (how == 0)
                QTest::mouseClick(target, Qt::RightButton, {}, local);
            else if (how == 1)
                QTest::mouseDClick(target, Qt::LeftButton, {}, local);
            else
                QTest::mouseClick(target, Qt::LeftButton,
                                  how == 2 ? Qt::ShiftModifier : Qt::NoModifier, local);
        } else if (kind < 70) {
            const int key =
                keys[std::uniform_int_distribution<int>(0, std::size(keys) - 1)(random)];
            const int modifier = std::uniform_int_distribution<int>(0, 7)(random);
            const Qt::KeyboardModifiers mods = modifier == 0   ? Qt::ControlModifier
                                               : modifier == 1 ? Qt::ShiftModifier
                                               : modifier == 2
                                                   ? (Qt::ControlModifier | Qt::ShiftModifier)
                                                   : Qt::NoModifier;
            // With its text given, so QTest need not guess one for keys such as F4.
            const QString text = key >= Qt::Key_A && key <= Qt::Key_Z
                                     ? QString(QChar(key)).toLower()
                                 : key == Qt::Key_Space    ? QStringLiteral(" ")
                                 : key == Qt::Key_Asterisk ? QStringLiteral("*")
                                 : key == Qt::Key_Minus    ? QStringLiteral("-")
                                                           : QString();
            QTest::sendKeyEvent(QTest::Click, focus, static_cast<Qt::Key>(key), text, mods);
        } else {
            // Typed key by key; characters beyond ASCII arrive as text, as an input method sends
            // them.
            for (QChar c : randomText(random)) {
                if (c.unicode() < 128)
                    QTest::keyClick(focus, c.toLatin1());
                else
                    QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_unknown, QString(c),
                                        Qt::NoModifier);
            }
        }
        if (i % 50 == 0)
            QCoreApplication::processEvents();
    }
    QTest::qWait(50);
    answer.stop();
    qInfo("%d boxes answered, %d data sheets opened, %lld ms", boxes, int(browser.opened.size()),
          clock.elapsed());
    QVERIFY2(escaped.messages.isEmpty(), qPrintable(QStringLiteral("errors escaped a handler: ") +
                                                    escaped.messages.join(QStringLiteral(" | "))));

    // The window still answers: a search with known values gives the known rows.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    auto* pages = form.findChild<PageControl*>(QStringLiteral("PageControl1"));
    pages->setCurrentIndex(3);
    const char* names[] = {"DO_Ui",           "DO_Ii",        "DO_Pi",
                           "DO_Solenoid_Res", "DO_Cable_Res", "DO_Minimum_Current"};
    const char* values[] = {"30", "200", "1500", "100", "20", "20"};
    for (int i = 0; i < 6; ++i)
        form.findChild<QLineEdit*>(QLatin1String(names[i]))->setText(QLatin1String(values[i]));
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("DO_Find")), Qt::LeftButton);
    auto* grid = form.findChild<SelectGrid*>(QStringLiteral("StringGrid1"));
    QStringList models;
    for (int r = 0; r < grid->rowCount(); ++r)
        models.append(grid->item(r, 0) ? grid->item(r, 0)->text() : QString());
    QCOMPARE(models, (QStringList{QStringLiteral("KV506C"), QStringLiteral("KV506C"),
                                  QStringLiteral("KV528C"), QStringLiteral("KV528C"),
                                  QStringLiteral("KV537C"), QStringLiteral("KV537C"),
                                  QStringLiteral("KV537C")}));
    ErrorNet::setMessages(nullptr);
}

int main(int argc, char* argv[])
{
    SelectorApplication application(argc, argv);
    prepareApplication();
    TestMonkey test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_monkey.moc"
