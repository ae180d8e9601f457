#include "MatchDrivers.h"

#include "NumberText.h"

#include <optional>

namespace selection {

namespace {

// A value text read on first use, and then remembered.
class LazyNumber {
public:
    LazyNumber(std::string_view text, QueryField field)
        : m_text(text)
        , m_field(field)
    {
    }

    // Reads the text the first time; false when it is not a number.
    [[nodiscard]] bool read()
    {
        if (m_state == State::Unread) {
            const std::optional<double> value = ReadNumber(m_text);
            m_state = value ? State::Read : State::Unreadable;
            m_value = value.value_or(0);
        }
        return m_state == State::Read;
    }
    // The value; only after read() returned true.
    [[nodiscard]] double operator*() const { return m_value; }
    [[nodiscard]] outcome::NotANumber unreadable() const { return {std::string(m_text), m_field}; }

private:
    enum class State { Unread, Read, Unreadable };
    std::string_view m_text;
    QueryField m_field;
    State m_state = State::Unread;
    double m_value = 0;
};

} // namespace

std::string NotANumberMessage(std::string_view text)
{
    std::string message;
    message.reserve(text.size() + 40);
    message += '\'';
    message += text;
    message += "' is not a valid floating point value";
    return message;
}

MatchList EveryRow()
{
    MatchList every;
    for (std::size_t r = 0; r < DriverTable.size(); ++r)
        every.push_back(r);
    return every;
}

MatchOutcome MatchDrivers(const DriverQuery& query)
{
    MatchList matches;

    for (std::string_view text : {query.Ui, query.Ii, query.Pi, query.CoilResistance,
                                  query.CableResistance, query.MinimumCurrent})
        if (text.empty())
            return outcome::ValueMissing{};

    LazyNumber ui(query.Ui, QueryField::Ui);
    if (!ui.read())
        return ui.unreadable();
    if (!UiAboveBound(*ui))
        return outcome::UiTooLow{};

    LazyNumber ii(query.Ii, QueryField::Ii);
    LazyNumber pi(query.Pi, QueryField::Pi);
    LazyNumber cable(query.CableResistance, QueryField::CableResistance);
    LazyNumber coil(query.CoilResistance, QueryField::CoilResistance);
    LazyNumber minimumCurrent(query.MinimumCurrent, QueryField::MinimumCurrent);

    for (std::size_t r = 0; r < DriverTable.size(); ++r) {
        const TTableEntry& row = DriverTable[r];

        if (!ii.read())
            return ii.unreadable();
        if (!CurrentWithinIi(row, *ii))
            continue;

        if (!pi.read())
            return pi.unreadable();
        if (!PowerBelowPi(row, *pi))
            continue;

        if (!cable.read())
            return cable.unreadable();
        if (!coil.read())
            return coil.unreadable();
        const double loop = LoopResistance(*coil, *cable, row.Resistance);

        if (!minimumCurrent.read())
            return minimumCurrent.unreadable();
        if (loop == 0)
            return outcome::DivisionByZero{};
        if (!DeliversMinimum(DeliveredCurrent(loop), *minimumCurrent))
            continue;
        if (!OutputCountAllowed(row, *minimumCurrent))
            continue;

        matches.push_back(r);
    }

    if (matches.empty())
        return outcome::NoRowPasses{};
    return outcome::RowsPass{matches};
}

} // namespace selection
