#include "Header.h"

#include "MessageText.h"

#include <algorithm>

namespace instrumentindex {

namespace {

// The names each role is known by, as comparableName leaves them.
struct KnownName {
    std::string_view name;
    Role role;
};
constexpr std::array<KnownName, 17> KnownNames = {{
    {"tag", Role::Tag},
    {"tagno", Role::Tag},
    {"tagnumber", Role::Tag},
    {"ui", Role::Ui},
    {"ii", Role::Ii},
    {"pi", Role::Pi},
    {"coil", Role::Coil},
    {"coilresistance", Role::Coil},
    {"cable", Role::Cable},
    {"cableresistance", Role::Cable},
    {"mincurrent", Role::MinCurrent},
    {"minexcitingcurrent", Role::MinCurrent},
    {"minimumexcitingcurrent", Role::MinCurrent},
    {"gasgroup", Role::GasGroup},
    {"gasgruppe", Role::GasGroup},
    {"explosiongroup", Role::GasGroup},
    {"configuration", Role::Configuration},
}};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Without a trailing "[unit]" or "(unit)" (and a ":" after it, as a caption may have).
std::string_view withoutUnit(std::string_view name)
{
    name = trimmed(name);
    if (!name.empty() && name.back() == ':')
        name = trimmed(name.substr(0, name.size() - 1));
    if (name.empty())
        return name;
    const char close = name.back();
    const char open = close == ']' ? '[' : close == ')' ? '(' : '\0';
    if (open == '\0')
        return name;
    const std::size_t start = name.rfind(open);
    if (start == std::string_view::npos || start == 0)
        return name;
    return name.substr(0, start);
}

// The names a row holds, each as messages quote a text, as many as make a few lines: a row
// of random bytes is said in a line or two, not pages.
std::string quotedList(const std::vector<std::string>& names)
{
    constexpr std::size_t ListBytes = 3 * ExcerptCharacters;
    std::string list;
    std::size_t left = 0;
    for (const std::string& name : names) {
        if (trimmed(name).empty())
            continue;
        if (list.size() >= ListBytes) {
            ++left;
            continue;
        }
        list += (list.empty() ? "\"" : ", \"") + excerpt(name) + "\"";
    }
    if (left > 0)
        list += ", \u2026 (" + std::to_string(left) + " more)";
    return list.empty() ? "no names" : list;
}

} // namespace

std::string_view roleName(Role role)
{
    const auto r = static_cast<std::size_t>(role);
    return r < RoleCount ? RoleShortNames[r] : OptionalRoleShortNames[r - RoleCount];
}

std::optional<Role> roleFromName(std::string_view shortName)
{
    for (std::size_t r = 0; r < AllRoleCount; ++r)
        if (roleName(static_cast<Role>(r)) == shortName)
            return static_cast<Role>(r);
    return std::nullopt;
}

std::string comparableName(std::string_view name)
{
    std::string comparable;
    for (const char c : withoutUnit(name)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))
            comparable += c;
        else if (c >= 'A' && c <= 'Z')
            comparable += static_cast<char>(c - 'A' + 'a');
        // blanks and punctuation are left out
    }
    return comparable;
}

std::optional<Role> recognisedRole(std::string_view name)
{
    const std::string comparable = comparableName(name);
    for (const KnownName& known : KnownNames)
        if (known.name == comparable)
            return known.role;
    return std::nullopt;
}

std::variant<ColumnChoice, std::string> parseColumnChoice(std::string_view text)
{
    const std::size_t equals = text.find('=');
    std::string roles;
    for (std::size_t r = 0; r < AllRoleCount; ++r)
        roles += (roles.empty() ? "" : ", ") + std::string(roleName(static_cast<Role>(r)));
    const auto quoted = [](std::string_view given) {
        std::string text(1, '"');
        text.append(given);
        text += '"';
        return text;
    };
    if (equals == std::string_view::npos)
        return quoted(text) + " is not ROLE=NAME (roles: " + roles + ")";
    const std::string_view given = trimmed(text.substr(0, equals));
    const std::optional<Role> role = roleFromName(given);
    if (!role)
        return quoted(given) + " is not a column role (roles: " + roles + ")";
    const std::string_view name = text.substr(equals + 1);
    if (comparableName(name).empty())
        return "the column named for " + std::string(roleName(*role)) + " has no name";
    return ColumnChoice{*role, std::string(name)};
}

std::size_t HeaderMatch::found() const
{
    return static_cast<std::size_t>(std::count_if(columns.begin(), columns.begin() + RoleCount,
                                                  [](const auto& c) { return c.has_value(); }));
}

ColumnPlaces HeaderMatch::places() const
{
    ColumnPlaces places{};
    for (std::size_t r = 0; r < RoleCount; ++r)
        places[r] = columns[r].value_or(0);
    return places;
}

OptionalPlaces HeaderMatch::optionalPlaces() const
{
    OptionalPlaces places{};
    for (std::size_t r = 0; r < OptionalRoleCount; ++r)
        places[r] = columns[RoleCount + r];
    return places;
}

HeaderMatch matchHeader(std::span<const std::string_view> names,
                        std::span<const ColumnChoice> choices)
{
    HeaderMatch match;
    const auto chosen = [&](Role role) {
        return std::any_of(choices.begin(), choices.end(),
                           [&](const ColumnChoice& c) { return c.role == role; });
    };
    for (std::size_t column = 0; column < names.size(); ++column) {
        const std::string comparable = comparableName(names[column]);
        if (comparable.empty())
            continue;
        std::optional<Role> role;
        for (const ColumnChoice& choice : choices)
            if (comparableName(choice.name) == comparable)
                role = choice.role;
        if (!role) {
            role = recognisedRole(names[column]);
            if (role && chosen(*role))
                role.reset();
        }
        if (!role)
            continue;
        auto& place = match.columns[static_cast<std::size_t>(*role)];
        if (place && !match.twice)
            match.twice = role;
        if (!place)
            place = column;
    }
    return match;
}

HeaderSearch::HeaderSearch(std::vector<ColumnChoice> choices)
    : m_choices(std::move(choices))
{
}

bool HeaderSearch::offer(std::span<const std::string_view> names, std::string_view where)
{
    const HeaderMatch match = matchHeader(names, m_choices);
    if (match.complete()) {
        m_places = match.places();
        m_optional = match.optionalPlaces();
        m_found = true;
        return true;
    }
    const bool blank = std::all_of(names.begin(), names.end(),
                                   [](std::string_view n) { return trimmed(n).empty(); });
    if (!blank && (!m_any || match.found() > m_closest.found())) {
        m_any = true;
        m_closest = match;
        m_closestWhere = std::string(where);
        m_closestNames.assign(names.begin(), names.end());
    }
    return false;
}

std::string HeaderSearch::failure() const
{
    if (m_found)
        return {};
    if (!m_any)
        return "no header: the index holds no row naming the columns tag, ui, ii, pi, coil, "
               "cable, min_current";
    if (m_closest.twice && m_closest.found() == RoleCount)
        return std::string(m_closestWhere) + ": two columns name " +
               std::string(roleName(*m_closest.twice)) +
               " (names as read: " + quotedList(m_closestNames) + ")";
    std::string missing;
    for (std::size_t r = 0; r < RoleCount; ++r)
        if (!m_closest.columns[r])
            missing += (missing.empty() ? "" : ", ") + std::string(RoleShortNames[r]);
    return "no header: no row names every column; the closest, " + m_closestWhere + ", lacks " +
           missing + " (names as read: " + quotedList(m_closestNames) + ")";
}

} // namespace instrumentindex
