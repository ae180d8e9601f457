#include "CaseTable.h"
#include "ExplanationText.h"
#include "Figures.h"
#include "MatchDrivers.h"
#include "NumberText.h"
#include "RowJudgement.h"
#include "SearchExplanation.h"

#include <QTest>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

using namespace selection;

namespace selection::outcome {
// Found by argument-dependent lookup, so that failed comparisons print the outcome.
char* toString(const MatchOutcome& result)
{
    struct Describe {
        std::string operator()(const ValueMissing&) const { return "value missing"; }
        std::string operator()(const UiTooLow&) const { return "Ui too low"; }
        std::string operator()(const NotANumber& n) const
        {
            return "not a number: " + n.text + " in field " +
                   std::to_string(static_cast<int>(n.field));
        }
        std::string operator()(const DivisionByZero&) const { return "division by zero"; }
        std::string operator()(const NoRowPasses&) const { return "no row passes"; }
        std::string operator()(const RowsPass& pass) const
        {
            std::string rows = "rows";
            for (std::size_t r : pass.rows)
                rows += ' ' + std::to_string(r);
            return rows;
        }
    };
    return qstrdup(std::visit(Describe{}, result).c_str());
}
} // namespace selection::outcome

Q_DECLARE_METATYPE(selection::MatchOutcome)

namespace {

MatchOutcome rows(std::initializer_list<std::size_t> list)
{
    return outcome::RowsPass{MatchList(list)};
}

// A double as a value text that reads back to exactly that double.
std::string exactText(double value)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    if (const auto dot = text.find('.'); dot != std::string::npos)
        text[dot] = ',';
    return text;
}

} // namespace

class TestMatchDrivers : public QObject {
    Q_OBJECT

private slots:
    void tableHoldsTheCatalogue();
    void matches_data();
    void matches();
    void deliveredCurrentEqualToTheMinimumPasses();
    void judgementAgreesWithTheSearch();
    void largestCableResistanceIsTheBoundary();
    void explanationJudgesEachRow_data();
    void explanationJudgesEachRow();
    void explanationGivesTheMargins();
    void searchStoppedByAnErrorListsNothing_data();
    void searchStoppedByAnErrorListsNothing();
    void uiTooLowHeadlineAgreesWithTheRows();
    void largestCableFigure_data();
    void largestCableFigure();
    void largestCableFigureKeepsTheRow();
};

void TestMatchDrivers::tableHoldsTheCatalogue()
{
    static_assert(DriverTable.size() == 17);
    const TTableEntry& last = DriverTable[16];
    QCOMPARE(last.Model, std::string_view("KV537C"));
    QCOMPARE(last.Channels, 10);
    QCOMPARE(last.Units, 3);
    QCOMPARE(last.Description, std::string_view("10 channels in parallel (3 units)"));
    QCOMPARE(DriverTable[0].MaxCurrent, 74.1);
    QCOMPARE(DriverTable[6].MaxCurrent, 93.0);
}

void TestMatchDrivers::matches_data()
{
    for (const char* value : {"ui", "ii", "pi", "coil", "cable", "minimum"})
        QTest::addColumn<QString>(value);
    QTest::addColumn<QString>("expected"); // the outcome, as the case file writes it

    const cases::CaseTable table = cases::ReadCaseTable(ORVANE_CASES_DIR "/rule.tsv");
    QVERIFY2(table.error.empty(), table.error.c_str());
    QCOMPARE(table.columns, (std::vector<std::string>{"name", "ui", "ii", "pi", "coil", "cable",
                                                      "minimum", "outcome"}));
    for (const std::vector<std::string>& c : table.rows) {
        QTestData& row = QTest::newRow(c[0].c_str());
        for (std::size_t i = 1; i < c.size(); ++i)
            row << QString::fromStdString(c[i]);
    }
}

void TestMatchDrivers::matches()
{
    QFETCH(QString, ui);
    QFETCH(QString, ii);
    QFETCH(QString, pi);
    QFETCH(QString, coil);
    QFETCH(QString, cable);
    QFETCH(QString, minimum);
    QFETCH(QString, expected);
    const std::string texts[] = {ui.toStdString(),   ii.toStdString(),    pi.toStdString(),
                                 coil.toStdString(), cable.toStdString(), minimum.toStdString()};
    QCOMPARE(QString::fromStdString(cases::OutcomeText(
                 MatchDrivers({texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]}))),
             expected);
}

void TestMatchDrivers::deliveredCurrentEqualToTheMinimumPasses()
{
    // Row 1 delivers 20.5 / 307 * 1000 mA into coil 100 and cable 20; asking for exactly
    // that keeps it, asking for the next double above drops it.
    const double delivered = DeliveredCurrent(LoopResistance(100, 20, DriverTable[1].Resistance));
    const std::string exact = exactText(delivered);
    const std::string above = exactText(std::nextafter(delivered, 1000.0));
    QCOMPARE(MatchDrivers({"30", "200", "1500", "100", "20", exact}), rows({1, 7, 13}));
    QCOMPARE(MatchDrivers({"30", "200", "1500", "100", "20", above}), rows({7, 13}));
}

void TestMatchDrivers::judgementAgreesWithTheSearch()
{
    // Over a grid of values around every boundary, a row passes the judgement exactly when
    // the search lists it.
    const double iis[] = {50, 74, 74.1, 93, 200, 1000};
    const double pis[] = {333, 334, 499, 500, 1500, 5000};
    const double coils[] = {0, 100, 250};
    const double cables[] = {0, 20, 40};
    const double minimums[] = {0, 20, 22, 22.5, 45, 70};
    int checked = 0;
    for (double ii : iis)
        for (double pi : pis)
            for (double coil : coils)
                for (double cable : cables)
                    for (double minimum : minimums) {
                        const std::string texts[] = {"30",
                                                     exactText(ii),
                                                     exactText(pi),
                                                     exactText(coil),
                                                     exactText(cable),
                                                     exactText(minimum)};
                        const MatchOutcome searched = MatchDrivers(
                            {texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]});
                        MatchList judged;
                        for (std::size_t r = 0; r < DriverTable.size(); ++r)
                            if (JudgeRow(DriverTable[r], {30, ii, pi, coil, cable, minimum})
                                    .Result == RowTest::Passed)
                                judged.push_back(r);
                        QCOMPARE(searched, judged.empty()
                                               ? MatchOutcome(outcome::NoRowPasses{})
                                               : MatchOutcome(outcome::RowsPass{judged}));
                        QCOMPARE(MatchValues({30, ii, pi, coil, cable, minimum}), searched);
                        const SearchExplanation explained = ExplainSearch(
                            {texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]});
                        QCOMPARE(explained.Outcome, searched);
                        MatchList passed;
                        for (std::size_t r = 0; r < DriverTable.size(); ++r)
                            if (explained.Rows[r].Judgement.Result == RowTest::Passed)
                                passed.push_back(r);
                        QCOMPARE(passed, judged);
                        ++checked;
                    }
    QCOMPARE(checked, 6 * 6 * 3 * 3 * 6);
    QCOMPARE(JudgeRow(DriverTable[0], {24.2, 200, 1500, 0, 0, 0}).Result, RowTest::UiTooLow);
    QCOMPARE(JudgeRow(DriverTable[0], {30, 200, 1500, 10, -346, 0}).Result, RowTest::ZeroLoop);
    QCOMPARE(MatchValues({30, 200, 1500, 10, -346, 0}), MatchOutcome(outcome::DivisionByZero{}));
    QCOMPARE(MatchValues({24.2, 200, 1500, 100, 20, 20}), MatchOutcome(outcome::UiTooLow{}));
}

void TestMatchDrivers::largestCableResistanceIsTheBoundary()
{
    for (std::size_t r = 0; r < DriverTable.size(); ++r)
        for (double minimum : {20.0, 22.0, 45.0, 0.1}) {
            const double coil = 100;
            const double cable = LargestCableResistance(DriverTable[r], coil, minimum);
            const auto delivers = [&](double c) {
                return DeliveredCurrent(LoopResistance(coil, c, DriverTable[r].Resistance)) >=
                       minimum;
            };
            QVERIFY(delivers(cable));
            QVERIFY(!delivers(std::nextafter(cable, 1e300)));
        }
    QVERIFY(std::isinf(LargestCableResistance(DriverTable[0], 100, 0)));
}

void TestMatchDrivers::explanationJudgesEachRow_data()
{
    QTest::addColumn<QByteArrayList>("texts"); // Ui, Ii, Pi, coil, cable, minimum current
    // One letter a row, in table order: the first test it fails, P when it passes, - when
    // the search stopped before it. Empty when no row could be judged.
    QTest::addColumn<QByteArray>("verdicts");

    const cases::CaseTable table = cases::ReadCaseTable(ORVANE_CASES_DIR "/explanation.tsv");
    QVERIFY2(table.error.empty(), table.error.c_str());
    QCOMPARE(table.columns, (std::vector<std::string>{"name", "ui", "ii", "pi", "coil", "cable",
                                                      "minimum", "verdicts"}));
    for (const std::vector<std::string>& c : table.rows) {
        QByteArrayList texts;
        for (std::size_t i = 1; i <= 6; ++i)
            texts << QByteArray::fromStdString(c[i]);
        QTest::newRow(c[0].c_str()) << texts << QByteArray::fromStdString(c[7]);
    }
}

void TestMatchDrivers::explanationJudgesEachRow()
{
    QFETCH(QByteArrayList, texts);
    QFETCH(QByteArray, verdicts);
    std::string t[6];
    for (int i = 0; i < 6; ++i)
        t[i] = texts[i].toStdString();
    const DriverQuery query{t[0], t[1], t[2], t[3], t[4], t[5]};
    const SearchExplanation explained = ExplainSearch(query);
    QCOMPARE(explained.Outcome, MatchDrivers(query));
    QByteArray said;
    if (explained.RowsJudged)
        for (const RowExplanation& row : explained.Rows) {
            static const char letters[] = "PUIWZES";
            said += row.Tested ? letters[static_cast<int>(row.Judgement.Result)] : '-';
        }
    QCOMPARE(said, verdicts);
}

void TestMatchDrivers::explanationGivesTheMargins()
{
    // Row 0 into coil 100 and cable 20 delivers 20.5 / 474 A, 43.25 mA.
    const RowExplanation passed = ExplainRow(0, {30, 200, 1500, 100, 20, 20});
    QCOMPARE(passed.Judgement.LoopResistance, 474.0);
    QCOMPARE(passed.Margin, 20.5 / 474 * 1000 - 20);
    QCOMPARE(passed.MarginPercent, (20.5 / 474 * 1000 - 20) / 20 * 100);
    // 20.5 V / 20 mA = 1025 ohm of loop: 1025 - 120 - 334 = 571 of cable, to the tenth below.
    QCOMPARE(passed.LargestCable, 571.0);
    const RowExplanation anyCable = ExplainRow(0, {30, 200, 1500, 100, 20, 0});
    QVERIFY(std::isnan(anyCable.MarginPercent));
    QVERIFY(std::isinf(anyCable.LargestCable));
    // A boundary off the tenths is rounded down: the figure shown still delivers.
    const RowExplanation odd = ExplainRow(0, {30, 200, 1500, 100.05, 20, 20});
    QCOMPARE(odd.LargestCable, 570.9);

    // A minimum so small that the share is beyond a double (43.2 mA of 1e-305 mA) has no
    // share, as a minimum of 0 has none; one just inside the range is written out in full.
    for (const double tiny : {1e-305, 4e-306}) {
        const RowExplanation beyond = ExplainRow(0, {30, 200, 1500, 100, 20, tiny});
        QVERIFY(std::isnan(beyond.MarginPercent));
    }
    const SearchExplanation tiny = ExplainSearch({"30", "200", "1500", "100", "20", "1E-305"});
    QCOMPARE(ExplanationCells(tiny, 0)[4], std::string("43.2 mA"));
    const SearchExplanation small = ExplainSearch({"30", "200", "1500", "100", "20", "3E-305"});
    const std::string share = ExplanationCells(small, 0)[4];
    QVERIFY2(share.starts_with("43.2 mA (1441") && share.ends_with(" %)") &&
                 share.find("inf") == std::string::npos,
             share.c_str());
}

void TestMatchDrivers::searchStoppedByAnErrorListsNothing_data()
{
    QTest::addColumn<QByteArrayList>("texts"); // Ui, Ii, Pi, coil, cable, minimum current
    QTest::addColumn<int>("passedBeforeTheStop");
    QTest::newRow("ten rows pass before the zero loop")
        << QByteArrayList{"30", "1000", "5000", "0", "-46", "0"} << 10;
    QTest::newRow("the first row is the zero loop")
        << QByteArrayList{"30", "1000", "5000", "10", "-346", "0"} << 0;
}

void TestMatchDrivers::searchStoppedByAnErrorListsNothing()
{
    // A search that ends in "Floating point division by zero" lists nothing: no record of it
    // may call a configuration suitable, nor give a margin or a cable figure as a promise.
    QFETCH(QByteArrayList, texts);
    QFETCH(int, passedBeforeTheStop);
    std::string t[6];
    for (int i = 0; i < 6; ++i)
        t[i] = texts[i].toStdString();
    const SearchExplanation explained = ExplainSearch({t[0], t[1], t[2], t[3], t[4], t[5]});
    QCOMPARE(explained.Outcome, MatchOutcome(outcome::DivisionByZero{}));
    QCOMPARE(SuitableList(explained), std::string("none"));
    const std::string headline = ExplanationHeadline(Request::Search, explained);
    QVERIFY2(headline.find("uit") == std::string::npos, headline.c_str());
    int notListed = 0;
    for (std::size_t r = 0; r < DriverTableRowCount; ++r) {
        const std::array<std::string, 6> cells = ExplanationCells(explained, r);
        QVERIFY2(cells[1] != "Suitable", cells[0].c_str());
        QVERIFY2(cells[4].empty() && cells[5].empty(), cells[0].c_str());
        const std::string line = ExplanationOneLine(explained, r);
        QVERIFY2(line.find("cable up to") == std::string::npos, line.c_str());
        if (cells[1] == "Not listed") {
            QCOMPARE(cells[2],
                     std::string("Passes every test, but the search stopped in an error"));
            ++notListed;
        }
    }
    QCOMPARE(notListed, passedBeforeTheStop);
}

void TestMatchDrivers::uiTooLowHeadlineAgreesWithTheRows()
{
    // Every row says it fails on Ui; the headline must not say that none was tested.
    const SearchExplanation explained = ExplainSearch({"24,2", "200", "1500", "100", "20", "20"});
    QCOMPARE(ExplanationHeadline(Request::Search, explained),
             std::string(UiTooLowMessage) + ". Every configuration fails this test.");
    for (std::size_t r = 0; r < DriverTableRowCount; ++r) {
        const std::array<std::string, 6> cells = ExplanationCells(explained, r);
        QCOMPARE(cells[1], std::string("Not suitable"));
        QCOMPARE(cells[2], std::string("Ui 24.2 V is not above 24.2 V"));
    }
}

namespace {

// The explanation's largest cable cell of a row, as the page writes it with a decimal comma,
// without its unit: the text an engineer would type back as the cable.
std::string cableCell(const SearchExplanation& explained, std::size_t row)
{
    std::string cell = ExplanationCells(explained, row, NumberStyle{','})[5];
    if (cell.size() > OhmUnit.size() &&
        cell.compare(cell.size() - OhmUnit.size(), OhmUnit.size(), OhmUnit) == 0)
        cell.resize(cell.size() - OhmUnit.size());
    return cell;
}

bool lists(const MatchOutcome& searched, std::size_t row)
{
    const auto* pass = std::get_if<outcome::RowsPass>(&searched);
    return pass && std::find(pass->rows.begin(), pass->rows.end(), row) != pass->rows.end();
}

} // namespace

// clang-format off
void TestMatchDrivers::largestCableFigure_data()
{
    QTest::addColumn<QByteArrayList>("texts"); // Ui, Ii, Pi, coil, cable, minimum current
    QTest::addColumn<int>("row");
    QTest::addColumn<QByteArray>("figure"); // the cell, with a decimal comma

    // 851.2 would be the tenth at or above the boundary 851.1999999999999: it drops the row.
    QTest::newRow("a tenth the product rounds up") << QByteArrayList{"30", "1000", "2331", "0", "0", "21,30534192475577"}
        << 2 << QByteArray("851,1 Ohm");
    // -46 would make KV537C/10's loop zero: the figure takes the places it needs instead.
    QTest::newRow("no tenth short of the zero loop") << QByteArrayList{"30", "558", "3376", "0", "-45,9795", "1000000"}
        << 16 << QByteArray("-45,98 Ohm");
    // The largest cable is the double -290.41 itself, which times 100 is -29041.000000000004.
    QTest::newRow("a boundary on a hundredth") << QByteArrayList{"30", "1000", "5000", "102,91", "-290,41", "250000"}
        << 1 << QByteArray("-290,41 Ohm");
    QTest::newRow("a boundary on a tenth") << QByteArrayList{"30", "200", "1500", "100", "20", "20"}
        << 0 << QByteArray("571 Ohm");
    QTest::newRow("any cable when nothing is needed") << QByteArrayList{"30", "200", "1500", "100", "20", "0"}
        << 0 << QByteArray("any");
}
// clang-format on

void TestMatchDrivers::largestCableFigure()
{
    QFETCH(QByteArrayList, texts);
    QFETCH(int, row);
    QFETCH(QByteArray, figure);
    std::string t[6];
    for (int i = 0; i < 6; ++i)
        t[i] = texts[i].toStdString();
    const SearchExplanation explained = ExplainSearch({t[0], t[1], t[2], t[3], t[4], t[5]});
    QVERIFY(explained.Rows[static_cast<std::size_t>(row)].Listed);
    QCOMPARE(ExplanationCells(explained, static_cast<std::size_t>(row), NumberStyle{','})[5],
             figure.toStdString());
}

void TestMatchDrivers::largestCableFigureKeepsTheRow()
{
    // Over generated valves, from everyday ones to minimum currents so small that the cable
    // figure is beyond the tenths a double holds, and cables that bring a loop close to
    // zero: the figure shown, typed back as the cable, keeps the row in the list, and where
    // it is a tenth, the next tenth up does not.
    // Ten times this figure is beyond the largest double; it is no reason to say "any".
    const SearchExplanation huge = ExplainSearch({"30", "200", "1500", "100", "0", "1,36E-304"});
    QVERIFY(std::isfinite(huge.Rows[0].LargestCable));
    QVERIFY(lists(MatchDrivers({"30", "200", "1500", "100", cableCell(huge, 0), "1,36E-304"}), 0));

    std::mt19937_64 random(20261218);
    const auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    int figures = 0;
    for (int c = 0; c < 4000; ++c) {
        const double coil = c % 4 == 0 ? 0 : uniform(0, 1000);
        const double minimum = c % 3 == 0 ? std::pow(10.0, uniform(-305, 7)) : uniform(0.01, 80);
        const std::string texts[6] = {
            "30", "1000", "5000", exactText(coil), "0", exactText(minimum)};
        const SearchExplanation explained =
            ExplainSearch({texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]});
        for (std::size_t r = 0; r < DriverTableRowCount; ++r) {
            if (!explained.Rows[r].Listed || std::isinf(explained.Rows[r].LargestCable))
                continue;
            const std::string cable = cableCell(explained, r);
            QVERIFY2(!cable.empty(), texts[5].c_str());
            const auto keeps = [&](const std::string& typed) {
                return lists(
                    MatchDrivers({texts[0], texts[1], texts[2], texts[3], typed, texts[5]}), r);
            };
            QVERIFY2(keeps(cable), (ConfigurationName(r) + " cable " + cable).c_str());
            if (explained.Rows[r].LargestCableDecimals == 1) {
                const std::string above =
                    FormatDecimals(explained.Rows[r].LargestCable + 0.1, 1, NumberStyle{','});
                QVERIFY2(!keeps(above), (ConfigurationName(r) + " cable " + above).c_str());
            }
            ++figures;
        }
    }
    QVERIFY(figures > 30000);

    // Near the zero loop, where a figure needs 2 to 5 places: a coil of that many places and a
    // minimum whose loop is a few steps of them, so that the boundary lies on or next to a
    // figure of those places. The next step up from the figure shown drops the row.
    int placed = 0;
    for (int c = 0; c < 4000; ++c) {
        const std::size_t r = static_cast<std::size_t>(c) % DriverTableRowCount;
        const int places = 2 + c % 4;
        const double step = std::pow(10.0, -places);
        const double coilSteps = std::floor(uniform(0, 1000) / step);
        char digits[32];
        std::snprintf(digits, sizeof digits, "%0*lld", places + 1,
                      static_cast<long long>(coilSteps));
        const std::string whole(digits);
        const std::size_t point = whole.size() - static_cast<std::size_t>(places);
        const std::string coil = whole.substr(0, point) + "," + whole.substr(point);
        const double loop = std::floor(uniform(1, 10)) * step;
        const std::string minimum = exactText(LoopVoltage * MilliampsPerAmp / loop);
        const double boundary =
            LargestCableResistance(DriverTable[r], *ReadNumber(coil), *ReadNumber(minimum));
        const std::string texts[6] = {"30", "1000", "5000", coil, exactText(boundary), minimum};
        const SearchExplanation explained =
            ExplainSearch({texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]});
        if (!explained.Rows[r].Listed)
            continue;
        const auto keeps = [&](const std::string& typed) {
            return lists(MatchDrivers({texts[0], texts[1], texts[2], texts[3], typed, texts[5]}),
                         r);
        };
        const std::string cable = cableCell(explained, r);
        const int decimals = explained.Rows[r].LargestCableDecimals;
        const std::string above = FormatDecimals(
            explained.Rows[r].LargestCable + std::pow(10.0, -decimals), decimals, NumberStyle{','});
        const std::string where = ConfigurationName(r) + " coil " + coil + " minimum " + minimum;
        QVERIFY2(keeps(cable), (where + " cable " + cable).c_str());
        QVERIFY2(!keeps(above), (where + " cable " + above + " above " + cable).c_str());
        placed += decimals >= 2;
    }
    QVERIFY(placed > 2000);
}

QTEST_GUILESS_MAIN(TestMatchDrivers)
#include "tst_matchdrivers.moc"
