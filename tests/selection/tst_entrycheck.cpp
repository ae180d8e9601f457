/*
 * Puts each case of one data file to the entry check in three ways: its direct answer against the
 * stored one, its settled text checked a second time, and that text given to the number reader.
 * The last two need only the typed text, so a new case extends them without further expected
 * values. Qt runs the matching _data() function before each test.
 */
#include "CaseTable.h"
#include "EntryCheck.h"
#include "NumberText.h"

#include <QTest>

using selection::CheckEntry;

class TestEntryCheck : public QObject {
    Q_OBJECT

private slots:
    void checksTypedText_data();
    void checksTypedText();
    void settledTextPassesAgain_data() { checksTypedText_data(); }
    void settledTextPassesAgain();
    void passedTextReadsUnlessHexadecimal_data() { checksTypedText_data(); }
    void passedTextReadsUnlessHexadecimal();
};

void TestEntryCheck::checksTypedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // the field's text while a warning is up
    QTest::addColumn<bool>("warn");

    const cases::CaseTable table = cases::ReadCaseTable(ORVANE_CASES_DIR "/entry-check.tsv");
    QVERIFY2(table.error.empty(), table.error.c_str());
    // Pins the column order that c[0] to c[3] rely on; the reader has already refused rows of
    // another length.
    QCOMPARE(table.columns, (std::vector<std::string>{"name", "typed", "shown", "warn"}));
    for (const std::vector<std::string>& c : table.rows) {
        // Without this, a misspelt flag would count as false.
        QVERIFY2(c[3] == "true" || c[3] == "false", c[0].c_str());
        QTest::newRow(c[0].c_str())
            << QString::fromStdString(c[1]) << QString::fromStdString(c[2]) << (c[3] == "true");
    }
}

void TestEntryCheck::checksTypedText()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, warn);
    const selection::EntryCheckResult result = CheckEntry(typed.toStdString());
    QCOMPARE(QString::fromStdString(result.text), shown);
    QCOMPARE(result.warn, warn);
    // A warned entry settles to "0", whatever text is shown meanwhile.
    QCOMPARE(QString::fromStdString(result.finalText()), warn ? QStringLiteral("0") : shown);
}

void TestEntryCheck::settledTextPassesAgain()
{
    // Leaving a field twice changes nothing the second time.
    QFETCH(QString, typed);
    const std::string settled = CheckEntry(typed.toStdString()).finalText();
    const selection::EntryCheckResult again = CheckEntry(settled);
    QCOMPARE(again.warn, false);
    QCOMPARE(again.text, settled);
}

void TestEntryCheck::passedTextReadsUnlessHexadecimal()
{
    // Of the texts a field holds once it has been left, only the hexadecimal forms the check
    // lets through are beyond the rule's reader.
    QFETCH(QString, typed);
    const std::string settled = CheckEntry(typed.toStdString()).finalText();
    const bool hexadecimal = settled.find_first_of("$xX") != std::string::npos;
    // Compares both ways: text with $, x or X must fail to read, and other text, including the "0"
    // after a warning, must read.
    QCOMPARE(selection::ReadNumber(settled).has_value(), !hexadecimal);
}

QTEST_GUILESS_MAIN(TestEntryCheck)
#include "tst_entrycheck.moc"
