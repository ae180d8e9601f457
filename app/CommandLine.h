#pragma once

#include <optional>

// The program's own options, --version and --help (-h), read before the application object
// exists. Returns the exit status when one of them was given and answered (its text written to
// standard output, 74 if that write failed), nothing when the window is to open. Every other
// argument is left to Qt, which takes its own (-platform, -style, ...).
std::optional<int> answerCommandLine(int argc, char** argv);
