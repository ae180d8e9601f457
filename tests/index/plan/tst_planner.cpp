// The planner in process: what each configuration makes of modules, where valves go, the
// ties, a second reading that differs, and the two columns' values.
#include "Explanation.h"
#include "GasGroup.h"
#include "Plan.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

using namespace instrumentindex;

namespace {

ConfigurationSet rowsOf(std::initializer_list<int> rows)
{
    ConfigurationSet set = 0;
    for (int r : rows)
        set |= ConfigurationSet{1} << r;
    return set;
}

// "row:first+count/channel+count" for each valve.
QStringList places(const IndexPlan& whole)
{
    QStringList list;
    for (const Placement& p : whole.placements)
        list.append(QStringLiteral("%1:%2+%3/%4+%5")
                        .arg(p.row)
                        .arg(p.firstModule)
                        .arg(p.modules)
                        .arg(p.firstChannel)
                        .arg(p.channels));
    return list;
}

} // namespace

class TestPlanner : public QObject {
    Q_OBJECT

private slots:
    void moduleUseFollowsTheTable();
    void valvesTakeModulesAndChannelsInOrder();
    void tiesGoToFewerModelsThenFewerSpareThenLowerRows();
    void aSecondReadingThatDiffersIsRefused();
    void nothingToPlan();
    void gasGroupsAndConfigurationsAreRead();
};

void TestPlanner::moduleUseFollowsTheTable()
{
    const auto use = [](std::size_t row) {
        const ModuleUse u = moduleUse(row);
        return QList<int>{u.valves, u.modules, u.channels};
    };
    QCOMPARE(use(0), (QList<int>{4, 1, 1}));   // 4 separate channels
    QCOMPARE(use(1), (QList<int>{2, 1, 2}));   // 2 + 2 channels in parallel
    QCOMPARE(use(2), (QList<int>{1, 1, 3}));   // 3 channels in parallel
    QCOMPARE(use(3), (QList<int>{1, 1, 4}));   // 4 channels in parallel
    QCOMPARE(use(4), (QList<int>{1, 2, 5}));   // 5 channels in parallel (2 units)
    QCOMPARE(use(16), (QList<int>{1, 3, 10})); // 10 channels in parallel (3 units)
    QCOMPARE(planModels().size(), std::size_t{3});
    QCOMPARE(modelOf(10), std::size_t{1});
}

void TestPlanner::valvesTakeModulesAndChannelsInOrder()
{
    // Five valves on KV506C/1 and one on KV506C/2, and one on two modules.
    const std::vector<ConfigurationSet> valves = {
        rowsOf({0}), rowsOf({1}), rowsOf({0}), rowsOf({0}),
        rowsOf({4}), rowsOf({0}), rowsOf({0}), 0};
    const IndexPlan whole = planValves(valves);
    QCOMPARE(places(whole),
             (QStringList{u"0:1+1/1+1"_s, u"1:2+1/1+2"_s, u"0:1+1/2+1"_s, u"0:1+1/3+1"_s,
                          u"4:3+2/1+4"_s, u"0:1+1/4+1"_s, u"0:5+1/1+1"_s, u"-1:0+0/0+0"_s}));
    QCOMPARE(whole.plan.modules, std::uint64_t{5});
    QCOMPARE(whole.plan.models, std::uint64_t{1});
    // 4 * 5 - (5 * 1 + 2 + 5)
    QCOMPARE(whole.plan.spareChannels, std::uint64_t{8});
    QCOMPARE(whole.plan.bom.size(), std::size_t{1});
    QCOMPARE(whole.plan.bom[0].configurations[0], std::uint64_t{2});
    QCOMPARE(whole.plan.bom[0].configurations[4], std::uint64_t{2});
}

void TestPlanner::tiesGoToFewerModelsThenFewerSpareThenLowerRows()
{
    // One module either way; one model if both share KV528C/1.
    QCOMPARE(places(planValves(std::vector{rowsOf({0, 6}), rowsOf({6})})),
             (QStringList{u"6:1+1/1+1"_s, u"6:1+1/2+1"_s}));
    // "4 channels in parallel" leaves no channel spare.
    QCOMPARE(places(planValves(std::vector{rowsOf({2, 3})})), (QStringList{u"3:1+1/1+4"_s}));
    // All else equal, the lowest row.
    QCOMPARE(places(planValves(std::vector{rowsOf({0, 11}), rowsOf({0, 11})})),
             (QStringList{u"0:1+1/1+1"_s, u"0:1+1/2+1"_s}));
    // Rounding: five valves of which four share a module, the fifth a module of 2 with
    // the sixth, rather than a module of 4 for two.
    const ConfigurationSet both = rowsOf({0, 1});
    const IndexPlan five = planValves(std::vector{both, both, both, both, both, rowsOf({1})});
    QCOMPARE(five.plan.modules, std::uint64_t{2});
    QCOMPARE(five.plan.spareChannels, std::uint64_t{0});
}

void TestPlanner::aSecondReadingThatDiffersIsRefused()
{
    PlanInput input;
    input.add(rowsOf({0}));
    input.add(rowsOf({0, 1}));
    const Plan plan = makePlan(input);
    Placer other(input, plan);
    QVERIFY(!other.place(rowsOf({1})).has_value()); // a set never planned
    Placer more(input, plan);
    QVERIFY(more.place(rowsOf({0})).has_value());
    QVERIFY(!more.place(rowsOf({0})).has_value()); // one valve more of it
    Placer fewer(input, plan);
    QVERIFY(fewer.place(rowsOf({0})).has_value());
    QVERIFY(!fewer.complete());
    QVERIFY(fewer.place(rowsOf({0, 1})).has_value());
    QVERIFY(fewer.complete());
}

void TestPlanner::nothingToPlan()
{
    const IndexPlan whole = planValves(std::vector<ConfigurationSet>{0, 0});
    QCOMPARE(whole.plan.modules, std::uint64_t{0});
    QCOMPARE(whole.plan.models, std::uint64_t{0});
    QVERIFY(whole.plan.bom.empty());
    QCOMPARE(places(whole), (QStringList{u"-1:0+0/0+0"_s, u"-1:0+0/0+0"_s}));
}

void TestPlanner::gasGroupsAndConfigurationsAreRead()
{
    QCOMPARE(readGasGroup("IIC"), std::optional<GasGroup>(GasGroup::IIC));
    QCOMPARE(readGasGroup(" ii b "), std::optional<GasGroup>(GasGroup::IIB));
    QCOMPARE(readGasGroup("I I A"), std::optional<GasGroup>(GasGroup::IIA));
    for (const char* refused : {"", "IID", "IICC", "II", "Group IIC", "IIC IIB"})
        QVERIFY2(!readGasGroup(refused).has_value(), refused);
    QCOMPARE(rowsForGasGroup(GasGroup::IIC), rowsOf({0, 1, 6, 11, 12, 13}));
    QCOMPARE(rowsForGasGroup(GasGroup::IIB), ((ConfigurationSet{1} << 17) - 1) & ~rowsOf({5, 16}));
    QCOMPARE(rowsForGasGroup(GasGroup::IIA), (ConfigurationSet{1} << 17) - 1);
    QCOMPARE(findConfiguration("KV528C/2"), std::optional<std::size_t>(7));
    QCOMPARE(findConfiguration(" kv537c/10 "), std::optional<std::size_t>(16));
    for (const char* unknown : {"KV528C/5", "KV528C/", "KV528C", "KV528C/2 x", ""})
        QVERIFY2(!findConfiguration(unknown).has_value(), unknown);
}

QTEST_GUILESS_MAIN(TestPlanner)
#include "tst_planner.moc"
