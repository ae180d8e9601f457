/*
 * Checks ReadNumber, which turns text into an optional double, against a table of cases on disk
 * and against literals compiled into the test. Qt Test calls the _data slot first; it turns each
 * table row into a named data row, and readsTheGrammar then runs once per row. The other two slots
 * use no table.
 */
#include "CaseTable.h"
#include "NumberText.h"

#include <QTest>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <optional>

using selection::ReadNumber;

Q_DECLARE_METATYPE(std::optional<double>)

class TestNumberText : public QObject {
    Q_OBJECT

private slots:
    void readsTheGrammar_data();
    void readsTheGrammar();
    void roundsLikeTheTableLiterals();
    void ignoresTheProcessLocale();
};

void TestNumberText::readsTheGrammar_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("expected");

    const cases::CaseTable table = cases::ReadCaseTable(ORVANE_CASES_DIR "/number-reader.tsv");
    QVERIFY2(table.error.empty(), table.error.c_str());
    // The loop below takes cells by position, so the column order is checked first; a failed check
    // returns before a row is read.
    QCOMPARE(table.columns, (std::vector<std::string>{"name", "text", "expected"}));
    for (const std::vector<std::string>& c : table.rows) {
        std::optional<double> expected;
        if (c[2] != "none") {
            double value = 0;
            // Requiring the parse to stop at the cell's end rejects a table typo such as "24.5x",
            // which from_chars would otherwise accept as 24.5.
            const auto [end, error] =
                std::from_chars(c[2].data(), c[2].data() + c[2].size(), value);
            QVERIFY2(error == std::errc() && end == c[2].data() + c[2].size(), c[0].c_str());
            expected = value;
        }
        QTest::newRow(c[0].c_str()) << QString::fromStdString(c[1]) << expected;
    }
}

void TestNumberText::readsTheGrammar()
{
    QFETCH(QString, text);
    QFETCH(std::optional<double>, expected);
    const std::optional<double> read = ReadNumber(text.toStdString());
    QCOMPARE(read.has_value(), expected.has_value());
    if (read) {
        QCOMPARE(*read, *expected);
        // -0.0 and 0.0 compare equal, so only the sign bit tells them apart.
        QCOMPARE(std::signbit(*read), std::signbit(*expected));
    }
}

void TestNumberText::roundsLikeTheTableLiterals()
{
    // A typed '74,1' must equal the table's 74.1, and '24,2' the voltage bound.
    QCOMPARE(ReadNumber("74,1"), std::optional(74.1));
    QCOMPARE(ReadNumber("24,2"), std::optional(24.2));
    QCOMPARE(ReadNumber("518,7"), std::optional(518.7));
    // Many digits still give the correctly rounded double.
    QCOMPARE(ReadNumber("0,1000000000000000055511151231257827"), std::optional(0.1));
    // This is the smallest normal double, where a rounding slip would show.
    QCOMPARE(ReadNumber("2,2250738585072014E-308"), std::optional(2.2250738585072014e-308));
}

void TestNumberText::ignoresTheProcessLocale()
{
    // The window runs with the user's C locale set, so the reader must not consult it.
    const char* const german[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German"};
    // Copied into a string because later setlocale calls may overwrite the buffer the pointer
    // refers to.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const char* chosen = nullptr;
    for (const char* name : german)
        if (std::setlocale(LC_NUMERIC, name)) {
            chosen = name;
            break;
        }
    // The results are kept and compared only after the locale is restored, since a failing
    // QCOMPARE returns at once and would leave the changed locale to later tests.
    const std::optional<double> comma = ReadNumber("24,5");
    const std::optional<double> dot = ReadNumber("24.5");
    const std::optional<double> en = [] {
        std::setlocale(LC_NUMERIC, "C");
        return ReadNumber("24,5");
    }();
    std::setlocale(LC_NUMERIC, previous.c_str());
    if (!chosen)
        QSKIP("no German locale installed");
    QCOMPARE(comma, std::optional(24.5));
    QVERIFY(!dot.has_value());
    QCOMPARE(en, std::optional(24.5));
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
