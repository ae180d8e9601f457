/*
 * Converts text to UTF-8 through the system's iconv and picks which converter serves an encoding.
 * The Unicode encodings go to the converter written for them; the rest get an iconv handle,
 * wrapped in an object that closes it. Each conversion runs in blocks through a buffer the object
 * keeps, and resets the handle at the end, so calls are independent. The handle and buffer are
 * shared between calls, so one object must not convert on two threads at once.
 */
#include "TextConversion.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <vector>

namespace instrumentindex {

namespace {

// The encodings as glibc's iconv knows them.
std::string iconvName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf16Le:
        return "UTF-16LE";
    case Encoding::Utf16Be:
        return "UTF-16BE";
    case Encoding::Windows1252:
        return "WINDOWS-1252";
    case Encoding::Iso8859_1:
        return "ISO-8859-1";
    default:
        return "UTF-8";
    }
}

class IconvConversion final : public TextConversion {
public:
    explicit IconvConversion(iconv_t handle)
        : m_handle(handle)
    {
    }
    ~IconvConversion() override { iconv_close(m_handle); }
    // A copy would close the same handle a second time.
    IconvConversion(const IconvConversion&) = delete;
    IconvConversion& operator=(const IconvConversion&) = delete;

    Result convert(std::string_view bytes, std::string& out) override
    {
        char* in = const_cast<char*>(bytes.data()); // iconv's signature; it does not write there
        std::size_t inLeft = bytes.size();
        Result result;
        while (inLeft > 0) {
            // Converted into a buffer kept from call to call (no encoding here takes more
            // than 3 bytes per byte), then appended: `out` is never grown and cleared ahead.
            const std::size_t room = std::min<std::size_t>(inLeft, BlockBytes) * 3 + 8;
            if (m_buffer.size() < room)
                m_buffer.resize(room);
            char* outAt = m_buffer.data();
            std::size_t outLeft = m_buffer.size();
            const std::size_t converted = iconv(m_handle, &in, &inLeft, &outAt, &outLeft);
            // Saved at once, since the append below may allocate and change errno.
            const int error = errno;
            out.append(m_buffer.data(), static_cast<std::size_t>(outAt - m_buffer.data()));
            if (converted != static_cast<std::size_t>(-1))
                break;
            // The buffer is full, but `in` and `inLeft` have moved on: 200000 bytes get room for
            // 196616, and the next round takes up what is left.
            if (error == E2BIG)
                continue;
            result.stop = error == EINVAL ? Stop::Incomplete : Stop::Invalid;
            break;
        }
        // A stop leaves no state behind: the next call starts afresh.
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        // iconv leaves `in` at the first byte not converted: UTF-16LE bytes 41 00 42 give "A",
        // Incomplete and 2 taken.
        result.taken = static_cast<std::size_t>(in - bytes.data());
        return result;
    }

private:
    static constexpr std::size_t BlockBytes = 64 * 1024;
    iconv_t m_handle;
    std::vector<char> m_buffer;
};

} // namespace

std::unique_ptr<TextConversion> openIconvConversion(Encoding encoding, std::string& failure)
{
    const std::string from = iconvName(encoding);
    const iconv_t handle = iconv_open("UTF-8", from.c_str());
    // iconv_open reports failure as -1, not null.
    if (handle == reinterpret_cast<iconv_t>(-1)) {
        failure = "the system cannot convert from " + std::string(encodingName(encoding)) +
                  " (iconv has no " + from + ")";
        return nullptr;
    }
    return std::make_unique<IconvConversion>(handle);
}

std::unique_ptr<TextConversion> openTextConversion(Encoding encoding, std::string& failure)
{
    // `failure` stays untouched on this path.
    if (auto unicode = openUnicodeConversion(encoding))
        return unicode;
    return openIconvConversion(encoding, failure);
}

} // namespace instrumentindex
