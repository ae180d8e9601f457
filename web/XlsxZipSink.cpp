/*
 * Passes a workbook's parts from C++ to JavaScript as a pointer and a length into the module's
 * memory. The calls go begin, write for the chunks, then end, for one part after another; a
 * JavaScript exception comes back as false.
 */
#include "XlsxZipSink.h"

#include <emscripten.h>

// Each answers 1, or 0 when Module.xlsxZip is missing or refuses the call.
// clang-format off
EM_JS(int, xlsx_zip_begin, (const char* name, int length), {
    try {
        // The length bounds the name, so the string_view needs no closing null; decoding makes a
        // JavaScript string of its own.
        Module["xlsxZip"].begin(new TextDecoder().decode(HEAPU8.subarray(name, name + length)));
        return 1;
    } catch (error) {
        return 0;
    }
});
EM_JS(int, xlsx_zip_write, (const char* bytes, int length), {
    try {
        Module["xlsxZip"].write(HEAPU8.subarray(bytes, bytes + length)); // copied there
        return 1;
    } catch (error) {
        return 0;
    }
});
EM_JS(int, xlsx_zip_end, (), {
    try {
        Module["xlsxZip"].end();
        return 1;
    } catch (error) {
        return 0;
    }
});
// clang-format on

bool XlsxZipSink::begin(std::string_view name)
{
    return xlsx_zip_begin(name.data(), static_cast<int>(name.size())) == 1;
}

bool XlsxZipSink::write(std::string_view bytes)
{
    return xlsx_zip_write(bytes.data(), static_cast<int>(bytes.size())) == 1;
}

bool XlsxZipSink::end()
{
    return xlsx_zip_end() == 1;
}

std::string XlsxZipSink::problem() const
{
    return "the browser's zip (Module.xlsxZip) is missing or took the call out of order";
}
