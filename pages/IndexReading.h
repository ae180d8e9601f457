#pragma once

#include "CsvReader.h"
#include "Streams.h"
#include "ValveCheck.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>

class IndexValves;

// Turns an instrument index file into judged valves a slice at a time, so that the window
// stays responsive over a long file: the one place the window meets the index reader and the
// per-valve judgement, which are the command line's own.
class IndexReading {
public:
    // Opens the file and reads its header; failure() says why the index cannot be used.
    explicit IndexReading(const std::string& path);
    // Reads from `source` instead (a test's failing disk, say).
    explicit IndexReading(std::unique_ptr<instrumentindex::ByteSource> source);
    ~IndexReading();
    IndexReading(const IndexReading&) = delete;
    IndexReading& operator=(const IndexReading&) = delete;

    [[nodiscard]] bool usable() const { return m_failure.empty(); }
    [[nodiscard]] const std::string& failure() const { return m_failure; }

    // What the reader found: how the file is written and where its header is.
    struct About {
        std::string encoding; // "UTF-8"
        std::size_t headerLine = 0;
        std::size_t linesSkipped = 0; // above the header
        char delimiter = ',';
    };
    [[nodiscard]] const About& about() const { return m_about; }

    // Reads and judges up to `count` more valves into `valves`; false once the file is done.
    bool readSlice(IndexValves& valves, std::size_t count);
    [[nodiscard]] bool finished() const { return m_finished; }
    // Why reading stopped before the end of the file, with where; empty otherwise.
    [[nodiscard]] const std::string& readError() const { return m_readError; }
    // The line of the last row read (the header's before any).
    [[nodiscard]] std::size_t lastLine() const { return m_lastLine; }

    [[nodiscard]] std::size_t bytesRead() const;
    [[nodiscard]] std::size_t size() const; // 0 when not known

private:
    bool readHeader();
    void judge(const instrumentindex::CsvRecord& record, IndexValves& valves);

    int m_fd = -1;
    void start();
    std::unique_ptr<instrumentindex::ByteSource> m_source;
    std::unique_ptr<instrumentindex::CsvReader> m_reader;
    instrumentindex::CsvRecord m_record;
    instrumentindex::ValveResult m_result;  // one for all valves, filled in place
    std::array<std::size_t, 7> m_columns{}; // the tag, then the six values
    std::size_t m_headerFields = 0;
    About m_about;
    std::string m_failure;
    std::string m_readError;
    std::size_t m_lastLine = 0;
    bool m_finished = false;
};
