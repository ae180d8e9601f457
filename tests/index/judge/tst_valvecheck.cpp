// One valve's check: the typed-number road, the batch's rule on all rows and the reasons.
#include "EntryCheck.h"
#include "Explanation.h"
#include "MatchDrivers.h"
#include "NumberText.h"
#include "RowJudgement.h"
#include "RowMask.h"
#include "TextFormat.h"
#include "TypedNumber.h"
#include "ValveCheck.h"

#include <QTest>

#include <bit>
#include <cmath>
#include <limits>

// Holds three in-process functions of the index side, readTypedNumber, explainRow and
// matchRowMask, to the selection rule. The typed-number and row-mask tests run the selection
// functions on the same input and ask for the same result, so they follow a change of the rule,
// while the explanation test compares with fixed sentences that must be edited by hand. The cases
// share no state.
class TestValveCheck : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a test with its cases by the _data suffix, so the two slots must be renamed
    // together.
    void typedNumberReadsAsTheWindowWould_data();
    void typedNumberReadsAsTheWindowWould();
    void explanationGivesTheRulesFigures_data();
    void explanationGivesTheRulesFigures();
    void rowMaskAgreesWithTheRule();
};

// clang-format off
void TestValveCheck::typedNumberReadsAsTheWindowWould_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("integer") << "30";
    QTest::newRow("full stop") << "27.5";
    QTest::newRow("comma") << "27,5";
    QTest::newRow("no integer digits") << ".5";
    QTest::newRow("no fraction digits") << "5.";
    QTest::newRow("leading zeros") << "007";
    QTest::newRow("eight digits and a separator") << "1234567.8";
    QTest::newRow("nine digits and a separator") << "12345678.9";
    QTest::newRow("nine digits") << "123456789";
    QTest::newRow("too large a probe") << "99999999,9";
    QTest::newRow("lone separator") << ".";
    QTest::newRow("signed") << "-5";
    QTest::newRow("two separators") << "1.2.3";
    QTest::newRow("hexadecimal") << "$1F";
    QTest::newRow("C hexadecimal") << "0x1F";
    QTest::newRow("letters") << "abc";
    QTest::newRow("blank") << " 5";
    QTest::newRow("many fraction digits") << ",1000000000000000055511151231257827";
}
// clang-format on

void TestValveCheck::typedNumberReadsAsTheWindowWould()
{
    // The one-pass road ends where the entry check followed by the rule's reader does.
    QFETCH(QString, typed);
    const std::string text = typed.toStdString();
    // The number is read from check.text, not from the typed text, so whatever the entry check
    // hands on is what counts. A warning stands for no number at all.
    const selection::EntryCheckResult check = selection::CheckEntry(text);
    const std::optional<double> expected =
        check.warn ? std::nullopt : selection::ReadNumber(check.text);
    const std::optional<double> read = instrumentindex::readTypedNumber(text);
    // Must come before the values are compared: a mismatch leaves the test here, so *expected is
    // never read while empty.
    QCOMPARE(read.has_value(), expected.has_value());
    // Compared bit by bit, because QCOMPARE on doubles allows a small relative difference and
    // would let a last-digit rounding error through.
    if (read)
        QCOMPARE(std::bit_cast<std::uint64_t>(*read), std::bit_cast<std::uint64_t>(*expected));
}

// clang-format off
void TestValveCheck::explanationGivesTheRulesFigures_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<double>>("values"); // Ui, Ii, Pi, coil, cable, minimum current
    QTest::addColumn<QString>("says");

    // On row 0 the margin's percentage comes from the unrounded current: 23.2 / 20 would be 116.0
    // %, not 116.2 %. The cable figure is where the current falls to the minimum: 571 in place of
    // 20 raises the loop from 474 to 1025 Ω, which brings 43.2 mA down to 20 mA.
    const QList<double> valve{30, 200, 1500, 100, 20, 20};
    QTest::newRow("passes, with margin and cable") << 0 << valve
        << "passed: delivers 43.2 mA (loop 474 \u03a9), margin 23.2 mA (116.2 %), cable up to 571 \u03a9";
    // With a minimum of 0 the margin is the whole current, no percentage is given, as it would
    // divide by zero, and no cable is too long.
    QTest::newRow("no minimum: any cable") << 0 << QList<double>{30, 200, 1500, 100, 20, 0}
        << "passed: delivers 43.2 mA (loop 474 \u03a9), margin 43.2 mA, cable up to unlimited \u03a9";
    QTest::newRow("current above Ii") << 2 << valve << "max current 222.3 mA > Ii 200 mA";
    // Equality refuses here: 898 is not below 898.
    QTest::newRow("power not below Pi") << 1 << QList<double>{30, 200, 898, 100, 20, 20} << "max power 898 mW \u2265 Pi 898 mW";
    QTest::newRow("too little current") << 11 << QList<double>{30, 200, 1500, 100, 20, 40}
        << "delivers 34.5 mA < 40 mA needed (loop 595 \u03a9)";
    // The current is not the reason: this loop still delivers 43.2 mA, well over 22.5.
    QTest::newRow("single output above 22 mA") << 0 << QList<double>{30, 200, 1500, 100, 20, 22.5}
        << "single output not offered above 22 mA";
    QTest::newRow("Ui at the bound") << 0 << QList<double>{24.2, 200, 1500, 100, 20, 20} << "Ui 24.2 V not above 24.2 V";
    // The coil does not enter the loop at face value: plain addition would leave row 0 with 354 Ω
    // of its own in the first case, but 336 Ω here.
    QTest::newRow("zero loop") << 0 << QList<double>{30, 200, 1500, 10, -346, 0} << "loop resistance 0 \u03a9: division by zero";
    // -46 would empty the loop: the figure takes the places that still deliver.
    QTest::newRow("cable figure short of the zero loop") << 16 << QList<double>{30, 558, 3376, 0, -45.9795, 1000000}
        << "passed: delivers 1000000 mA (loop 0 \u03a9), margin 0 mA (0 %), cable up to -45.98 \u03a9";
}
// clang-format on

void TestValveCheck::explanationGivesTheRulesFigures()
{
    QFETCH(int, row);
    QFETCH(QList<double>, values);
    QFETCH(QString, says);
    // Filled by position, so the order of the "values" column must stay that of the fields of
    // ValveValues.
    const selection::ValveValues valve{values[0], values[1], values[2],
                                       values[3], values[4], values[5]};
    QCOMPARE(
        QString::fromStdString(instrumentindex::explainRow(static_cast<std::size_t>(row), valve)),
        says);
    // 43.25 is exact in binary and so a true tie, which goes to the even digit.
    QCOMPARE(instrumentindex::formatFigure(43.25),
             std::string("43.2")); // to one decimal, as written
    // A small negative figure must not round to "-0".
    QCOMPARE(instrumentindex::formatFigure(-0.01), std::string("0"));
    QCOMPARE(instrumentindex::formatNumber(0.1 + 0.2), std::string("0.3"));
}

void TestValveCheck::rowMaskAgreesWithTheRule()
{
    // Around every boundary of the table, and beyond: the batch's rule gives the outcome of
    // the rule on values.
    const auto asOutcome =
        [](const instrumentindex::RowMaskOutcome& masked) -> selection::MatchOutcome {
        switch (masked.kind) {
        case instrumentindex::RowMaskOutcome::Kind::UiTooLow:
            return selection::outcome::UiTooLow{};
        case instrumentindex::RowMaskOutcome::Kind::DivisionByZero:
            return selection::outcome::DivisionByZero{};
        case instrumentindex::RowMaskOutcome::Kind::NoRowPasses:
            return selection::outcome::NoRowPasses{};
        case instrumentindex::RowMaskOutcome::Kind::RowsPass:
            break;
        }
        // Rows are added in ascending order, as the comparison with MatchValues covers the list's
        // order too.
        selection::MatchList rows;
        for (std::size_t r = 0; r < selection::DriverTable.size(); ++r)
            if (masked.rows & (std::uint32_t{1} << r))
                rows.push_back(r);
        return selection::outcome::RowsPass{rows};
    };
    std::vector<double> iis{0, 1e308, -5};
    std::vector<double> pis{0, 1e308, -5};
    for (const selection::TTableEntry& row : selection::DriverTable) {
        // The limit itself and the nearest double below it, so that both sides of the comparison
        // with Ii are tried for each row.
        for (double ii : {row.MaxCurrent, std::nextafter(row.MaxCurrent, 0.0)})
            iis.push_back(ii);
        // Power steps upwards instead, since a Pi equal to the row's power already refuses.
        for (double pi : {double(row.MaxPower), std::nextafter(double(row.MaxPower), 1e9)})
            pis.push_back(pi);
    }
    int checked = 0;
    // Returns a bool for the caller's QVERIFY, which on failure returns without a value and so
    // cannot stand in this lambda.
    const auto agree = [&](const selection::ValveValues& valve) {
        ++checked;
        if (asOutcome(instrumentindex::matchRowMask(valve)) == selection::MatchValues(valve))
            return true;
        // Seventeen significant digits tell neighbouring doubles apart, so a failing case can be
        // typed in again exactly.
        qWarning("disagree at Ui %.17g Ii %.17g Pi %.17g coil %.17g cable %.17g min %.17g",
                 valve.Ui, valve.Ii, valve.Pi, valve.CoilResistance, valve.CableResistance,
                 valve.MinimumCurrent);
        return false;
    };
    for (double ui : {24.2, std::nextafter(24.2, 30.0)})
        for (double ii : iis)
            for (double pi : pis)
                for (double coil : {0.0, 100.0, 10.0})
                    for (double cable : {20.0, -346.0, -46.0})
                        for (double minimum : {0.0, 20.0, 22.0, 22.5, 45.0})
                            QVERIFY(agree({ui, ii, pi, coil, cable, minimum}));
    // At and beside the current each row delivers, where the rounding decides; and minimums
    // and loops at the edges of what one division per valve decides.
    const double inf = std::numeric_limits<double>::infinity();
    for (double coil : {0.0, 100.0, 333.3, 1e14, 8.4e14})
        for (double cable : {20.0, 0.0, 7.7, 0.1})
            for (const selection::TTableEntry& row : selection::DriverTable) {
                // Taken from the rule's own functions, so that the minimums below fall on the very
                // double it compares with.
                const double delivered = selection::DeliveredCurrent(
                    selection::LoopResistance(coil, cable, row.Resistance));
                // The nearest doubles on either side, then relative steps of 1e-12 and 3e-12, then
                // fixed extremes. NaN compares false with everything, so a test written as "less
                // than" and one written as "not at least" would part there.
                for (double minimum :
                     {delivered, std::nextafter(delivered, 0.0), std::nextafter(delivered, inf),
                      delivered * (1 + 1e-12), delivered * (1 - 1e-12), delivered * (1 + 3e-12),
                      delivered * (1 - 3e-12), 1e-12, std::nextafter(1e-12, 0.0), 1e12,
                      std::nextafter(1e12, inf), inf, std::nan("")})
                    QVERIFY(agree({30, 1e308, 1e308, coil, cable, minimum}));
            }
    // Guards against loops that run empty. Row 16 exists, so iis and pis hold at least 3 + 2 * 17
    // = 37 values each and the first loops alone make 2 * 37 * 37 * 3 * 3 * 5 = 123210 checks; an
    // empty table would leave 810.
    QVERIFY(checked > 20000);
}

QTEST_GUILESS_MAIN(TestValveCheck)
#include "tst_valvecheck.moc"
