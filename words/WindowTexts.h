#pragma once

#include "ProgramVersion.h"

#include <array>
#include <string>
#include <string_view>

// The window's own words beyond the catalogue's and the Digital Output page's: the captions of
// its eight tabs and the Start page with its update address. Plain C++, so that the browser
// page shows the same words and opens the same address.
namespace shell {

// In tab order; the window and the browser page alike.
inline constexpr std::array<std::string_view, 8> PageCaptions = {
    "Start",           "Analog In/Out",       "Digital Input",
    "Digital Output",  "Signal Conditioners", "Temperature input",
    "Trip amplifiers", "Power supply"};

// The action that opens an instrument index: the window's Ctrl+O, the Digital Output
// results' context menu and the browser page's button.
inline constexpr std::string_view CheckIndexAction = "Check an instrument index\u2026";

// Copying a table's rows as tab-separated text: the results grid, the explanation, the
// instrument index, in the window and the browser page alike.
inline constexpr std::string_view CopyCaption = "Copy";
inline constexpr std::string_view CopyAllCaption = "Copy all rows";

inline constexpr std::string_view StartTitle = "Orvane quick DIN Rail Isolator Selection";

[[nodiscard]] inline std::string versionLine()
{
    return std::string("version ") + ProgramVersion + " Release date: January, 13 2006";
}

// Where the program is given out: the maker's site.
[[nodiscard]] inline std::string distributionNote(std::string_view siteBase)
{
    return std::string("This program is given out free of charge from the Orvane web site: ") +
           std::string(siteBase);
}

inline constexpr std::string_view Notice =
    "You may pass the program on, free of charge and unchanged. The data it shows apply to "
    "Orvane isolators of the current catalogue only: check every selection against the "
    "product's data sheet and certificate.";

inline constexpr std::string_view UpdateGroupTitle = " Update  ";
inline constexpr std::string_view CheckVersionCaption = "Check\nVersion"; // on two lines
inline constexpr std::string_view UpdateText =
    "This software is often updated, due to a continuous improvement and enlargement of Orvane "
    "Isolators offer. Be sure to check if you have installed the latest version. Simply press "
    "the button \"Check\" on the left.  A connection to the internet is required.";

// The maker's update page for this version, on the maker's site.
[[nodiscard]] inline std::string updateAddress(std::string_view siteBase)
{
    return std::string(siteBase) +
           "/software/updates/index.php?from=selector&myversion=" + UpdateVersionText;
}

} // namespace shell
