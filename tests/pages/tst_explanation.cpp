// The explanation window the Digital Output page opens, and the PDF record it saves.

#include "DigitalOutputFixture.h"
#include "QtMessages.h"

#include <QAccessible>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/inotify.h>
#include <unistd.h>

// Each test opens the explanation from the page and reads its labels, its table or a PDF saved
// from it. For the PDF, pdftotext has to be installed. Boxes are recorded by the fixture, apart
// from the test that needs to know who owns a real one.
class TestExplanation : public QObject, private DigitalOutputFixture {
    Q_OBJECT

private slots:
    // Runs once, before the first init(), so the name is already set when a page is opened.
    void initTestCase()
    {
        // The record names the program as the window's set-up does.
        QCoreApplication::setApplicationName(QStringLiteral("Orvane Isolator Selector"));
    }
    void init() { openPage(); }
    void cleanup() { closePage(); }

    void explanationFollowsTheSearches();
    void explanationTableCopies();
    void recordIsSavedAsPdf();
    void failedSaveIsSaidAndLeavesNoFile();
    void failedSaveBoxBelongsToTheExplanation();
    void saveDialogNeverReadsTheFilesItLists();
    void screenReaderReadsTheTextsShown();
    void recordKeepsLongValuesAndNamesWhole();
    void recordDatesInOneFormInEveryLocale();

private:
    // The text of the record saved from `window`, as pdftotext lays it out.
    QString savedText(ExplanationWindow* window);
};

// Each value's name stays whole on one line.
static bool namesWhole(const QString& recordText)
{
    // pdftotext keeps the line breaks of the page, so a name such as "Cable Resistance:" that was
    // wrapped would no longer be found in one piece.
    for (const char* name :
         {"Ui:", "Ii:", "Pi:", "Coil Resistance:", "Cable Resistance:", "Min. Exciting Current:"})
        if (!recordText.contains(QLatin1String(name)))
            return false;
    return true;
}

// Returns an empty text when saving fails or when pdftotext can't run or reports an error. Callers
// must check for that before they search the text.
QString TestExplanation::savedText(ExplanationWindow* window)
{
    // The folder and the PDF in it are deleted on return, so the text has to be read before that.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("record.pdf"));
    if (!window->saveAsPdf(path))
        return QString();
    QProcess reader;
    // The last argument, a single dash, sends the text to standard output, where it is read below.
    reader.start(QStringLiteral("pdftotext"),
                 {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!reader.waitForFinished() || reader.exitCode() != 0)
        return QString();
    return QString::fromUtf8(reader.readAllStandardOutput());
}

// One window stays open through a series of searches, and its headline and table must follow each
// of them. The steps build on the values left by the step before.
void TestExplanation::explanationFollowsTheSearches()
{
    setTypicalValve();
    field("DO_Ui")->setFocus();
    ExplanationWindow* window = openExplanation(); // from a field: anywhere on the page
    QVERIFY(window);
    QVERIFY(!window->isModal());
    // The label is looked up and read at each call, so the lambda gives the text as it is now.
    const auto headline = [&] {
        return window->findChild<QLabel*>(QStringLiteral("ExplanationHeadline"))->text();
    };
    QCOMPARE(headline(), QStringLiteral("No search has been made yet."));

    click("DO_Find");
    QCOMPARE(headline(), QStringLiteral("7 of 17 configurations suit this application."));
    // The margin is 43.2 - 20 = 23.2 mA. The share of 116.2 % comes from the unrounded current,
    // since 23.2 / 20 would give 116.0 %.
    QCOMPARE(grid()->item(0, 3)->toolTip(),
             QStringLiteral("Delivers 43.2 mA, margin 23.2 mA (116.2 %), cable up to 571 Ohm"));
    auto* table = window->findChild<QTableWidget*>(QStringLiteral("ExplanationTable"));
    // The table lists the rejected configurations too, so row 2 is the third configuration. The
    // grid holds only the seven that suit.
    QCOMPARE(table->item(2, 2)->text(), QStringLiteral("Max current 222.3 mA is above Ii 200 mA"));
    // A minimum of 10^-305 mA: a share beyond a double is not given, as none is for 0.
    field("DO_Minimum_Current")
        ->setText(QStringLiteral("0,") + QString(304, QLatin1Char('0')) + QStringLiteral("1"));
    click("DO_Find");
    QCOMPARE(table->item(0, 4)->text(), QStringLiteral("43.2 mA"));
    field("DO_Minimum_Current")->setText(QStringLiteral("20"));
    click("DO_Find");

    // A search that ends in a box keeps the box and explains why.
    field("DO_Minimum_Current")->setText(QStringLiteral("500"));
    click("DO_Find");
    QCOMPARE(m_messages->shown,
             QStringList{QStringLiteral(
                 "information: No model corresponding to your parameters was found")});
    QCOMPARE(headline(), QStringLiteral("No model corresponding to your parameters was found. "
                                        "Each configuration fails the test shown."));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Not suitable"));
    QCOMPARE(table->item(0, 2)->text(),
             QStringLiteral("Delivers less than the 500 mA needed (loop 474 Ohm)"));
    // The delivered current is given even for a configuration that fails, so the user sees how far
    // it falls short of 500 mA.
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("43.2 mA"));

    field("DO_Pi")->clear();
    click("DO_Find");
    QCOMPARE(headline(), QStringLiteral("Please fill in all fields. No configuration was tested."));
    // The verdicts of the previous search are removed, because nothing was tested this time.
    QCOMPARE(table->item(0, 1)->text(), QString());

    // "list all" explains against the values typed, when they read.
    field("DO_Pi")->setText(QStringLiteral("1500"));
    click("Button2");
    QVERIFY(headline().startsWith(
        QStringLiteral("All 17 configurations are listed, whatever the values.")));
    // Here the grid lists rejected configurations as well, and the tooltip gives the reason on
    // their rows.
    QCOMPARE(grid()->item(2, 0)->toolTip(),
             QStringLiteral("Not suitable: Max current 222.3 mA is above Ii 200 mA"));

    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(!window->isVisible());
}

void TestExplanation::explanationTableCopies()
{
    setTypicalValve();
    click("DO_Find");
    // The comma sets the focus first and then opens the window, so the command comes from the grid
    // and not from a field.
    ExplanationWindow* window = (grid()->setFocus(), openExplanation());
    QVERIFY(window);
    auto* table = window->findChild<QTableWidget*>(QStringLiteral("ExplanationTable"));
    table->selectRow(0);
    // Select adds to the selection instead of replacing it, so rows 0 and 2 are selected and row 1
    // between them is left out.
    table->selectionModel()->select(table->model()->index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table->setFocus();
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    // A rejected configuration without figures still gets its tabs, so the columns stay aligned
    // when the text is pasted into a sheet.
    QCOMPARE(
        QApplication::clipboard()->text(),
        QStringLiteral("Configuration\tVerdict\tWhy\tDelivered\tMargin\tLargest cable\n"
                       "KV506C/1\tSuitable\tPasses every test\t43.2 mA\t23.2 mA (116.2 %)\t"
                       "571 Ohm\n"
                       "KV506C/3\tNot suitable\tMax current 222.3 mA is above Ii 200 mA\t\t\t\n"));
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("ExplanationCopyAll")),
                      Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text().count(QLatin1Char('\n')), 1 + 17);
}

void TestExplanation::recordIsSavedAsPdf()
{
    setTypicalValve();
    // Written with a decimal that adds nothing, so the record can be seen to show the value as
    // typed, 200,0, and not a reformatted 200.
    field("DO_Ii")->setText(QStringLiteral("200,0"));
    click("DO_Find");
    ExplanationWindow* window = (grid()->setFocus(), openExplanation());
    QVERIFY(window);
    QTemporaryDir folder;
    // The space in the name checks that the path is used as it is.
    const QString path = folder.filePath(QStringLiteral("loop 12.pdf"));
    QVERIFY(window->saveAsPdf(path));
    QCOMPARE(m_messages->shown, QStringList());

    QProcess reader;
    reader.start(QStringLiteral("pdftotext"),
                 {QStringLiteral("-layout"), path, QStringLiteral("-")});
    QVERIFY2(reader.waitForFinished(), "pdftotext (poppler-utils) did not run");
    QCOMPARE(reader.exitCode(), 0);
    // simplified() turns each run of spaces and line breaks into one space, so column gaps and
    // wrapped lines don't matter below.
    const QString text = QString::fromUtf8(reader.readAllStandardOutput()).simplified();
    for (const char* expected :
         {"Orvane Isolator Selector version", "Ii: 200,0 mA", "Min. Exciting Current: 20 mA",
          "7 of 17 configurations suit this application.",
          "Suitable configurations: KV506C/1, KV506C/2, KV528C/1, KV528C/2, KV537C/1, KV537C/2, "
          "KV537C/3",
          "KV506C/1 Suitable Passes every test 43.2 mA 23.2 mA (116.2 %) 571 Ohm",
          "KV537C/10 Not suitable Max current 550 mA is above Ii 200 mA"})
        QVERIFY2(text.contains(QLatin1String(expected)), qPrintable(text));
}

void TestExplanation::failedSaveIsSaidAndLeavesNoFile()
{
    click("Button2");
    ExplanationWindow* window = (grid()->setFocus(), openExplanation());
    QVERIFY(window);
    QTemporaryDir folder;
    // The subfolder does not exist, so the file can't be created, whatever rights the user running
    // the test has.
    const QString path = folder.filePath(QStringLiteral("missing/record.pdf"));
    QVERIFY(!window->saveAsPdf(path));
    QCOMPARE(m_messages->shown.size(), 1);
    // Only the beginning is compared, because the reason after the colon is not fixed here.
    QVERIFY2(m_messages->shown.first().startsWith(
                 QStringLiteral("error: The record could not be saved as ") + path +
                 QStringLiteral(": ")),
             qPrintable(m_messages->shown.first()));
    // Neither a partial file nor the absent subfolder may have been created.
    QVERIFY(QDir(folder.path()).isEmpty());
}

void TestExplanation::failedSaveBoxBelongsToTheExplanation()
{
    // With real boxes, owned by the main window as the program makes them.
    QWidget main;
    QtMessages boxes(&main, messageWording(QStringLiteral("Orvane Isolator Selector")));
    auto* page = new DigitalOutputPage(boxes, Site, &main);
    main.resize(617, 437);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    page->showExplanation();
    ExplanationWindow* window = page->explanationWindow();
    // The explanation has to be the active window before saving, as it is when a user presses its
    // button.
    QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }));

    // Stays null if no box appears, and the comparison at the end then fails.
    QWidget* boxOwner = nullptr;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxOwner = box->parentWidget();
            box->button(QMessageBox::Ok)->click();
        }
    });
    poll.start(10);
    QTemporaryDir folder;
    // The call does not return while the box is open. The timer closes the box from the box's own
    // event loop.
    QVERIFY(!window->saveAsPdf(folder.filePath(QStringLiteral("missing/record.pdf"))));
    poll.stop();
    QCOMPARE(boxOwner, window);
}

void TestExplanation::saveDialogNeverReadsTheFilesItLists()
{
    // Guessing a file's type from its contents can block for good (files under /proc): the
    // dialog must list files without opening them. Files whose names say nothing of their
    // type would be read to guess it; the dialog shows only the PDF document, yet looks at
    // every file.
    QTemporaryDir folder;
    for (const char* name : {"notes", "loop.dat", "earlier record.pdf"}) {
        QFile file(folder.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("%PDF-1.4\n") > 0);
    }
    // The watch starts after the files were written, so the test's own opening of them is not
    // counted. Without blocking, read() fails once the queue is empty, which ends the loop below.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(folder.path()).constData(), IN_OPEN) >= 0);

    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(folder.path())); // where the dialog opens
    click("Button2");
    ExplanationWindow* window = (grid()->setFocus(), openExplanation());
    QVERIFY(window);
    // Stays -1 if the dialog or its file model is never found, so an empty list of opened files
    // can't pass for success on its own.
    int listed = -1;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before the waits below, since they run the event loop and the timer would enter
        // this lambda again.
        poll.stop();
        auto* model = dialog->findChild<QFileSystemModel*>();
        (void)QTest::qWaitFor(
            [&] { return model && model->rowCount(model->index(folder.path())) == 1; });
        QTest::qWait(500); // time for the icons and types, fetched in the background
        listed = model ? model->rowCount(model->index(folder.path())) : -1;
        dialog->reject();
    });
    poll.start(20);
    // Returns only when the dialog has been closed by the lambda. HOME is put back after that.
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("ExplanationSavePdf")),
                      Qt::LeftButton);
    qputenv("HOME", home);
    QCOMPARE(listed, 1);

    QStringList opened;
    char events[4096];
    for (ssize_t size; (size = read(watch, events, sizeof events)) > 0;)
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            // Opening the watched folder itself gives an event without a name. Only events with a
            // name concern a file in it.
            if (event->len > 0)
                opened << QFile::decodeName(event->name);
            // Events vary in length: a fixed head, then `len` bytes of name including its padding.
            // Both have to be skipped to reach the next event.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    close(watch);
    QCOMPARE(opened, QStringList());
}

void TestExplanation::screenReaderReadsTheTextsShown()
{
    setTypicalValve();
    click("DO_Find");
    ExplanationWindow* window = (grid()->setFocus(), openExplanation());
    QVERIFY(window);
    // The accessible name must be the text itself. A fixed name would hide the result from a
    // screen reader.
    for (const char* name : {"ExplanationHeadline", "ExplanationValues"}) {
        auto* label = window->findChild<QLabel*>(QLatin1String(name));
        QVERIFY(!label->text().isEmpty());
        QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name),
                 label->text());
    }
}

void TestExplanation::recordKeepsLongValuesAndNamesWhole()
{
    // The entry check passes a cable typed with many leading zeros; the record must still
    // show every digit of it, wrapped onto more lines if need be.
    const QString cable = QString(110, QLatin1Char('0')) + QStringLiteral("20");
    setTypicalValve();
    field("DO_Cable_Res")->setText(cable);
    click("DO_Find");
    ExplanationWindow* window = (grid()->setFocus(), openExplanation());
    QVERIFY(window);
    const QString text = savedText(window);
    QVERIFY2(!text.isEmpty(), "the record was not saved, or pdftotext (poppler-utils) failed");
    QString joined = text;
    // Wrapping puts line breaks inside the number and layout adds spaces, so all white space is
    // removed, also from the name and unit in the text looked for.
    joined.remove(QRegularExpression(QStringLiteral("\\s")));
    QVERIFY2(joined.contains(QStringLiteral("CableResistance:") + cable + QStringLiteral("Ohm")),
             qPrintable(text));
    QVERIFY2(namesWhole(text), qPrintable(text));
}

void TestExplanation::recordDatesInOneFormInEveryLocale()
{
    // A default QLocale takes the current default, which is kept here to be put back.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    click("Button2");
    ExplanationWindow* window = (grid()->setFocus(), openExplanation());
    QVERIFY(window);
    const QString text = savedText(window);
    // Put back before the text is checked, because a failing check leaves the function at once.
    QLocale::setDefault(before);
    // Group 1 is the date and time in ISO form and group 2 the offset from UTC. A German date such
    // as 31.12.2024 would not match.
    const QRegularExpression versionLine(QStringLiteral(
        "version [^\\n]*, (\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)(Z|[+-]\\d\\d:\\d\\d)\\n"));
    const QRegularExpressionMatch match = versionLine.match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));
    QVERIFY2(namesWhole(text), qPrintable(text));
    // Only group 1 is parsed. Without an offset it counts as local time, which suits the
    // comparison with the current local time.
    const QDateTime madeAt = QDateTime::fromString(match.captured(1), Qt::ISODate);
    QVERIFY(madeAt.isValid());
    // Ten minutes either way leave room for a slow run, but not for a time that is off by a whole
    // hour.
    QVERIFY(qAbs(madeAt.secsTo(QDateTime::currentDateTime())) < 600);
}

QTEST_MAIN(TestExplanation)
#include "tst_explanation.moc"
