#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace instrumentindex {

// The columns an index needs: the tag, then the six values in the rule's order; then those it
// may have: the valve's gas group and the configuration a row pins for the plan.
enum class Role { Tag, Ui, Ii, Pi, Coil, Cable, MinCurrent, GasGroup, Configuration };
inline constexpr std::size_t RoleCount = 7;         // the roles every index needs
inline constexpr std::size_t OptionalRoleCount = 2; // after them, those it may have
inline constexpr std::size_t AllRoleCount = RoleCount + OptionalRoleCount;
// The short names, in the roles' order: what the command line and its outputs call the columns.
inline constexpr std::array<std::string_view, RoleCount> RoleShortNames = {
    "tag", "ui", "ii", "pi", "coil", "cable", "min_current"};
inline constexpr std::array<std::string_view, OptionalRoleCount> OptionalRoleShortNames = {
    "gas_group", "configuration"};
// "tag", "ui", "ii", "pi", "coil", "cable", "min_current", "gas_group", "configuration": the
// short names.
[[nodiscard]] std::string_view roleName(Role role);
[[nodiscard]] std::optional<Role> roleFromName(std::string_view shortName);

// A column name as it is compared: lower case, without a trailing unit in [] or () and without
// blanks or punctuation ("Coil Resistance [Ohm]" → "coilresistance").
[[nodiscard]] std::string comparableName(std::string_view name);
// The role a header cell names by the names known for it: the short names, the page's captions
// ("Ui:", "Coil Resistance:", "Min. Exciting Current:"), "Tag No."/"Tag number", "Gas group",
// "Gasgruppe", "Explosion group" (never a bare "Group") and "Configuration".
[[nodiscard]] std::optional<Role> recognisedRole(std::string_view name);

// A column named for a role by the user (ROLE=NAME), for a header that says it another way.
struct ColumnChoice {
    Role role;
    std::string name;
};
// "coil=R coil [Ohm]" → {Coil, "R coil [Ohm]"}; otherwise why not.
[[nodiscard]] std::variant<ColumnChoice, std::string> parseColumnChoice(std::string_view text);

// Where each needed role's column is in a header row (from 0).
using ColumnPlaces = std::array<std::size_t, RoleCount>;
// Where the optional roles' columns are, if the header has them (GasGroup, Configuration).
using OptionalPlaces = std::array<std::optional<std::size_t>, OptionalRoleCount>;

// What one row says as a header: each role's column, or those it lacks.
struct HeaderMatch {
    std::array<std::optional<std::size_t>, AllRoleCount> columns{};
    std::optional<Role> twice;               // a role two of its columns name
    [[nodiscard]] std::size_t found() const; // of the needed roles
    [[nodiscard]] bool complete() const { return found() == RoleCount && !twice; }
    [[nodiscard]] ColumnPlaces places() const; // when complete
    [[nodiscard]] OptionalPlaces optionalPlaces() const;
};
// A chosen column stands for its role alone: the known names of that role no longer count.
[[nodiscard]] HeaderMatch matchHeader(std::span<const std::string_view> names,
                                      std::span<const ColumnChoice> choices = {});

// The header is looked for on the first lines of a text (rows of a sheet) only: an input
// without one (random bytes, endless blank lines) is refused there, not read to its end.
inline constexpr std::size_t HeaderLineLimit = 1000;

// Looks for the header among the first rows of an index: the first row that names every
// needed column. Rows are given in turn until it is found; if it never is, the row that came
// closest is the one the error describes.
class HeaderSearch {
public:
    explicit HeaderSearch(std::vector<ColumnChoice> choices = {});
    // True when this row is the header; `where` names the row ("line 4", "sheet Index, row 4").
    bool offer(std::span<const std::string_view> names, std::string_view where);
    [[nodiscard]] const ColumnPlaces& places() const { return m_places; }
    [[nodiscard]] const OptionalPlaces& optionalPlaces() const { return m_optional; }
    // Why no row offered is the header: the roles lacking in the closest one, with its names
    // as read.
    [[nodiscard]] std::string failure() const;

private:
    std::vector<ColumnChoice> m_choices;
    ColumnPlaces m_places{};
    OptionalPlaces m_optional{};
    bool m_found = false;
    bool m_any = false;
    HeaderMatch m_closest;
    std::string m_closestWhere;
    std::vector<std::string> m_closestNames;
};

} // namespace instrumentindex
