#pragma once

#include "PageTexts.h"

#include <string>

// How the page writes numbers: the same whatever the process locale, with the user's decimal
// separator put in after.
namespace selection {

// A value as read, or a constant: at most 15 significant digits, no trailing zeros.
[[nodiscard]] std::string FormatNumber(double value, NumberStyle style);
// A computed figure to one decimal, without a zero decimal ("43.2", "571"), never "-0".
[[nodiscard]] std::string FormatFigure(double value, NumberStyle style);
// A figure to the given decimal places (at most 30), as printf rounds it; one place is
// FormatFigure's form.
[[nodiscard]] std::string FormatDecimals(double value, int decimals, NumberStyle style);

} // namespace selection
