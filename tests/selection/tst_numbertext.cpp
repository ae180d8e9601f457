#include "CaseTable.h"
#include "NumberText.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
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
    QCOMPARE(table.columns, (std::vector<std::string>{"name", "text", "expected"}));
    for (const std::vector<std::string>& c : table.rows) {
        std::optional<double> expected;
        if (c[2] != "none") {
            double value = 0;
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
    QCOMPARE(ReadNumber("2,2250738585072014E-308"), std::optional(2.2250738585072014e-308));
}

void TestNumberText::ignoresTheProcessLocale()
{
    // The window runs with the user's C locale set, so the reader must not consult it. A German
    // locale (decimal comma) is made for the test when none is installed: localedef compiles it
    // from the locales package's sources into a folder of the test's own (LOCPATH).
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const QByteArray previousPath = qgetenv("LOCPATH");
    QTemporaryDir made;
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        QVERIFY(made.isValid());
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"),
                        {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                         QStringLiteral("UTF-8"), made.filePath(QStringLiteral("de_DE.UTF-8"))});
        QVERIFY2(localedef.waitForFinished(60000) &&
                     localedef.exitStatus() == QProcess::NormalExit && localedef.exitCode() == 0,
                 qPrintable(QStringLiteral("could not make a German locale (install the locales "
                                           "package: scripts/install-deps --tests): %1%2")
                                .arg(localedef.errorString(),
                                     QString::fromLocal8Bit(localedef.readAllStandardError()))));
        qputenv("LOCPATH", QFile::encodeName(made.path()));
        QVERIFY2(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), "the German locale made does not load");
    }
    const std::string separator = std::localeconv()->decimal_point;
    const std::optional<double> comma = ReadNumber("24,5");
    const std::optional<double> dot = ReadNumber("24.5");
    std::setlocale(LC_NUMERIC, "C");
    const std::optional<double> en = ReadNumber("24,5");
    std::setlocale(LC_NUMERIC, previous.c_str());
    if (previousPath.isNull())
        qunsetenv("LOCPATH");
    else
        qputenv("LOCPATH", previousPath);
    QCOMPARE(separator, std::string(","));
    QCOMPARE(comma, std::optional(24.5));
    QVERIFY(!dot.has_value());
    QCOMPARE(en, std::optional(24.5));
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
