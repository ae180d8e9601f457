/*
 * Scans the arguments in order and answers the first help or version option it meets; one helper
 * turns the outcome of printing into the exit status.
 */
#include "CommandLine.h"

#include "ProgramVersion.h"

#include <cstdio>
#include <string_view>

namespace {

constexpr int WriteFailed = 74;

constexpr char HelpText[] =
    "Usage: orvane-selector [--help] [--version] [Qt options]\n"
    "Opens the Orvane Isolator Selector window: solenoid-driver selection for a valve, the\n"
    "catalogue pages, and the Instrument Index window for a whole index (drop the file on the\n"
    "window, or press Ctrl+O).\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the program's version and exit\n"
    "\n"
    "For the same selection on the command line, see orvane-select --help.\n";

int written(int printed)
{
    // A negative result means the print itself failed, but buffered text can still fail on its way
    // out, so the flush is checked too: a full disk gives 74.
    return printed < 0 || std::fflush(stdout) != 0 ? WriteFailed : 0;
}

} // namespace

std::optional<int> answerCommandLine(int argc, char** argv)
{
    for (int a = 1; a < argc; ++a) {
        const std::string_view argument = argv[a];
        if (argument == "--")
            break;
        if (argument == "--version")
            return written(std::printf("orvane-selector %s\n", ProgramVersion));
        if (argument == "--help" || argument == "-h")
            return written(std::fputs(HelpText, stdout));
    }
    return std::nullopt;
}
