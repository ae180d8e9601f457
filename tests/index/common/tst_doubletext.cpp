// The C library's forms of doubles as text (the WebAssembly build's) against the standard
// library's (the native build's), over many generated doubles: the two must give the same
// text, byte for byte, and read the same texts as the same doubles.
#include "DoubleText.h"

#include <QTest>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

class TestDoubleText : public QObject {
    Q_OBJECT

private slots:
    void bothFormsWriteTheSame();
    void bothFormsReadTheSame();
};

namespace {

using namespace instrumentindex;

// Every kind of double: any bit pattern (every exponent, subnormals), the decimals an index
// holds (few digits, either sign), integers about 2^53 and the edges.
std::vector<double> generatedDoubles()
{
    // The fixed seed gives the same doubles on every run of a build, so a failure can be repeated.
    std::mt19937_64 random(20261218);
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.05,
                                  0.15,
                                  0.25,
                                  2.5,
                                  -2.5,
                                  8.3,
                                  1e22,
                                  1e23,
                                  9007199254740993.0,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::lowest(),
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    for (int i = 0; i < 20000; ++i) {
        // Any 64 random bits make a double, and about one pattern in 2048 is a NaN, which is
        // dropped. Some ten of the 20000 go, so the total varies slightly around 100000.
        const double any = std::bit_cast<double>(random());
        if (!std::isnan(any))
            values.push_back(any);
    }
    std::uniform_int_distribution<std::int64_t> digits(-99999999, 99999999);
    std::uniform_int_distribution<int> places(0, 9);
    // A whole number divided by a power of ten gives short decimals: 12345 with 3 places becomes
    // 12.345.
    for (int i = 0; i < 60000; ++i)
        values.push_back(static_cast<double>(digits(random)) / std::pow(10.0, places(random)));
    // Above 2^53 doubles are two apart, so odd integers cannot be held: 2^53 + 1 is rounded to
    // 2^53.
    std::uniform_int_distribution<std::int64_t> nearTwoTo53(-100000, 100000);
    for (int i = 0; i < 10000; ++i)
        values.push_back(static_cast<double>((std::int64_t{1} << 53) + nearTwoTo53(random)));
    std::uniform_real_distribution<double> unit(0.0, 1000.0);
    for (int i = 0; i < 10000; ++i)
        values.push_back(unit(random));
    return values;
}

} // namespace

void TestDoubleText::bothFormsWriteTheSame()
{
    std::size_t compared = 0;
    for (const double value : generatedDoubles()) {
        // The unqualified name is the form being compared with, found through the using-directive
        // above. 17 digits are enough to tell any two doubles apart; a single digit brings out
        // ties such as 2.5.
        for (const int digits : {1, 6, 15, 17})
            QCOMPARE(printfform::significantText(value, digits), significantText(value, digits));
        // With no decimals 2.5 and -2.5 lie exactly halfway, as 0.25 does with one, so both forms
        // must break ties alike.
        for (const int decimals : {0, 1, 3})
            QCOMPARE(printfform::fixedText(value, decimals), fixedText(value, decimals));
        const std::string shortest = shortestFixedText(value);
        QCOMPARE(printfform::shortestFixedText(value), shortest);
        // This holds for the infinities and the NaN of the list too.
        QVERIFY(!shortest.empty());
        ++compared;
    }
    // Guards against a generator that yields too little: the loop would pass on an empty list.
    QVERIFY(compared > 99000);
}

void TestDoubleText::bothFormsReadTheSame()
{
    // Signs, bare exponents, hexadecimal, spaces, overflow and underflow: the test does not say
    // which of these are numbers, only that both readers must agree.
    std::vector<std::string> texts = {"",         "-",          ".",      "1",
                                      "-1",       "1.",         ".5",     "-.5",
                                      "1e",       "1e5",        "1E-5",   "1e+5",
                                      "+1",       " 1",         "1 ",     "0x1p3",
                                      "-0x10",    "0x",         "inf",    "-INF",
                                      "Infinity", "nan",        "NaN(1)", "nanx",
                                      "in",       "1e400",      "-1e400", "1e-400",
                                      "0e999",    "0.000e-999", "4e-320", "2.4703282292062328e-324",
                                      "1,5",      "1.5.2",      "00012",  "1e-0",
                                      "e5",       "-e5",        "--1",    "1-",
                                      "0.0"};
    for (const double value : generatedDoubles()) {
        texts.push_back(shortestFixedText(value));
        texts.push_back(significantText(value, 17));
    }
    std::size_t numbers = 0;
    for (const std::string& text : texts) {
        const std::optional<double> expected = parseDouble(text);
        const std::optional<double> read = printfform::parseDouble(text);
        // Acceptance is compared first, and a failure returns from the test, so *read below is
        // only reached when both readers gave a value.
        QVERIFY2(read.has_value() == expected.has_value(), text.c_str());
        if (expected && !std::isnan(*expected)) {
            // Comparing bits tells -0.0 from 0.0, which == would treat as equal. A NaN is left out
            // because its bits may differ between the readers.
            QVERIFY2(std::bit_cast<std::uint64_t>(*read) == std::bit_cast<std::uint64_t>(*expected),
                     text.c_str());
            ++numbers;
        }
    }
    // Two texts for each of about 100000 doubles give some 200000 numbers, so the bound leaves a
    // little room for dropped NaNs.
    QVERIFY(numbers > 198000);
}

// No application object is created, as nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestDoubleText)
#include "tst_doubletext.moc"
