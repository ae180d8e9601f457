/*
 * Recognises number formats that show a date or time, by scanning a format's code or by checking a
 * built-in id against fixed ranges.
 */
#include "DateFormats.h"

namespace instrumentindex {

bool isDateCode(std::string_view code)
{
    bool quoted = false, bracket = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quoted) {
            quoted = c != '"';
        } else if (bracket) {
            bracket = c != ']';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[') {
            // Bracketed text is passed over, so the d in "[Red]0.00" does not make it a date.
            bracket = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i; // the next character stands for itself
        } else if (std::string_view("dmyhsDMYHS").find(c) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

bool isBuiltInDate(unsigned id)
{
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
}

} // namespace instrumentindex
