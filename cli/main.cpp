// orvane-select: the solenoid-driver selection of the Orvane Isolator Selector on the command
// line, for one valve or a whole instrument index, with the reasons.

#include "Batch.h"
#include "Explanation.h"
#include "IndexFile.h"
#include "ProgramVersion.h"
#include "Progress.h"
#include "Streams.h"
#include "TextFormat.h"
#include "ValveCheck.h"
#include "WorkbookOutput.h"

#include <CLI/CLI.hpp>

#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Exit statuses.
constexpr int Suitable = 0;  // suitable configurations found (batch: no row had an error)
constexpr int NoneFound = 1; // none, Ui not above 24.2 V included
constexpr int BadInput = 2;  // a value, a row or the index could not be used
constexpr int BadUsage = 64; // the command line itself is wrong
constexpr int IoError = 74;  // the index could not be read, or the results not written

void say(const std::string& message)
{
    std::fprintf(stderr, "orvane-select: %s\n", message.c_str());
}

// The results could not all be written. A reader that went away (a closed pipe) ends the run
// quietly, as the core utilities do, but never with success.
int writeFailed(int error)
{
    if (error != EPIPE)
        say("cannot write the results to standard output: " + instrumentindex::errorText(error));
    return IoError;
}

// Everything written went out, standard output closed: the run's own status stands.
int finished(const instrumentindex::ByteSink& out, int status)
{
    if (!out.failed() && ::close(STDOUT_FILENO) == 0)
        return status;
    return writeFailed(out.failed() ? out.error() : errno);
}

// An option whose value is one of a few names, matched without regard to case. CLI11's own
// transformers list their maps in the help ("{csv->0,...} OR {0,1,...}") and take the numbers
// behind the names too; this takes the names only and lists them as a person writes them.
template <typename Value> CLI::Validator namedChoice(const std::map<std::string, Value>& names)
{
    std::string listed;
    std::size_t n = 0;
    for (const auto& [name, value] : names) {
        if (n > 0)
            listed += n + 1 == names.size() ? " or " : ", ";
        listed += name;
        ++n;
    }
    return CLI::Validator(
        [names, listed](std::string& text) -> std::string {
            std::string folded = text;
            for (char& c : folded)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const auto found = names.find(folded);
            if (found == names.end())
                return "'" + text + "' is not one of " + listed;
            text = std::to_string(static_cast<int>(found->second));
            return {};
        },
        listed);
}

// The six columns of the window's results grid.
std::string resultsTable(const selection::MatchList& rows)
{
    std::string text =
        instrumentindex::padded("Model", 8) + instrumentindex::padded("Gas Group", 13) +
        instrumentindex::padded("Description", 35) + instrumentindex::padded("Max Power", 11) +
        instrumentindex::padded("Max Current", 13) + "Resistance\n";
    for (std::size_t r : rows) {
        const selection::TTableEntry& e = selection::DriverTable[r];
        text += instrumentindex::padded(std::string(e.Model), 8) +
                instrumentindex::padded(std::string(e.GasGroup), 13) +
                instrumentindex::padded(std::string(e.Description), 35) +
                instrumentindex::padded(std::to_string(e.MaxPower) + " mW", 11) +
                instrumentindex::padded(instrumentindex::formatNumber(e.MaxCurrent) + " mA", 13) +
                std::to_string(e.Resistance) + " Ohm\n";
    }
    return text;
}

int list(instrumentindex::ByteSink& out)
{
    out.write(resultsTable(selection::EveryRow()));
    return finished(out, Suitable);
}

int match(instrumentindex::ByteSink& out, const std::array<std::string, 6>& texts, bool explain)
{
    const std::array<std::string_view, 6> values{texts[0], texts[1], texts[2],
                                                 texts[3], texts[4], texts[5]};
    const instrumentindex::ValveResult result = instrumentindex::checkValve(values);
    if (result.verdict == instrumentindex::ValveResult::Verdict::Suitable)
        out.write(resultsTable(result.rowList()));
    else if (result.verdict == instrumentindex::ValveResult::Verdict::None)
        out.write(std::string(result.message()) + "\n");
    else
        std::fprintf(stderr, "%s\n", std::string(result.message()).c_str());
    if (explain && result.explainable) {
        std::string text = "\n";
        for (std::size_t r = 0; r < selection::DriverTable.size(); ++r)
            text += instrumentindex::padded(instrumentindex::configurationName(r), 11) +
                    instrumentindex::explainRow(r, result.values) + "\n";
        out.write(text);
    }
    switch (result.verdict) {
    case instrumentindex::ValveResult::Verdict::Suitable:
        return finished(out, Suitable);
    case instrumentindex::ValveResult::Verdict::None:
        return finished(out, NoneFound);
    case instrumentindex::ValveResult::Verdict::Error:
        break;
    }
    return finished(out, BadInput);
}

struct BatchRequest {
    std::string file;
    instrumentindex::BatchOutput::Format format = instrumentindex::BatchOutput::Format::Csv;
    std::string outputFile; // -o: a workbook's file
    bool explain = false;
    bool quiet = false;
    instrumentindex::Encoding encoding = instrumentindex::Encoding::Detect;
    std::vector<std::string> columns; // ROLE=NAME
    std::string sheet;
};

// Text of the index (its names as read) for the terminal: no control character gets through.
std::string terminalText(std::string_view text)
{
    std::string shown;
    instrumentindex::appendTerminalText(shown, text);
    return shown;
}

// Where a workbook may be written: a regular file or a new one, never a terminal or a device
// (the temporary file would be renamed onto it).
std::string workbookTargetProblem(const std::string& path)
{
    if (path == "-")
        return "a workbook is not written to standard output: name its file with -o FILE";
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode))
        return "cannot write the workbook to " + path + ": it is not a regular file";
    return {};
}

int batch(instrumentindex::ByteSink& out, const BatchRequest& request)
{
    using instrumentindex::BatchOutput;
    const bool workbook = request.format == BatchOutput::Format::Xlsx;
    if (workbook && request.outputFile.empty()) {
        say(::isatty(STDOUT_FILENO) ? "a workbook is not written to a terminal: name its file "
                                      "with -o FILE"
                                    : "--format xlsx needs -o FILE");
        return BadUsage;
    }
    if (!workbook && !request.outputFile.empty()) {
        say("-o FILE is for --format xlsx; the other formats go to standard output");
        return BadUsage;
    }
    if (workbook)
        if (const std::string problem = workbookTargetProblem(request.outputFile);
            !problem.empty()) {
            say(problem);
            return BadUsage;
        }
    instrumentindex::BatchOptions options;
    options.explain = request.explain;
    options.encoding = request.encoding;
    for (const std::string& column : request.columns) {
        auto choice = instrumentindex::parseColumnChoice(column);
        if (const auto* problem = std::get_if<std::string>(&choice)) {
            say("--column " + terminalText(*problem));
            return BadUsage;
        }
        options.columns.push_back(std::get<instrumentindex::ColumnChoice>(choice));
    }

    const bool standardInput = request.file == "-";
    const std::string name = standardInput ? std::string("standard input") : request.file;
    const int fd =
        standardInput ? STDIN_FILENO : ::open(request.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        say("cannot open " + name + ": " + instrumentindex::errorText(errno));
        return BadInput;
    }
    struct stat file {};
    const bool statted = ::fstat(fd, &file) == 0;
    if (statted && S_ISDIR(file.st_mode)) {
        say("cannot read " + name + ": it is a directory, not an index file");
        return BadInput;
    }

    instrumentindex::FileSource input(fd);
    instrumentindex::FileSink terminal(STDERR_FILENO);
    cli::TerminalProgress progress(terminal);
    if (!request.quiet && ::isatty(STDERR_FILENO))
        options.progress = &progress;
    const auto closeInput = [&] {
        if (!standardInput)
            ::close(fd);
    };
    // A workbook is read again from its file, in place; from a pipe or standard input (even
    // one redirected from a file, whose name is not known), from memory.
    const bool regular = statted && S_ISREG(file.st_mode) && !standardInput;
    auto opened = instrumentindex::openIndex(input, regular ? request.file : std::string(),
                                             request.sheet, options);
    if (const auto* failure = std::get_if<instrumentindex::BatchFailure>(&opened)) {
        closeInput();
        if (failure->kind == instrumentindex::BatchFailure::Kind::Read) {
            say("cannot read " + name + ": " + failure->message);
            return IoError;
        }
        say(name + ": " + terminalText(failure->message));
        return BadInput;
    }
    instrumentindex::OpenedIndex& index = std::get<instrumentindex::OpenedIndex>(opened);
    const std::unique_ptr<BatchOutput> output =
        workbook
            ? std::make_unique<instrumentindex::WorkbookOutput>(request.outputFile, request.explain)
            : BatchOutput::create(request.format, out, request.explain);
    const auto outcome = instrumentindex::runBatch(*index.rows, *output, options);
    progress.clear();
    closeInput();

    if (const auto* failure = std::get_if<instrumentindex::BatchFailure>(&outcome)) {
        switch (failure->kind) {
        case instrumentindex::BatchFailure::Kind::Index:
            say(name + ": " + terminalText(failure->message));
            return BadInput;
        case instrumentindex::BatchFailure::Kind::Read:
            say("cannot read " + name + ": " + failure->message);
            return IoError;
        case instrumentindex::BatchFailure::Kind::Write:
            if (workbook) {
                say("cannot write " + request.outputFile + ": " + failure->message);
                return IoError;
            }
            return writeFailed(failure->error);
        }
    }
    const instrumentindex::BatchSummary& summary = std::get<instrumentindex::BatchSummary>(outcome);
    const int status = finished(out, summary.errors > 0 ? BadInput : Suitable);
    if (status == IoError)
        return IoError; // the results did not all go out: no summary claims they did
    if (summary.readError != 0)
        say("cannot read " + name + " after " + index.rows->rowWord() + " " +
            std::to_string(summary.lastLine) + ": " + terminalText(summary.readFailure));
    if (!request.quiet) {
        if (!summary.reading.empty())
            std::fprintf(stderr, "%s: %s\n", name.c_str(), terminalText(summary.reading).c_str());
        std::fprintf(stderr, "valves: %zu, suitable: %zu, none: %zu, errors: %zu%s\n",
                     summary.valves, summary.suitable, summary.none, summary.errors,
                     summary.readError != 0 ? " (incomplete: the rest of the index was not read)"
                                            : "");
    }
    return summary.readError != 0 ? IoError : status;
}

// CLI11 takes "--ui=" as an option given no value at all, and then names a later option as
// the one missing: say which option was given an empty value instead.
std::string emptyValueOption(int argc, char** argv, const char* const* options, std::size_t count)
{
    for (int a = 1; a < argc; ++a) {
        const std::string_view argument = argv[a];
        if (argument == "--")
            break;
        for (std::size_t o = 0; o < count; ++o)
            if (argument == std::string(options[o]) + "=")
                return options[o];
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Solenoid-driver selection for Orvane intrinsic-safety isolators: which driver "
                 "configurations may drive a solenoid valve, and why the others may not.",
                 "orvane-select"};
    app.set_version_flag("--version", std::string("orvane-select ") + ProgramVersion);
    app.require_subcommand(1);

    app.add_subcommand("list", "List the 17 driver configurations");

    CLI::App* matchCommand = app.add_subcommand("match", "Check one valve");
    std::array<std::string, 6> values;
    const char* const help[] = {"maximum input voltage Ui, V", "maximum input current Ii, mA",
                                "maximum input power Pi, mW",  "coil resistance, ohm",
                                "cable resistance, ohm",       "minimum exciting current, mA"};
    const char* const options[] = {"--ui", "--ii", "--pi", "--coil", "--cable", "--min-current"};
    for (std::size_t i = 0; i < 6; ++i)
        matchCommand->add_option(options[i], values[i], help[i])->required();
    bool explain = false;
    matchCommand->add_flag("--explain", explain,
                           "Say for every configuration why it passes or fails");

    CLI::App* batchCommand = app.add_subcommand(
        "batch", "Check every valve of an instrument index (CSV, Unicode Text or .xlsx)");
    BatchRequest request;
    batchCommand->add_option("FILE", request.file, "The index, or - for standard input")
        ->required();
    const std::map<std::string, instrumentindex::BatchOutput::Format> formats = {
        {"csv", instrumentindex::BatchOutput::Format::Csv},
        {"json", instrumentindex::BatchOutput::Format::Json},
        {"table", instrumentindex::BatchOutput::Format::Table},
        {"xlsx", instrumentindex::BatchOutput::Format::Xlsx}};
    batchCommand
        ->add_option("--format", request.format,
                     "csv (default), json (one object per line), table, or xlsx (with -o FILE)")
        ->type_name("FORMAT")
        ->transform(namedChoice(formats));
    batchCommand->add_option("-o,--output", request.outputFile,
                             "The workbook to write (--format xlsx)");
    const std::map<std::string, instrumentindex::Encoding> encodings = {
        {"utf-8", instrumentindex::Encoding::Utf8},
        {"utf-16le", instrumentindex::Encoding::Utf16Le},
        {"utf-16be", instrumentindex::Encoding::Utf16Be},
        {"windows-1252", instrumentindex::Encoding::Windows1252},
        {"iso-8859-1", instrumentindex::Encoding::Iso8859_1}};
    batchCommand
        ->add_option("--encoding", request.encoding,
                     "Read a text index as utf-8, utf-16le, utf-16be, windows-1252 or "
                     "iso-8859-1 (default: from its start)")
        ->type_name("ENCODING")
        ->transform(namedChoice(encodings));
    batchCommand->add_option("--column", request.columns,
                             "ROLE=NAME: the column NAME holds ROLE (tag, ui, ii, pi, coil, "
                             "cable, min_current); repeatable");
    batchCommand->add_option("--sheet", request.sheet,
                             "The sheet of a workbook (default: the first)");
    batchCommand->add_flag("--explain", request.explain,
                           "Add why every configuration passes or fails");
    batchCommand->add_flag("-q,--quiet", request.quiet,
                           "No progress line and no summary on standard error");

    // Help and version go to standard output too: a failed write of them is said.
    const auto helpShown = [&](const CLI::Error& e) {
        const int status = app.exit(e);
        std::cout.flush();
        if (std::cout)
            return status;
        say("cannot write to standard output");
        return IoError;
    };
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return helpShown(e);
    } catch (const CLI::CallForAllHelp& e) {
        return helpShown(e);
    } catch (const CLI::CallForVersion& e) {
        return helpShown(e);
    } catch (const CLI::ParseError& e) {
        if (const std::string option = emptyValueOption(argc, argv, options, std::size(options));
            !option.empty()) {
            std::fprintf(stderr,
                         "%s was given an empty value\nRun with --help for more information.\n",
                         option.c_str());
            return BadUsage;
        }
        app.exit(e);
        return BadUsage;
    }

    instrumentindex::FileSink out(STDOUT_FILENO);
    if (app.got_subcommand("list"))
        return list(out);
    if (matchCommand->parsed())
        return match(out, values, explain);
    return batch(out, request);
}
