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

// a table of cases, one row a line (kept as written):
// clang-format off
void TestEntryCheck::checksTypedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // the field's text while a warning is up
    QTest::addColumn<bool>("warn");

    QTest::newRow("empty becomes zero") << "" << "0" << false;
    QTest::newRow("dot becomes comma") << "24.5" << "24,5" << false;
    QTest::newRow("comma stays") << "24,5" << "24,5" << false;
    QTest::newRow("only the first dot changes") << "1.2.3" << "1,2.3" << true;
    QTest::newRow("second comma stays in the probe") << "12,5,0" << "12,5,0" << true;
    QTest::newRow("minus") << "-5" << "-5" << false;
    QTest::newRow("plus") << "+5" << "+5" << false;
    QTest::newRow("leading blanks") << "  5" << "  5" << false;
    QTest::newRow("trailing blank") << "5 " << "5 " << true;
    QTest::newRow("letters") << "abc" << "abc" << true;
    QTest::newRow("lone comma") << "," << "," << false;
    QTest::newRow("fraction only") << ",5" << ",5" << false;
    QTest::newRow("integer and comma") << "12," << "12," << false;
    QTest::newRow("lone sign") << "-" << "-" << true;
    QTest::newRow("two signs") << "+-5" << "+-5" << true;
    QTest::newRow("int32 max") << "2147483647" << "2147483647" << false;
    QTest::newRow("above int32 max") << "2147483648" << "2147483648" << true;
    QTest::newRow("int32 min") << "-2147483648" << "-2147483648" << false;
    QTest::newRow("below int32 min") << "-2147483649" << "-2147483649" << true;
    QTest::newRow("leading zeros do not count") << "0002147483647" << "0002147483647" << false;
    // The comma is probed as a digit, so the digits on both sides count together.
    QTest::newRow("probe too large") << "123456789,1" << "123456789,1" << true;
    QTest::newRow("probe fits") << "12345678,9" << "12345678,9" << false;
    QTest::newRow("nine digits and a comma overflow") << "99999999,9" << "99999999,9" << true;
    QTest::newRow("eight digits and a dot") << "999999.99" << "999999,99" << false;
    QTest::newRow("nine digits and a dot overflow") << "9999999.99" << "9999999,99" << true;
    QTest::newRow("two dots") << "1..2" << "1,.2" << true;
    QTest::newRow("dollar hex") << "$1F" << "$1F" << false;
    QTest::newRow("0x hex") << "0x1F" << "0x1F" << false;
    QTest::newRow("x hex, upper") << "X1f" << "X1f" << false;
    QTest::newRow("signed hex") << "-$FF" << "-$FF" << false;
    QTest::newRow("32 bits of hex") << "$FFFFFFFF" << "$FFFFFFFF" << false;
    QTest::newRow("33 bits of hex") << "$1FFFFFFFF" << "$1FFFFFFFF" << true;
    QTest::newRow("hex leading zeros") << "$000000000FFFFFFFF" << "$000000000FFFFFFFF" << false;
    QTest::newRow("prefix without digits") << "0x" << "0x" << true;
    QTest::newRow("dollar alone") << "$" << "$" << true;
    QTest::newRow("hex with comma probes as digit") << "$1,F" << "$1,F" << false;
    QTest::newRow("exponent") << "1E5" << "1E5" << true;
    const QString tiny = QLatin1Char(',') + QString(323, QLatin1Char('0')) + QLatin1Char('1'); // 1E-324
    QTest::newRow("below the smallest double") << tiny << tiny << false;
    QTest::newRow("tab") << "\t5" << "\t5" << true;
    QTest::newRow("non-ASCII digit") << QString::fromUtf8("\xd9\xa5") << QString::fromUtf8("\xd9\xa5") << true;
}
// clang-format on

void TestEntryCheck::checksTypedText()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, warn);
    const selection::EntryCheckResult result = CheckEntry(typed.toStdString());
    QCOMPARE(QString::fromStdString(result.text), shown);
    QCOMPARE(result.warn, warn);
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
    QCOMPARE(selection::ReadNumber(settled).has_value(), !hexadecimal);
}

QTEST_GUILESS_MAIN(TestEntryCheck)
#include "tst_entrycheck.moc"
