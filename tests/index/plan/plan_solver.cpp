// Plans the indexes given on standard input, one a line: each valve's configuration set in
// index order, as hexadecimal (bit r: table row r; 0: not planned), separated by blanks.
// Writes one JSON object a line: the totals, the bill of materials and every valve's place,
// for plan_optimum_test.py to hold against an exact solver of its own.

#include "Plan.h"

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::vector<instrumentindex::ConfigurationSet> valves;
        std::string word;
        while (words >> word)
            valves.push_back(
                static_cast<instrumentindex::ConfigurationSet>(std::stoul(word, nullptr, 16)));
        const instrumentindex::IndexPlan whole = instrumentindex::planValves(valves);
        const instrumentindex::Plan& plan = whole.plan;
        std::cout << "{\"modules\": " << plan.modules << ", \"models\": " << plan.models
                  << ", \"spare\": " << plan.spareChannels << ", \"bom\": {";
        bool first = true;
        for (const instrumentindex::BillLine& bill : plan.bom)
            for (std::size_t r = 0; r < bill.configurations.size(); ++r)
                if (bill.configurations[r] > 0) {
                    std::cout << (first ? "" : ", ") << '"' << r
                              << "\": " << bill.configurations[r];
                    first = false;
                }
        std::cout << "}, \"valves\": [";
        for (std::size_t v = 0; v < whole.placements.size(); ++v) {
            const instrumentindex::Placement& p = whole.placements[v];
            std::cout << (v > 0 ? ", " : "") << '[' << p.row << ", " << p.firstModule << ", "
                      << p.modules << ", " << p.firstChannel << ", " << p.channels << ']';
        }
        std::cout << "]}\n";
    }
    return std::cout ? 0 : 1;
}
