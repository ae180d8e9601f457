#pragma once

// The selection tests' tables of cases, kept as data files in cases/: the Qt tests read them
// in their _data() functions and the case runner of both builds (native and WebAssembly)
// answers them, so a case added to a file is checked everywhere. Standard C++ only.
//
// A file is tab-separated text in UTF-8: lines starting with "#" are comments, the first
// other line names the columns, each further line is a case, its name first. In a field,
// \t, \n, \r and \\ stand for a tab, a line feed, a carriage return and a backslash.

#include "MatchDrivers.h"

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace cases {

struct CaseTable {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows; // each as many fields as there are columns
    std::string error;                          // empty when the file read as a table
};

inline std::string unescaped(std::string_view field, bool& ok)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            text += field[i];
            continue;
        }
        const char next = ++i < field.size() ? field[i] : '\0';
        switch (next) {
        case 't':
            text += '\t';
            break;
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        case '\\':
            text += '\\';
            break;
        default:
            ok = false;
        }
    }
    return text;
}

inline CaseTable ReadCaseTable(const std::string& path)
{
    CaseTable table;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        table.error = "cannot read " + path;
        return table;
    }
    int number = 0;
    for (std::string line; std::getline(file, line);) {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        bool ok = true;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(unescaped(std::string_view(line).substr(start, tab - start), ok));
        fields.push_back(unescaped(std::string_view(line).substr(start), ok));
        const std::string where = path + ", line " + std::to_string(number);
        if (!ok) {
            table.error = where + ": a backslash that escapes nothing";
            return table;
        }
        if (table.columns.empty()) {
            table.columns = std::move(fields);
            continue;
        }
        if (fields.size() != table.columns.size()) {
            table.error = where + ": " + std::to_string(fields.size()) + " fields for " +
                          std::to_string(table.columns.size()) + " columns";
            return table;
        }
        table.rows.push_back(std::move(fields));
    }
    if (!file.eof())
        table.error = "cannot read " + path;
    else if (table.rows.empty())
        table.error = path + " holds no cases";
    return table;
}

inline std::string_view FieldName(selection::QueryField field)
{
    using selection::QueryField;
    switch (field) {
    case QueryField::Ui:
        return "Ui";
    case QueryField::Ii:
        return "Ii";
    case QueryField::Pi:
        return "Pi";
    case QueryField::CoilResistance:
        return "CoilResistance";
    case QueryField::CableResistance:
        return "CableResistance";
    case QueryField::MinimumCurrent:
        break;
    }
    return "MinimumCurrent";
}

// A search's outcome as the rule's case file writes it.
inline std::string OutcomeText(const selection::MatchOutcome& outcome)
{
    namespace o = selection::outcome;
    return std::visit(selection::Overloaded{
                          [](const o::ValueMissing&) { return std::string("value-missing"); },
                          [](const o::UiTooLow&) { return std::string("ui-too-low"); },
                          [](const o::NotANumber& n) {
                              return "not-a-number " + std::string(FieldName(n.field)) + " " +
                                     n.text;
                          },
                          [](const o::DivisionByZero&) { return std::string("division-by-zero"); },
                          [](const o::NoRowPasses&) { return std::string("none"); },
                          [](const o::RowsPass& pass) {
                              std::string rows = "rows";
                              for (std::size_t r : pass.rows)
                                  rows += ' ' + std::to_string(r);
                              return rows;
                          },
                      },
                      outcome);
}

} // namespace cases
