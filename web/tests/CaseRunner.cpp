// Answers cases of the entry check, the number reader, the rule and the explanation, one a
// line, so that two builds of selection/ (native and WebAssembly) can be held to the same
// answers. Each argument is a file of cases: a table of the selection tests (a .tsv file of
// tests/selection/cases, its kind known by its columns), or lines, tab-separated:
//   entry TEXT | read TEXT | match SIX TEXTS | explain SIX TEXTS SEPARATOR | generate N SEED
// Each answer is the case followed by what the code said; a rule's case is searched and
// explained with both decimal separators; "generate" makes N cases of each kind from a
// seeded generator and answers them. With no argument, lines are read from stdin.
#include "../../tests/selection/CaseTable.h"
#include "EntryCheck.h"
#include "ExplanationText.h"
#include "NumberText.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> split(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

std::string joined(const std::vector<std::string>& fields, std::size_t from, std::size_t count)
{
    std::string text;
    for (std::size_t i = from; i < from + count && i < fields.size(); ++i)
        text += '\t' + fields[i];
    return text;
}

void answer(const std::vector<std::string>& f)
{
    const std::string& kind = f[0];
    if (kind == "entry" && f.size() == 2) {
        const selection::EntryCheckResult check = selection::CheckEntry(f[1]);
        std::cout << "entry\t" << f[1] << '\t' << check.warn << '\t' << check.text << '\n';
    } else if (kind == "read" && f.size() == 2) {
        const std::optional<double> value = selection::ReadNumber(f[1]);
        // The bits, which every C library writes alike (hexadecimal floats differ).
        char exact[64] = "none";
        if (value) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, &*value, sizeof bits);
            std::snprintf(exact, sizeof exact, "%016llx", static_cast<unsigned long long>(bits));
        }
        std::cout << "read\t" << f[1] << '\t' << exact << '\n';
    } else if ((kind == "match" && f.size() == 7) || (kind == "explain" && f.size() == 8)) {
        const selection::DriverQuery query{f[1], f[2], f[3], f[4], f[5], f[6]};
        std::cout << kind << joined(f, 1, 6) << '\t';
        if (kind == "match") {
            std::cout << cases::OutcomeText(selection::MatchDrivers(query)) << '\n';
            return;
        }
        const selection::NumberStyle style{f[7].empty() ? '.' : f[7][0]};
        const selection::SearchExplanation explained = selection::ExplainSearch(query);
        std::cout << style.DecimalSeparator << '\t'
                  << selection::ExplanationHeadline(selection::Request::Search, explained, style);
        for (std::size_t r = 0; r < selection::DriverTableRowCount; ++r)
            for (const std::string& cell : selection::ExplanationCells(explained, r, style))
                std::cout << '|' << cell;
        std::cout << '\n';
    } else {
        std::cout << "not a case:" << joined(f, 0, f.size()) << '\n';
    }
}

// A small seeded generator, the same in every build.
class Generator {
public:
    explicit Generator(std::uint64_t seed)
        : m_state(seed)
    {
    }
    std::uint32_t next(std::uint32_t bound)
    {
        m_state = m_state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::uint32_t>(m_state >> 33) % bound;
    }
    // Mostly numbers as engineers type them, sometimes anything from the rule's grammar and
    // around it.
    std::string valueText()
    {
        static const char* const pieces[] = {"0",    "1",   "2", "5",  "9",  "20", "22", "24,2",
                                             "74,1", "499", ",", ".",  "-",  "+",  " ",  "E",
                                             "e",    "$",   "x", "1F", "00", "3",  "7"};
        static const char* const typical[] = {"30", "24,2", "24.2", "200", "74,1", "1500", "100",
                                              "20", "22",   "22,5", "45",  "0",    "-346", "1E3"};
        if (next(3) != 0)
            return typical[next(std::size(typical))];
        std::string text;
        for (std::uint32_t n = next(5); n > 0; --n)
            text += pieces[next(std::size(pieces))];
        return text;
    }

private:
    std::uint64_t m_state;
};

void generate(std::size_t count, std::uint64_t seed)
{
    Generator g(seed);
    for (std::size_t i = 0; i < count; ++i) {
        answer({"entry", g.valueText()});
        answer({"read", g.valueText()});
        std::vector<std::string> valve{"match"};
        for (int v = 0; v < 6; ++v)
            valve.push_back(g.valueText());
        answer(valve);
        valve[0] = "explain";
        valve.push_back(g.next(2) ? "," : ".");
        answer(valve);
    }
}

// The cases of one of the selection tests' tables; false, saying why, when it is not one.
bool answerTable(const std::string& path)
{
    const cases::CaseTable table = cases::ReadCaseTable(path);
    if (!table.error.empty()) {
        std::cerr << table.error << '\n';
        return false;
    }
    const std::vector<std::string>& c = table.columns;
    const bool valve = c.size() == 8 && c[1] == "ui" && c[6] == "minimum";
    if (!valve && !(c.size() >= 2 && (c[1] == "typed" || c[1] == "text"))) {
        std::cerr << path << ": not a table of entry, number or valve cases\n";
        return false;
    }
    for (const std::vector<std::string>& row : table.rows) {
        if (!valve) {
            answer({c[1] == "typed" ? "entry" : "read", row[1]});
            continue;
        }
        std::vector<std::string> fields{"match"};
        fields.insert(fields.end(), row.begin() + 1, row.begin() + 7);
        answer(fields);
        fields[0] = "explain";
        for (const char* separator : {".", ","}) {
            fields.resize(7);
            fields.push_back(separator);
            answer(fields);
        }
    }
    return true;
}

void answerLines(std::istream& in)
{
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> fields = split(line);
        if (fields[0] == "generate" && fields.size() == 3)
            generate(std::stoul(fields[1]), std::stoull(fields[2]));
        else
            answer(fields);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 1)
        answerLines(std::cin);
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".tsv") == 0) {
            if (!answerTable(path))
                return 1;
            continue;
        }
        std::ifstream file(path);
        if (!file) {
            std::cerr << "cannot read " << path << '\n';
            return 1;
        }
        answerLines(file);
    }
    return std::cout.good() ? 0 : 1;
}
