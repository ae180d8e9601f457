/*
 * Reads a gas group from a cell and gives the table rows that list it, as a mask to be combined
 * with other row masks. The enum's values index both Names and the masks, so all three must keep
 * one order.
 */
#include "GasGroup.h"

#include "DriverTable.h"

#include <array>
#include <string>

namespace instrumentindex {

namespace {

constexpr std::array<std::string_view, 3> Names = {"IIA", "IIB", "IIC"};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

} // namespace

std::string_view gasGroupName(GasGroup group)
{
    return Names[static_cast<std::size_t>(group)];
}

std::optional<GasGroup> readGasGroup(std::string_view text)
{
    std::string comparable;
    for (const char c : text) {
        if (isBlank(c))
            continue;
        // A fourth non-blank character rules out every name: "IIC T4" stops at the "T".
        if (comparable.size() == 3)
            return std::nullopt;
        comparable += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    // A blank cell arrives here as an empty string and matches nothing.
    for (std::size_t g = 0; g < Names.size(); ++g)
        if (comparable == Names[g])
            return static_cast<GasGroup>(g);
    return std::nullopt;
}

std::uint32_t rowsForGasGroup(GasGroup group)
{
    // Each row's GasGroup is a list of names separated by blanks ("IIC IIB IIA").
    static const std::array<std::uint32_t, 3> rows = [] {
        std::array<std::uint32_t, 3> all{};
        for (std::size_t r = 0; r < selection::DriverTable.size(); ++r) {
            std::string_view list = selection::DriverTable[r].GasGroup;
            while (!list.empty()) {
                // The last name has no blank after it: npos is cut to the list's size.
                const std::size_t end = std::min(list.find(' '), list.size());
                for (std::size_t g = 0; g < Names.size(); ++g)
                    if (list.substr(0, end) == Names[g])
                        all[g] |= std::uint32_t{1} << r;
                // "IIC IIB" loses four characters, then the remaining three, which ends the loop.
                list.remove_prefix(std::min(end + 1, list.size()));
            }
        }
        return all;
    }();
    return rows[static_cast<std::size_t>(group)];
}

} // namespace instrumentindex
