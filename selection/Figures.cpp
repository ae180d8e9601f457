#include "Figures.h"

#include <clocale>
#include <cmath>
#include <cstdio>

namespace selection {

namespace {

std::string withSeparator(std::string text, NumberStyle style)
{
    for (char& c : text)
        if (c == '.')
            c = style.DecimalSeparator;
    return text;
}

// printf is small in the browser build, where streams would triple the page; natively it
// writes the process locale's decimal point, which is put back to "." here.
std::string written(double value, const char* format, int decimals = 1)
{
    char buffer[400]; // the longest "%.30f" of a double is 340 characters
    const int length = std::snprintf(buffer, sizeof buffer, format, decimals, value);
    std::string text(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
    const std::string_view point = std::localeconv()->decimal_point;
    if (point != "." && !point.empty())
        if (const std::size_t at = text.find(point); at != std::string::npos)
            text = text.substr(0, at) + '.' + text.substr(at + point.size());
    return text;
}

} // namespace

std::string FormatNumber(double value, NumberStyle style)
{
    return withSeparator(written(value, "%.*g", 15), style);
}

std::string FormatFigure(double value, NumberStyle style)
{
    // Beyond 2^52 every double is a whole number: there are no tenths to round to (and ten
    // times the value may be beyond a double).
    const double tenths = std::abs(value) < 0x1p52 ? std::round(value * 10) / 10 : value;
    if (tenths == 0)
        return "0";
    std::string text = written(tenths, "%.*f", 1);
    if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0)
        text.resize(text.size() - 2);
    return withSeparator(std::move(text), style);
}

std::string FormatDecimals(double value, int decimals, NumberStyle style)
{
    if (decimals == 1)
        return FormatFigure(value, style);
    std::string text = written(value, "%.*f", decimals < 0 ? 0 : decimals > 30 ? 30 : decimals);
    if (text == "-0")
        text = "0";
    return withSeparator(std::move(text), style);
}

} // namespace selection
