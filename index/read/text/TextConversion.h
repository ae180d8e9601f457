#pragma once

#include "TextDecoder.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace instrumentindex {

// The seam TextDecoder converts through, with iconv's answers: the Unicode encodings by their
// definition (as glibc's iconv reads them, and faster: glibc goes through UCS-4); the
// single-byte ones by the system's iconv on the desktop and by the browser's own decoder in
// the page, so no conversion tables of a C library are carried into it.
class TextConversion {
public:
    virtual ~TextConversion() = default;

    enum class Stop {
        Done,       // all taken
        Invalid,    // the byte at `taken` starts nothing this encoding has (iconv's EILSEQ)
        Incomplete, // the bytes from `taken` are a sequence cut off by their end (EINVAL)
    };
    struct Result {
        Stop stop = Stop::Done;
        std::size_t taken = 0; // the bytes converted before the stop
    };
    // Appends the UTF-8 of `bytes` to `out`, up to the first byte it cannot take.
    virtual Result convert(std::string_view bytes, std::string& out) = 0;
};

// The conversion from `encoding` (not Detect) to UTF-8, or nothing with why in `failure`.
[[nodiscard]] std::unique_ptr<TextConversion> openTextConversion(Encoding encoding,
                                                                 std::string& failure);

// UTF-8, UTF-16LE and UTF-16BE read by their definition with glibc's iconv's stops (what a
// test holds to the system's iconv); nothing for another encoding.
[[nodiscard]] std::unique_ptr<TextConversion> openUnicodeConversion(Encoding encoding);

#ifndef __EMSCRIPTEN__
// The system's iconv for `encoding`, whatever it is, or nothing with why in `failure`.
[[nodiscard]] std::unique_ptr<TextConversion> openIconvConversion(Encoding encoding,
                                                                  std::string& failure);
#endif

} // namespace instrumentindex
