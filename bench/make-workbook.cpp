// Writes the index make-index writes (read from standard input) as an .xlsx workbook with the
// index library's writer: numbers as number cells, the rest ("27,5", tags) as text cells.
// make-workbook FILE < index.csv
#include "WorkbookWriter.h"

#include <charconv>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-workbook FILE < index.csv\n");
        return 64;
    }
    std::string line;
    if (!std::getline(std::cin, line)) {
        std::fprintf(stderr, "make-workbook: no header on standard input\n");
        return 65;
    }
    // Fields split at commas outside quotes, quotes dropped: make-index quotes only "27,5".
    const auto split = [](const std::string& text) {
        // Starting with one empty field means an empty line gives one empty field and a trailing
        // comma gives an empty last one; 30,"27,5" gives 30 and 27,5.
        std::vector<std::string> fields(1);
        bool quoted = false;
        for (char c : text) {
            if (c == '"')
                quoted = !quoted;
            else if (c == ',' && !quoted)
                fields.emplace_back();
            else
                fields.back() += c;
        }
        return fields;
    };
    const std::vector<std::string> header = split(line);
    // The views point into the strings of header, which must stay alive and unchanged while names
    // is in use.
    std::vector<std::string_view> names(header.begin(), header.end());
    auto created = instrumentindex::WorkbookWriter::create(argv[1], "Index", names);
    if (auto* problem = std::get_if<std::string>(&created)) {
        std::fprintf(stderr, "make-workbook: %s\n", problem->c_str());
        return 74;
    }
    // Ownership stays with the pointer inside created, so created must outlive each use of writer.
    auto& writer = *std::get<std::unique_ptr<instrumentindex::WorkbookWriter>>(created);
    std::vector<instrumentindex::CellValue> cells;
    while (std::getline(std::cin, line)) {
        const std::vector<std::string> fields = split(line);
        cells.clear();
        for (const std::string& field : fields) {
            double number = 0;
            const auto [end, error] =
                std::from_chars(field.data(), field.data() + field.size(), number);
            // A number must use up the whole field: 27.5 becomes a number cell, while 27,5 stops
            // at the comma and XV-100000 fails at its first letter, so both stay text. An empty
            // field fails too and becomes an empty text cell.
            if (error == std::errc() && end == field.data() + field.size())
                cells.emplace_back(number);
            else
                cells.emplace_back(std::string_view(field));
        }
        if (!writer.addRow(cells)) {
            std::fprintf(stderr, "make-workbook: %s\n", writer.error().c_str());
            return 74;
        }
    }
    // Accepted rows alone do not make a success: finishing can fail as well, and the status is 0
    // only after it.
    if (!writer.finish()) {
        std::fprintf(stderr, "make-workbook: %s\n", writer.error().c_str());
        return 74;
    }
    return 0;
}
