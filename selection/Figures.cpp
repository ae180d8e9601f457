#include "Figures.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace selection {

namespace {

std::string withSeparator(std::string text, NumberStyle style)
{
    for (char& c : text)
        if (c == '.')
            c = style.DecimalSeparator;
    return text;
}

std::string written(double value, bool fixedTenths)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    if (fixedTenths)
        out << std::fixed;
    out.precision(fixedTenths ? 1 : 15);
    out << value;
    return out.str();
}

} // namespace

std::string FormatNumber(double value, NumberStyle style)
{
    return withSeparator(written(value, false), style);
}

std::string FormatFigure(double value, NumberStyle style)
{
    const double tenths = std::round(value * 10) / 10;
    if (tenths == 0)
        return "0";
    std::string text = written(tenths, true);
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
        text.resize(text.size() - 2);
    return withSeparator(std::move(text), style);
}

std::array<std::string, 6> ResultCells(const TTableEntry& entry, NumberStyle style)
{
    return {std::string(entry.Model),
            std::string(entry.GasGroup),
            std::string(entry.Description),
            std::to_string(entry.MaxPower) + " mW",
            FormatNumber(entry.MaxCurrent, style) + " mA",
            std::to_string(entry.Resistance) + std::string(OhmUnit)};
}

} // namespace selection
