#include "NumberText.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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

// a table of cases, one row a line (kept as written):
// clang-format off
void TestNumberText::readsTheGrammar_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("expected");
    const std::optional<double> none;

    QTest::newRow("integer") << "30" << std::optional(30.0);
    QTest::newRow("decimal comma") << "24,5" << std::optional(24.5);
    QTest::newRow("negative") << "-5" << std::optional(-5.0);
    QTest::newRow("explicit plus") << "+5" << std::optional(5.0);
    QTest::newRow("blanks both sides") << "  12,5  " << std::optional(12.5);
    QTest::newRow("no integer digits") << ",5" << std::optional(0.5);
    QTest::newRow("no fraction digits") << "12," << std::optional(12.0);
    QTest::newRow("lone comma reads as zero") << "," << std::optional(0.0);
    QTest::newRow("signed lone comma") << "-," << std::optional(-0.0);
    QTest::newRow("exponent") << "1,5E3" << std::optional(1500.0);
    QTest::newRow("small exponent, signed") << "25e-1" << std::optional(2.5);
    QTest::newRow("comma then exponent") << ",E5" << std::optional(0.0);
    QTest::newRow("leading zeros") << "007" << std::optional(7.0);

    QTest::newRow("empty") << "" << none;
    QTest::newRow("only blanks") << "   " << none;
    QTest::newRow("lone sign") << "-" << none;
    QTest::newRow("sign before exponent only") << "+E5" << none;
    QTest::newRow("full stop is not the separator") << "24.5" << none;
    QTest::newRow("two commas") << "1,2,3" << none;
    QTest::newRow("two signs") << "--5" << none;
    QTest::newRow("blank after sign") << "- 5" << none;
    QTest::newRow("exponent without digits") << "1E" << none;
    QTest::newRow("exponent sign without digits") << "1E+" << none;
    QTest::newRow("hexadecimal the entry check lets through") << "$1F" << none;
    QTest::newRow("C hexadecimal") << "0x1F" << none;
    QTest::newRow("tab is not a blank") << "\t5" << none;
    QTest::newRow("letters after") << "5mA" << none;
    QTest::newRow("infinity word") << "inf" << none;
    QTest::newRow("beyond double") << "1E400" << none;
    QTest::newRow("beyond double, digits only") << QString(QLatin1Char('1') + QString(400, QLatin1Char('0'))) << none;

    // Below the smallest double the value rounds to zero, keeping its sign; it is read.
    QTest::newRow("underflow by exponent") << "1E-400" << std::optional(0.0);
    QTest::newRow("negative underflow") << "-1E-400" << std::optional(-0.0);
    QTest::newRow("underflow by digits")
        << QString(QLatin1Char(',') + QString(323, QLatin1Char('0')) + QLatin1Char('1')) << std::optional(0.0);
    QTest::newRow("underflow, huge exponent") << "5E-99999999999999999999999" << std::optional(0.0);
    QTest::newRow("integer digits, underflow") << "12345E-330" << std::optional(0.0);
    QTest::newRow("subnormal") << "3E-324" << std::optional(0x1p-1074);
}
// clang-format on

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
