#pragma once

#include "Batch.h"
#include "Streams.h"

#include <chrono>
#include <functional>

namespace cli {

// A progress line for a long batch, on a terminal: the rows done and, when the size of the
// index is known, the share read. It appears once the run has lasted a second, changes a few
// times a second, and is wiped by clear().
class TerminalProgress final : public instrumentindex::BatchProgress {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    explicit TerminalProgress(instrumentindex::ByteSink& terminal,
                              Clock now = std::chrono::steady_clock::now);

    void update(std::size_t valves, std::size_t bytesRead, std::size_t inputSize) override;
    // Wipes the line, if one is shown.
    void clear();

    static constexpr std::chrono::milliseconds Delay{1000};
    static constexpr std::chrono::milliseconds Interval{250};

private:
    instrumentindex::ByteSink& m_terminal;
    Clock m_now;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_lastShown;
    bool m_shown = false;
};

} // namespace cli
