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

// The columns an index needs: the tag, then the six values in the rule's order.
enum class Role { Tag, Ui, Ii, Pi, Coil, Cable, MinCurrent };
inline constexpr std::size_t RoleCount = 7;
// The short names, in the roles' order: what the command line and its outputs call the columns.
inline constexpr std::array<std::string_view, RoleCount> RoleShortNames = {
    "tag", "ui", "ii", "pi", "coil", "cable", "min_current"};
// "tag", "ui", "ii", "pi", "coil", "cable", "min_current": the short names.
[[nodiscard]] std::string_view roleName(Role role);
[[nodiscard]] std::optional<Role> roleFromName(std::string_view shortName);

// A column name as it is compared: lower case, without a trailing unit in [] or () and without
// blanks or punctuation ("Coil Resistance [Ohm]" → "coilresistance").
[[nodiscard]] std::string comparableName(std::string_view name);
// The role a header cell names by the names known for it: the short names, the page's captions
// ("Ui:", "Coil Resistance:", "Min. Exciting Current:") and "Tag No."/"Tag number".
[[nodiscard]] std::optional<Role> recognisedRole(std::string_view name);

// A column named for a role by the user (ROLE=NAME), for a header that says it another way.
struct ColumnChoice {
    Role role;
    std::string name;
};
// "coil=R coil [Ohm]" → {Coil, "R coil [Ohm]"}; otherwise why not.
[[nodiscard]] std::variant<ColumnChoice, std::string> parseColumnChoice(std::string_view text);

// Where each role's column is in a header row (from 0).
using ColumnPlaces = std::array<std::size_t, RoleCount>;

// What one row says as a header: each role's column, or those it lacks.
struct HeaderMatch {
    std::array<std::optional<std::size_t>, RoleCount> columns{};
    std::optional<Role> twice; // a role two of its columns name
    [[nodiscard]] std::size_t found() const;
    [[nodiscard]] bool complete() const { return found() == RoleCount && !twice; }
    [[nodiscard]] ColumnPlaces places() const; // when complete
};
// A chosen column stands for its role alone: the known names of that role no longer count.
[[nodiscard]] HeaderMatch matchHeader(std::span<const std::string_view> names,
                                      std::span<const ColumnChoice> choices = {});

// Looks for the header among the first rows of an index: the first row that names every
// needed column. Rows are given in turn until it is found; if it never is, the row that came
// closest is the one the error describes.
class HeaderSearch {
public:
    explicit HeaderSearch(std::vector<ColumnChoice> choices = {});
    // True when this row is the header; `where` names the row ("line 4", "sheet Index, row 4").
    bool offer(std::span<const std::string_view> names, std::string_view where);
    [[nodiscard]] const ColumnPlaces& places() const { return m_places; }
    // Why no row offered is the header: the roles lacking in the closest one, with its names
    // as read.
    [[nodiscard]] std::string failure() const;

private:
    std::vector<ColumnChoice> m_choices;
    ColumnPlaces m_places{};
    bool m_found = false;
    bool m_any = false;
    HeaderMatch m_closest;
    std::string m_closestWhere;
    std::vector<std::string> m_closestNames;
};

} // namespace instrumentindex
