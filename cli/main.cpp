// orvane-select: the solenoid-driver selection of the Orvane Isolator Selector on the command
// line, for one valve or a whole instrument index, with the reasons.

#include "Batch.h"
#include "Explanation.h"
#include "IndexFile.h"
#include "PlanOutput.h"
#include "PlanWorkbook.h"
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
#include <optional>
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
    // plan's format: table on a terminal, CSV otherwise, unless given
    instrumentindex::PlanOutput::Format planFormat = instrumentindex::PlanOutput::Format::Csv;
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

// The options of both commands that read an index: its encoding and the columns named.
// Nothing, or the exit status after saying what is wrong.
std::optional<int> readingOptions(const BatchRequest& request,
                                  instrumentindex::BatchOptions& options)
{
    options.encoding = request.encoding;
    for (const std::string& column : request.columns) {
        auto choice = instrumentindex::parseColumnChoice(column);
        if (const auto* problem = std::get_if<std::string>(&choice)) {
            say("--column " + terminalText(*problem));
            return BadUsage;
        }
        options.columns.push_back(std::get<instrumentindex::ColumnChoice>(choice));
    }
    return std::nullopt;
}

// Where a workbook goes (-o) for the format asked: nothing, or the exit status after saying
// what is wrong.
std::optional<int> outputTargetProblem(const BatchRequest& request, bool workbook)
{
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
    return std::nullopt;
}

// The index file named on the command line (or standard input), open.
struct IndexInput {
    int fd = -1;
    bool standardInput = false;
    bool regular = false; // a regular file, which can be read again
    std::string name;     // as messages name it
    IndexInput() = default;
    IndexInput(const IndexInput&) = delete;
    IndexInput& operator=(const IndexInput&) = delete;
    ~IndexInput()
    {
        if (fd >= 0 && !standardInput)
            ::close(fd);
    }
};

// Opens the index: nothing, or the exit status after saying why it cannot be.
std::optional<int> openInput(const std::string& file, IndexInput& input)
{
    input.standardInput = file == "-";
    input.name = input.standardInput ? std::string("standard input") : file;
    input.fd = input.standardInput ? STDIN_FILENO : ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (input.fd < 0) {
        say("cannot open " + input.name + ": " + instrumentindex::errorText(errno));
        return BadInput;
    }
    struct stat status {};
    const bool statted = ::fstat(input.fd, &status) == 0;
    if (statted && S_ISDIR(status.st_mode)) {
        say("cannot read " + input.name + ": it is a directory, not an index file");
        return BadInput;
    }
    input.regular = statted && S_ISREG(status.st_mode);
    return std::nullopt;
}

// What a failed run says, and its exit status.
int runFailed(const instrumentindex::BatchFailure& failure, const std::string& name,
              const std::string& workbook)
{
    switch (failure.kind) {
    case instrumentindex::BatchFailure::Kind::Index:
        say(name + ": " + terminalText(failure.message));
        return BadInput;
    case instrumentindex::BatchFailure::Kind::Read:
        say("cannot read " + name + ": " + failure.message);
        return IoError;
    case instrumentindex::BatchFailure::Kind::Write:
        break;
    }
    if (!workbook.empty()) {
        say("cannot write " + workbook + ": " + failure.message);
        return IoError;
    }
    return writeFailed(failure.error);
}

// Opens the index's rows from the start of `input`: a workbook is read again from its file,
// in place; from a pipe, from memory.
std::variant<instrumentindex::OpenedIndex, int>
openRows(instrumentindex::ByteSource& source, const IndexInput& input, const std::string& file,
         const BatchRequest& request, const instrumentindex::BatchOptions& options)
{
    auto opened = instrumentindex::openIndex(
        source, input.regular && !input.standardInput ? file : std::string(), request.sheet,
        options);
    if (auto* failure = std::get_if<instrumentindex::BatchFailure>(&opened))
        return runFailed(*failure, input.name, request.outputFile);
    return std::move(std::get<instrumentindex::OpenedIndex>(opened));
}

// The reading notes, a read that stopped early and the counts, on standard error.
void sayReading(const instrumentindex::BatchSummary& summary, const IndexInput& input,
                const instrumentindex::RowSource& rows)
{
    if (summary.readError != 0)
        say("cannot read " + input.name + " after " + rows.rowWord() + " " +
            std::to_string(summary.lastLine) + ": " + terminalText(summary.readFailure));
}

int batch(instrumentindex::ByteSink& out, const BatchRequest& request)
{
    using instrumentindex::BatchOutput;
    const bool workbook = request.format == BatchOutput::Format::Xlsx;
    if (const auto status = outputTargetProblem(request, workbook))
        return *status;
    instrumentindex::BatchOptions options;
    options.explain = request.explain;
    if (const auto status = readingOptions(request, options))
        return *status;
    IndexInput input;
    if (const auto status = openInput(request.file, input))
        return *status;

    instrumentindex::FileSource source(input.fd);
    instrumentindex::FileSink terminal(STDERR_FILENO);
    cli::TerminalProgress progress(terminal);
    if (!request.quiet && ::isatty(STDERR_FILENO))
        options.progress = &progress;
    auto opened = openRows(source, input, request.file, request, options);
    if (const int* status = std::get_if<int>(&opened))
        return *status;
    instrumentindex::OpenedIndex& index = std::get<instrumentindex::OpenedIndex>(opened);
    const std::unique_ptr<BatchOutput> output =
        workbook
            ? std::make_unique<instrumentindex::WorkbookOutput>(request.outputFile, request.explain)
            : BatchOutput::create(request.format, out, request.explain);
    const auto outcome = instrumentindex::runBatch(*index.rows, *output, options);
    progress.clear();

    if (const auto* failure = std::get_if<instrumentindex::BatchFailure>(&outcome))
        return runFailed(*failure, input.name, workbook ? request.outputFile : std::string());
    const instrumentindex::BatchSummary& summary = std::get<instrumentindex::BatchSummary>(outcome);
    const int status = finished(out, summary.errors > 0 ? BadInput : Suitable);
    if (status == IoError)
        return IoError; // the results did not all go out: no summary claims they did
    sayReading(summary, input, *index.rows);
    if (!request.quiet) {
        if (!summary.reading.empty())
            std::fprintf(stderr, "%s: %s\n", input.name.c_str(),
                         terminalText(summary.reading).c_str());
        std::fprintf(stderr, "valves: %zu, suitable: %zu, none: %zu, errors: %zu%s\n",
                     summary.valves, summary.suitable, summary.none, summary.errors,
                     summary.readError != 0 ? " (incomplete: the rest of the index was not read)"
                                            : "");
    }
    return summary.readError != 0 ? IoError : status;
}

// The first pass of a plan: each valve's choice counted, and the errors among them.
class PlanCounter final : public instrumentindex::BatchOutput {
public:
    explicit PlanCounter(instrumentindex::PlanInput& input)
        : m_input(input)
    {
    }
    bool begin() override { return true; }
    bool add(const instrumentindex::ValveRow& row) override
    {
        const instrumentindex::PlanChoice choice = instrumentindex::planChoice(*row.result);
        m_input.add(choice.rows);
        m_errors += choice.error();
        return true;
    }
    bool flush() override { return true; }
    int error() const override { return 0; }
    std::string errorText() const override { return {}; }
    [[nodiscard]] std::size_t errors() const { return m_errors; }

private:
    instrumentindex::PlanInput& m_input;
    std::size_t m_errors = 0;
};

// An input that cannot be read twice (standard input, a pipe, a FIFO) copied to a file of its
// own, which a plan can; nothing, or the exit status after saying why it could not be.
std::optional<int> keepInput(IndexInput& input)
{
    std::FILE* kept = std::tmpfile();
    if (!kept) {
        say("cannot keep " + input.name +
            " for reading it twice: " + instrumentindex::errorText(errno));
        return IoError;
    }
    const int fd = ::dup(::fileno(kept));
    std::fclose(kept);
    if (fd < 0) {
        say("cannot keep " + input.name + ": " + instrumentindex::errorText(errno));
        return IoError;
    }
    instrumentindex::FileSource in(input.fd);
    instrumentindex::FileSink copy(fd);
    std::vector<char> block(1 << 16);
    while (const std::size_t n = in.read(block.data(), block.size()))
        if (!copy.write(std::string_view(block.data(), n)))
            break;
    const int readError = in.error();
    if (readError != 0 || copy.failed() || ::lseek(fd, 0, SEEK_SET) != 0) {
        const int error = readError != 0 ? readError : copy.failed() ? copy.error() : errno;
        ::close(fd);
        say((readError != 0 ? "cannot read " : "cannot keep ") + input.name + ": " +
            instrumentindex::errorText(error));
        return IoError;
    }
    if (!input.standardInput)
        ::close(input.fd);
    input.fd = fd;
    input.standardInput = false; // closed as a file of its own
    input.regular = true;
    return std::nullopt;
}

int plan(instrumentindex::ByteSink& out, const BatchRequest& request)
{
    using instrumentindex::PlanOutput;
    const bool workbook = request.planFormat == PlanOutput::Format::Xlsx;
    if (const auto status = outputTargetProblem(request, workbook))
        return *status;
    instrumentindex::BatchOptions options;
    if (const auto status = readingOptions(request, options))
        return *status;
    IndexInput input;
    if (const auto status = openInput(request.file, input))
        return *status;
    const bool piped = !input.regular;
    if (piped)
        if (const auto status = keepInput(input))
            return *status;
    // A workbook kept from a pipe is read from memory, as batch reads it.
    const std::string file = piped ? std::string() : request.file;

    // The first reading counts the valves by what they may be planned on; the plan is made
    // from the counts; the second reading gives each valve its place as it is written out.
    instrumentindex::PlanInput planInput;
    PlanCounter counter(planInput);
    instrumentindex::FileSink terminal(STDERR_FILENO);
    cli::TerminalProgress progress(terminal);
    if (!request.quiet && ::isatty(STDERR_FILENO))
        options.progress = &progress;
    instrumentindex::BatchSummary summary;
    {
        instrumentindex::FileSource source(input.fd);
        auto opened = openRows(source, input, file, request, options);
        if (const int* status = std::get_if<int>(&opened))
            return *status;
        const auto counted = instrumentindex::runBatch(
            *std::get<instrumentindex::OpenedIndex>(opened).rows, counter, options);
        if (const auto* failure = std::get_if<instrumentindex::BatchFailure>(&counted)) {
            progress.clear();
            return runFailed(*failure, input.name, std::string());
        }
        summary = std::get<instrumentindex::BatchSummary>(counted);
        if (summary.readError != 0) {
            progress.clear();
            sayReading(summary, input, *std::get<instrumentindex::OpenedIndex>(opened).rows);
            say("no plan is made from part of an index");
            return IoError;
        }
    }
    const instrumentindex::Plan made = instrumentindex::makePlan(planInput);
    instrumentindex::Placer placer(planInput, made);

    if (::lseek(input.fd, 0, SEEK_SET) != 0) {
        progress.clear();
        say("cannot read " + input.name + " again: " + instrumentindex::errorText(errno));
        return IoError;
    }
    instrumentindex::FileSource again(input.fd);
    auto reopened = openRows(again, input, file, request, options);
    if (const int* status = std::get_if<int>(&reopened))
        return *status;
    instrumentindex::OpenedIndex& index = std::get<instrumentindex::OpenedIndex>(reopened);
    const std::unique_ptr<PlanOutput> output =
        workbook ? std::make_unique<instrumentindex::PlanWorkbook>(request.outputFile)
                 : PlanOutput::create(request.planFormat, out);
    const std::string target = workbook ? request.outputFile : std::string();
    if (!output->begin(made, summary.gasGroupsChecked))
        return runFailed(
            {instrumentindex::BatchFailure::Kind::Write, output->errorText(), output->error()},
            input.name, target);
    instrumentindex::PlanValvesOutput valves(*output, placer);
    const auto written = instrumentindex::runBatch(*index.rows, valves, options);
    progress.clear();
    if (const auto* failure = std::get_if<instrumentindex::BatchFailure>(&written)) {
        if (valves.changed()) {
            say(input.name + ": " + failure->message);
            return IoError;
        }
        return runFailed(*failure, input.name, target);
    }
    const auto& second = std::get<instrumentindex::BatchSummary>(written);
    if (second.readError != 0) {
        sayReading(second, input, *index.rows);
        return IoError;
    }
    const int status = finished(out, counter.errors() > 0 ? BadInput : Suitable);
    if (status == IoError)
        return IoError;
    if (!request.quiet) {
        if (!summary.reading.empty())
            std::fprintf(stderr, "%s: %s\n", input.name.c_str(),
                         terminalText(summary.reading).c_str());
        std::fprintf(stderr,
                     "valves: %zu, planned: %llu, errors: %zu; modules: %llu, models: %llu, "
                     "spare channels: %llu%s\n",
                     summary.valves, static_cast<unsigned long long>(made.plannedValves),
                     counter.errors(), static_cast<unsigned long long>(made.modules),
                     static_cast<unsigned long long>(made.models),
                     static_cast<unsigned long long>(made.spareChannels),
                     summary.gasGroupsChecked ? "" : "; gas groups not checked");
    }
    return status;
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
                             "cable, min_current, gas_group, configuration); repeatable");
    batchCommand->add_option("--sheet", request.sheet,
                             "The sheet of a workbook (default: the first)");
    batchCommand->add_flag("--explain", request.explain,
                           "Add why every configuration passes or fails");
    batchCommand->add_flag("-q,--quiet", request.quiet,
                           "No progress line and no summary on standard error");

    CLI::App* planCommand = app.add_subcommand(
        "plan", "Plan the driver modules of an instrument index: the fewest modules, each valve "
                "on its module and channels");
    planCommand->add_option("FILE", request.file, "The index, or - for standard input")->required();
    const std::map<std::string, instrumentindex::PlanOutput::Format> planFormats = {
        {"csv", instrumentindex::PlanOutput::Format::Csv},
        {"json", instrumentindex::PlanOutput::Format::Json},
        {"table", instrumentindex::PlanOutput::Format::Table},
        {"xlsx", instrumentindex::PlanOutput::Format::Xlsx}};
    planCommand
        ->add_option("--format", request.planFormat,
                     "table (default on a terminal), csv (default otherwise), json (one "
                     "object), or xlsx (with -o FILE)")
        ->transform(CLI::CheckedTransformer(planFormats, CLI::ignore_case));
    planCommand->add_option("-o,--output", request.outputFile,
                            "The workbook to write (--format xlsx)");
    planCommand
        ->add_option("--encoding", request.encoding,
                     "Read a text index as utf-8, utf-16le, utf-16be, windows-1252 or "
                     "iso-8859-1 (default: from its start)")
        ->transform(CLI::CheckedTransformer(encodings, CLI::ignore_case));
    planCommand->add_option("--column", request.columns,
                            "ROLE=NAME: the column NAME holds ROLE (tag, ui, ii, pi, coil, "
                            "cable, min_current, gas_group, configuration); repeatable");
    planCommand->add_option("--sheet", request.sheet,
                            "The sheet of a workbook (default: the first)");
    planCommand->add_flag("-q,--quiet", request.quiet,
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
    if (planCommand->parsed()) {
        if (planCommand->count("--format") == 0 && ::isatty(STDOUT_FILENO))
            request.planFormat = instrumentindex::PlanOutput::Format::Table;
        return plan(out, request);
    }
    return batch(out, request);
}
