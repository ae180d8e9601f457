#pragma once

#include <thread>

// Reads the system's font configuration (every file under /etc/fonts: about a third of the
// work before the first frame) on a second core while the application connects to the
// display. Started before the application object; wait() before the first text is measured,
// and the window's first font then finds the configuration read.
class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

    void wait();

private:
    std::thread m_reader;
};
