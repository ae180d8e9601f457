/*
 * Draws one terminal line over itself while a batch runs. Each update starts by wiping the line,
 * so a shorter text leaves no tail of a longer one.
 */
#include "Progress.h"

#include <string>

namespace cli {

namespace {

// Back to the start of the line, and the rest of it erased.
constexpr std::string_view WipeLine = "\r\x1b[K";

} // namespace

// m_now is declared before m_start, so the clock is in place when the start is taken from it.
TerminalProgress::TerminalProgress(instrumentindex::ByteSink& terminal, Clock now)
    : m_terminal(terminal)
    , m_now(std::move(now))
    , m_start(m_now())
{
}

void TerminalProgress::update(std::size_t valves, std::size_t bytesRead, std::size_t inputSize)
{
    const auto now = m_now();
    if (now - m_start < Delay || (m_shown && now - m_lastShown < Interval))
        return;
    std::string line(WipeLine);
    line += std::to_string(valves) + " rows checked";
    // An unknown size, or more bytes read than the size, shows no percentage.
    if (inputSize > 0 && bytesRead <= inputSize)
        line += " (" + std::to_string(bytesRead * 100 / inputSize) + " %)";
    m_terminal.write(line);
    m_shown = true;
    m_lastShown = now;
}

void TerminalProgress::clear()
{
    if (m_shown)
        m_terminal.write(WipeLine);
    m_shown = false;
}

} // namespace cli
