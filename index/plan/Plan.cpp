#include "Plan.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <numeric>

// The method, and why it is exact.
//
// Valves with the same set of configurations are interchangeable, so the plan is a count of
// valves per (set, row): z[g][r]. A row's modules are ceil(x / valves) * modules of its
// ModuleUse, x its valves. Counted in quarter modules, a valve on row r costs q(r) =
// 4 * modules / valves (1 on "4 separate channels", 2 on "2 + 2", 4 on one module, 8 and 12 on
// two and three), and a row whose set-up serves 2 or 4 valves (a "rounding row") adds the
// quarters of its last module's empty places: with x % valves = t, (valves - t) % valves
// places of q(r) each. So the modules are a sum over the sets plus a function of the rows'
// remainders alone, and the spare channels are 4 * modules minus the sum of the valves'
// channels, a sum over the sets as well.
//
// That makes a dynamic programme over the sets (in the order of their first valve) whose
// state is the vector of the rounding rows' remainders (at most 4 * 2 * 4 * 2 * 4 * 2 = 512
// states), run once for each set of models allowed (the fewest models is the second aim).
// For one set of valves and one choice of the remainders it adds to the state (delta), the
// best split is found in closed form: delta[r] valves on each rounding row, and the rest, B,
// in whole set-ups. Putting 4 valves in one more set-up of 4 saves at least 4 quarters over
// any other way of placing 4 of them (2 + 2 costs 4 + 4, a single 4 + 4 + 4 + 4), and any
// placement of 4 or more valves on set-ups of 2 and of 1 holds 4 of them exactly; so the
// optimum puts B / 4 set-ups of 4 (when the set has such a row), then the rest / 2 set-ups of
// 2, then the odd one on a row of one module: the class counts are forced, and within a
// class the valves go to the lowest row (most channels first among single valves, then the
// lowest row). The programme's value at each state is (quarters, -channels, ties),
// compared in that order: both sums are additive and the tie order is lexicographic with the
// earlier sets first (of two ways of one set equal in both sums, the one first by the ties
// wins whatever follows); so the optimum of every state is the optimum of its completions, and the
// programme's answer is the exact optimum (quarters, then models across the runs, then spare
// channels, then the ties). Its cost is about sets * 512 * 512 simple steps, whatever the number of
// valves.

namespace instrumentindex {

namespace {

using selection::DriverTable;
constexpr std::size_t Rows = selection::DriverTableRowCount;

constexpr std::size_t modelCount()
{
    std::size_t count = 1;
    for (std::size_t r = 1; r < Rows; ++r)
        count += DriverTable[r].Model != DriverTable[r - 1].Model;
    return count;
}
constexpr std::size_t Models = modelCount();

const std::array<std::string_view, Models>& modelNames()
{
    static const std::array<std::string_view, Models> names = [] {
        std::array<std::string_view, Models> all{};
        std::size_t m = 0;
        for (std::size_t r = 0; r < Rows; ++r)
            if (r == 0 || DriverTable[r].Model != DriverTable[r - 1].Model)
                all[m++] = DriverTable[r].Model;
        return all;
    }();
    return names;
}

// Quarter modules a valve on `row` costs.
std::int64_t quarters(std::size_t row)
{
    const ModuleUse use = moduleUse(row);
    return 4 * use.modules / use.valves;
}

constexpr std::int64_t Infinite = std::numeric_limits<std::int64_t>::max() / 4;

// The best completion of the programme from one state: its quarters and minus its channels.
struct Value {
    std::int64_t quarters = Infinite;
    std::int64_t negativeChannels = 0;
};

// One way of placing a set's valves: the remainders it adds, the rows it uses, its figures.
struct Way {
    std::array<std::uint8_t, 6> delta{}; // per rounding row of the run
    std::uint32_t deltaState = 0;        // the same as a state, for StateSpace::sums
    std::array<std::uint64_t, Rows> rows{};
    std::int64_t quarters = 0;
    std::int64_t channels = 0;
};

// Better placed by the ties: more valves on lower rows.
bool tieBefore(const std::array<std::uint64_t, Rows>& a, const std::array<std::uint64_t, Rows>& b)
{
    for (std::size_t r = 0; r < Rows; ++r)
        if (a[r] != b[r])
            return a[r] > b[r];
    return false;
}

// The rounding rows a run tracks, and the states they make (mixed radix).
struct StateSpace {
    std::vector<std::size_t> rows; // DriverTable rows
    std::vector<std::uint32_t> bases;
    std::vector<std::uint32_t> weights; // place values
    std::uint32_t size = 1;
    // state + delta for every pair, both as states: the programme's inner step is a look-up.
    std::vector<std::uint16_t> sums;

    void tabulate()
    {
        sums.resize(std::size_t{size} * size);
        for (std::uint32_t s = 0; s < size; ++s)
            for (std::uint32_t d = 0; d < size; ++d) {
                std::uint32_t next = 0;
                for (std::size_t i = 0; i < rows.size(); ++i)
                    next += (digit(s, i) + digit(d, i)) % bases[i] * weights[i];
                sums[std::size_t{s} * size + d] = static_cast<std::uint16_t>(next);
            }
    }

    [[nodiscard]] std::uint32_t digit(std::uint32_t state, std::size_t i) const
    {
        return state / weights[i] % bases[i];
    }
    // The quarters of the empty places the remainders leave.
    [[nodiscard]] std::int64_t padding(std::uint32_t state) const
    {
        std::int64_t q = 0;
        for (std::size_t i = 0; i < rows.size(); ++i)
            q += (bases[i] - digit(state, i)) % bases[i] * quarters(rows[i]);
        return q;
    }
};

// Every way worth considering of placing `count` valves on `rows` (allowed rows only), one per
// choice of remainders: sorted by the ties.
std::vector<Way> outcomes(ConfigurationSet rows, std::uint64_t count, const StateSpace& space)
{
    std::vector<std::size_t> mine; // the run's rounding rows in this set, by their place
    for (std::size_t i = 0; i < space.rows.size(); ++i)
        if (rows >> space.rows[i] & 1)
            mine.push_back(i);
    int fours = -1, twos = -1, single = -1;
    for (std::size_t r = 0; r < Rows; ++r) {
        if (!(rows >> r & 1))
            continue;
        const ModuleUse use = moduleUse(r);
        if (use.valves == 4 && fours < 0)
            fours = static_cast<int>(r);
        else if (use.valves == 2 && twos < 0)
            twos = static_cast<int>(r);
        else if (use.valves == 1) {
            const auto better = [](std::size_t a, int b) {
                if (b < 0)
                    return true;
                const auto br = static_cast<std::size_t>(b);
                if (quarters(a) != quarters(br))
                    return quarters(a) < quarters(br);
                return DriverTable[a].Channels > DriverTable[br].Channels;
            };
            if (better(r, single))
                single = static_cast<int>(r);
        }
    }
    std::vector<Way> found;
    std::array<std::uint8_t, 6> delta{};
    const auto visit = [&](auto&& self, std::size_t k, std::uint64_t used) -> void {
        if (used > count)
            return;
        if (k < mine.size()) {
            const std::size_t i = mine[k];
            for (std::uint32_t d = 0; d < space.bases[i]; ++d) {
                delta[i] = static_cast<std::uint8_t>(d);
                self(self, k + 1, used + d);
            }
            delta[i] = 0;
            return;
        }
        Way o;
        o.delta = delta;
        for (std::size_t i = 0; i < space.rows.size(); ++i)
            o.deltaState += delta[i] * space.weights[i];
        for (std::size_t i : mine)
            o.rows[space.rows[i]] += delta[i];
        std::uint64_t bulk = count - used;
        if (fours >= 0) {
            o.rows[static_cast<std::size_t>(fours)] += bulk / 4 * 4;
            bulk %= 4;
        }
        if (twos >= 0) {
            o.rows[static_cast<std::size_t>(twos)] += bulk / 2 * 2;
            bulk %= 2;
        }
        if (bulk > 0) {
            if (single < 0)
                return;
            o.rows[static_cast<std::size_t>(single)] += bulk;
        }
        for (std::size_t r = 0; r < Rows; ++r) {
            o.quarters += static_cast<std::int64_t>(o.rows[r]) * quarters(r);
            o.channels += static_cast<std::int64_t>(o.rows[r]) * DriverTable[r].Channels;
        }
        found.push_back(o);
    };
    visit(visit, 0, 0);
    std::sort(found.begin(), found.end(),
              [](const Way& a, const Way& b) { return tieBefore(a.rows, b.rows); });
    return found;
}

// The best plan using the models of `allowed` only (bit m: planModels()[m]), as group rows,
// with its quarters and channels; nothing when some set has no row among them.
struct RunResult {
    std::int64_t quarters = 0;
    std::int64_t channels = 0;
    std::vector<std::array<std::uint64_t, Rows>> groupRows;
};

std::optional<RunResult> run(const PlanInput& input, unsigned allowed)
{
    ConfigurationSet allowedRows = 0;
    for (std::size_t r = 0; r < Rows; ++r)
        if (allowed >> modelOf(r) & 1)
            allowedRows |= ConfigurationSet{1} << r;
    const auto groups = input.groups();
    std::vector<std::size_t> planned; // the groups planned, in order
    ConfigurationSet present = 0;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].rows == 0)
            continue;
        if ((groups[g].rows & allowedRows) == 0)
            return std::nullopt;
        planned.push_back(g);
        present |= groups[g].rows & allowedRows;
    }
    StateSpace space;
    for (std::size_t r = 0; r < Rows; ++r)
        if ((present >> r & 1) && moduleUse(r).valves > 1) {
            space.rows.push_back(r);
            space.bases.push_back(static_cast<std::uint32_t>(moduleUse(r).valves));
        }
    space.weights.resize(space.rows.size());
    for (std::size_t i = 0; i < space.rows.size(); ++i) {
        space.weights[i] = space.size;
        space.size *= space.bases[i];
    }
    space.tabulate();

    // Backwards over the groups: values[s] is the best completion from state s.
    std::vector<Value> values(space.size);
    for (std::uint32_t s = 0; s < space.size; ++s)
        values[s] = {space.padding(s), 0};
    std::vector<std::vector<Way>> choices(planned.size());
    std::vector<std::vector<std::uint32_t>> chosen(planned.size());
    std::vector<Value> next(space.size);
    for (std::size_t k = planned.size(); k-- > 0;) {
        const PlanInput::Group& group = groups[planned[k]];
        choices[k] = outcomes(group.rows & allowedRows, group.count, space);
        const std::vector<Way>& ways = choices[k];
        chosen[k].assign(space.size, 0);
        for (std::uint32_t s = 0; s < space.size; ++s) {
            Value best;
            // Ways come in tie order: of two equal in quarters and channels the first is
            // better, whatever follows (the ties compare the earlier sets first).
            const std::uint16_t* from = space.sums.data() + std::size_t{s} * space.size;
            for (std::uint32_t w = 0; w < ways.size(); ++w) {
                const Value& then = values[from[ways[w].deltaState]];
                if (then.quarters >= Infinite)
                    continue;
                const Value total{then.quarters + ways[w].quarters,
                                  then.negativeChannels - ways[w].channels};
                if (total.quarters < best.quarters ||
                    (total.quarters == best.quarters &&
                     total.negativeChannels < best.negativeChannels)) {
                    best = total;
                    chosen[k][s] = w;
                }
            }
            next[s] = best;
        }
        values.swap(next);
    }
    if (values[0].quarters >= Infinite)
        return std::nullopt;
    RunResult result;
    result.quarters = values[0].quarters;
    result.channels = -values[0].negativeChannels;
    result.groupRows.assign(groups.size(), {});
    std::uint32_t state = 0;
    for (std::size_t k = 0; k < planned.size(); ++k) {
        const Way& way = choices[k][chosen[k][state]];
        result.groupRows[planned[k]] = way.rows;
        state = space.sums[std::size_t{state} * space.size + way.deltaState];
    }
    return result;
}

bool tiesBefore(const RunResult& a, const RunResult& b)
{
    for (std::size_t g = 0; g < a.groupRows.size(); ++g)
        if (a.groupRows[g] != b.groupRows[g])
            return tieBefore(a.groupRows[g], b.groupRows[g]);
    return false;
}

} // namespace

ModuleUse moduleUse(std::size_t row)
{
    const selection::TTableEntry& entry = DriverTable[row];
    if (entry.Units > 1)
        return {1, entry.Units, entry.Channels};
    return {4 / entry.Channels, 1, entry.Channels};
}

std::span<const std::string_view> planModels()
{
    return modelNames();
}

std::size_t modelOf(std::size_t row)
{
    const auto& names = modelNames();
    return static_cast<std::size_t>(std::find(names.begin(), names.end(), DriverTable[row].Model) -
                                    names.begin());
}

void PlanInput::add(ConfigurationSet rows)
{
    ++m_valves;
    // Open addressing over a power-of-two table, kept at most half full.
    if (m_slots.size() < 2 * (m_groups.size() + 1)) {
        std::vector<std::uint32_t> slots(
            std::bit_ceil(std::max<std::size_t>(64, 4 * (m_groups.size() + 1))), 0);
        for (std::size_t g = 0; g < m_groups.size(); ++g) {
            std::size_t i = (m_groups[g].rows * 0x9E3779B1u) & (slots.size() - 1);
            while (slots[i] != 0)
                i = (i + 1) & (slots.size() - 1);
            slots[i] = static_cast<std::uint32_t>(g + 1);
        }
        m_slots.swap(slots);
    }
    std::size_t i = (rows * 0x9E3779B1u) & (m_slots.size() - 1);
    while (m_slots[i] != 0) {
        Group& group = m_groups[m_slots[i] - 1];
        if (group.rows == rows) {
            ++group.count;
            return;
        }
        i = (i + 1) & (m_slots.size() - 1);
    }
    m_groups.push_back({rows, 1});
    m_slots[i] = static_cast<std::uint32_t>(m_groups.size());
}

std::uint64_t PlanInput::planned() const
{
    std::uint64_t count = 0;
    for (const Group& group : m_groups)
        if (group.rows != 0)
            count += group.count;
    return count;
}

std::optional<std::size_t> PlanInput::groupOf(ConfigurationSet rows) const
{
    if (m_slots.empty())
        return std::nullopt;
    std::size_t i = (rows * 0x9E3779B1u) & (m_slots.size() - 1);
    while (m_slots[i] != 0) {
        if (m_groups[m_slots[i] - 1].rows == rows)
            return m_slots[i] - 1;
        i = (i + 1) & (m_slots.size() - 1);
    }
    return std::nullopt;
}

Plan makePlan(const PlanInput& input)
{
    Plan plan;
    plan.plannedValves = input.planned();
    plan.groupRows.assign(input.groups().size(), {});
    if (plan.plannedValves == 0)
        return plan;
    std::optional<RunResult> best;
    int bestModels = 0;
    for (unsigned allowed = 1; allowed < (1u << Models); ++allowed) {
        std::optional<RunResult> found = run(input, allowed);
        if (!found)
            continue;
        const int models = std::popcount(allowed);
        const bool better =
            !best || found->quarters < best->quarters ||
            (found->quarters == best->quarters &&
             (models < bestModels || (models == bestModels && (found->channels > best->channels ||
                                                               (found->channels == best->channels &&
                                                                tiesBefore(*found, *best))))));
        if (better) {
            best = std::move(found);
            bestModels = models;
        }
    }
    plan.groupRows = std::move(best->groupRows);

    std::array<std::uint64_t, Rows> valves{};
    for (const auto& rows : plan.groupRows)
        for (std::size_t r = 0; r < Rows; ++r)
            valves[r] += rows[r];
    std::uint64_t channels = 0;
    for (std::size_t r = 0; r < Rows; ++r) {
        if (valves[r] == 0)
            continue;
        const ModuleUse use = moduleUse(r);
        const std::uint64_t setUps = (valves[r] + static_cast<std::uint64_t>(use.valves) - 1) /
                                     static_cast<std::uint64_t>(use.valves);
        const std::uint64_t modules = setUps * static_cast<std::uint64_t>(use.modules);
        const std::size_t model = modelOf(r);
        auto line = std::find_if(plan.bom.begin(), plan.bom.end(),
                                 [&](const BillLine& l) { return l.model == model; });
        if (line == plan.bom.end()) {
            plan.bom.push_back({model, 0, {}});
            line = plan.bom.end() - 1;
        }
        line->modules += modules;
        line->configurations[r] = modules;
        plan.modules += modules;
        channels += valves[r] * static_cast<std::uint64_t>(use.channels);
    }
    plan.models = plan.bom.size();
    plan.spareChannels = 4 * plan.modules - channels;
    return plan;
}

Placer::Placer(const PlanInput& input, const Plan& plan)
    : m_input(input)
    , m_left(plan.groupRows)
{
}

std::optional<Placement> Placer::place(ConfigurationSet rows)
{
    if (rows == 0)
        return Placement{};
    const std::optional<std::size_t> group = m_input.groupOf(rows);
    if (!group)
        return std::nullopt;
    auto& left = m_left[*group];
    const auto row = static_cast<std::size_t>(
        std::find_if(left.begin(), left.end(), [](std::uint64_t n) { return n > 0; }) -
        left.begin());
    if (row == Rows)
        return std::nullopt;
    --left[row];
    const ModuleUse use = moduleUse(row);
    const std::size_t model = modelOf(row);
    Placement placement;
    placement.row = static_cast<int>(row);
    if (m_openValves[row] == 0 || m_openValves[row] == use.valves) {
        m_openModule[row] = m_modulesUsed[model] + 1;
        m_modulesUsed[model] += static_cast<std::uint64_t>(use.modules);
        m_openValves[row] = 0;
    }
    placement.firstModule = m_openModule[row];
    placement.modules = use.modules;
    // A valve with its modules whole has every channel of them; the others share a module.
    placement.firstChannel = use.valves > 1 ? m_openValves[row] * use.channels + 1 : 1;
    placement.channels = use.modules > 1 ? 4 : use.channels;
    ++m_openValves[row];
    return placement;
}

bool Placer::complete() const
{
    for (const auto& rows : m_left)
        for (std::uint64_t n : rows)
            if (n > 0)
                return false;
    return true;
}

IndexPlan planValves(std::span<const ConfigurationSet> valves)
{
    IndexPlan whole;
    for (ConfigurationSet rows : valves)
        whole.input.add(rows);
    whole.plan = makePlan(whole.input);
    Placer placer(whole.input, whole.plan);
    whole.placements.reserve(valves.size());
    for (ConfigurationSet rows : valves)
        whole.placements.push_back(placer.place(rows).value_or(Placement{}));
    return whole;
}

} // namespace instrumentindex
