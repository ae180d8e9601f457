// orvane-select: the solenoid-driver selection of the Orvane Isolator Selector on the command
// line, for one valve or a whole instrument index, with the reasons.

#include "Batch.h"
#include "ValveCheck.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>

namespace {

// Exit statuses.
constexpr int Suitable = 0;   // suitable configurations found (batch: no row had an error)
constexpr int NoneFound = 1;  // none, Ui not above 24.2 V included
constexpr int BadInput = 2;   // a value, a row or the index could not be used
constexpr int BadUsage = 64;  // the command line itself is wrong

// The six columns of the window's results grid.
void printConfigurations(const selection::MatchList& rows)
{
    std::printf("%s\n", (cli::padded("Model", 8) + cli::padded("Gas Group", 13) + cli::padded("Description", 35) + cli::padded("Max Power", 11) +
                         cli::padded("Max Current", 13) + "Resistance").c_str());
    for (std::size_t r : rows) {
        const selection::TTableEntry& e = selection::DriverTable[r];
        std::printf("%s\n", (cli::padded(std::string(e.Model), 8) + cli::padded(std::string(e.GasGroup), 13) +
                             cli::padded(std::string(e.Description), 35) + cli::padded(std::to_string(e.MaxPower) + " mW", 11) +
                             cli::padded(cli::formatNumber(e.MaxCurrent) + " mA", 13) +
                             std::to_string(e.Resistance) + " Ohm").c_str());
    }
}

int list()
{
    selection::MatchList every;
    for (std::size_t r = 0; r < selection::DriverTable.size(); ++r)
        every.push_back(r);
    printConfigurations(every);
    return Suitable;
}

int match(const std::array<std::string, 6>& texts, bool explain)
{
    const cli::ValveResult result =
        cli::checkValve({texts[0], texts[1], texts[2], texts[3], texts[4], texts[5]});
    if (result.verdict == cli::ValveResult::Verdict::Suitable)
        printConfigurations(result.rows);
    else
        std::fprintf(result.verdict == cli::ValveResult::Verdict::Error ? stderr : stdout, "%s\n",
                     std::string(result.message()).c_str());
    if (explain && result.explainable) {
        std::printf("\n");
        for (std::size_t r = 0; r < selection::DriverTable.size(); ++r)
            std::printf("%s%s\n", cli::padded(cli::configurationName(r), 11).c_str(),
                        cli::explainRow(r, result.values).c_str());
    }
    switch (result.verdict) {
    case cli::ValveResult::Verdict::Suitable:
        return Suitable;
    case cli::ValveResult::Verdict::None:
        return NoneFound;
    case cli::ValveResult::Verdict::Error:
        break;
    }
    return BadInput;
}

int batch(const std::string& file, cli::BatchOutput::Format format, bool explain)
{
    std::FILE* input = file == "-" ? stdin : std::fopen(file.c_str(), "rb");
    if (!input) {
        std::fprintf(stderr, "orvane-select: cannot open %s\n", file.c_str());
        return BadInput;
    }
    const std::unique_ptr<cli::BatchOutput> output = cli::BatchOutput::create(format, stdout, explain);
    const auto outcome = cli::runBatch(input, *output, explain);
    if (input != stdin)
        std::fclose(input);
    if (const auto* failure = std::get_if<cli::BatchFailure>(&outcome)) {
        std::fprintf(stderr, "orvane-select: %s\n", failure->message.c_str());
        return BadInput;
    }
    const cli::BatchSummary& summary = std::get<cli::BatchSummary>(outcome);
    std::fprintf(stderr, "valves: %zu, suitable: %zu, none: %zu, errors: %zu\n", summary.valves,
                 summary.suitable, summary.none, summary.errors);
    return summary.errors > 0 ? BadInput : Suitable;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Solenoid-driver selection for Orvane intrinsic-safety isolators: which driver "
                 "configurations may drive a solenoid valve, and why the others may not.",
                 "orvane-select"};
    app.set_version_flag("--version", "orvane-select 1.6");
    app.require_subcommand(1);

    app.add_subcommand("list", "List the 17 driver configurations");

    CLI::App* matchCommand = app.add_subcommand("match", "Check one valve");
    std::array<std::string, 6> values;
    const char* const help[] = {"maximum input voltage Ui, V", "maximum input current Ii, mA",
                                "maximum input power Pi, mW", "coil resistance, ohm",
                                "cable resistance, ohm", "minimum exciting current, mA"};
    const char* const options[] = {"--ui", "--ii", "--pi", "--coil", "--cable", "--min-current"};
    for (std::size_t i = 0; i < 6; ++i)
        matchCommand->add_option(options[i], values[i], help[i])->required();
    bool explain = false;
    matchCommand->add_flag("--explain", explain, "Say for every configuration why it passes or fails");

    CLI::App* batchCommand = app.add_subcommand("batch", "Check every valve of an instrument index (CSV)");
    std::string file;
    batchCommand->add_option("FILE", file, "The index, or - for standard input")->required();
    cli::BatchOutput::Format format = cli::BatchOutput::Format::Csv;
    const std::map<std::string, cli::BatchOutput::Format> formats = {
        {"csv", cli::BatchOutput::Format::Csv},
        {"json", cli::BatchOutput::Format::Json},
        {"table", cli::BatchOutput::Format::Table}};
    batchCommand->add_option("--format", format, "csv (default), json (one object per line) or table")
        ->transform(CLI::CheckedTransformer(formats, CLI::ignore_case));
    batchCommand->add_flag("--explain", explain, "Add why every configuration passes or fails");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return BadUsage;
    }

    if (app.got_subcommand("list"))
        return list();
    if (matchCommand->parsed())
        return match(values, explain);
    return batch(file, format, explain);
}
