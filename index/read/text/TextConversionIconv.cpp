#include "TextConversion.h"

#include <cerrno>
#include <iconv.h>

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
    IconvConversion(const IconvConversion&) = delete;
    IconvConversion& operator=(const IconvConversion&) = delete;

    Result convert(std::string_view bytes, std::string& out) override
    {
        char* in = const_cast<char*>(bytes.data()); // iconv's signature; it does not write there
        std::size_t inLeft = bytes.size();
        Result result;
        while (inLeft > 0) {
            const std::size_t used = out.size();
            out.resize(used + inLeft * 3 + 8); // no encoding here takes more than 3 bytes per byte
            char* outAt = out.data() + used;
            std::size_t outLeft = out.size() - used;
            const std::size_t converted = iconv(m_handle, &in, &inLeft, &outAt, &outLeft);
            const int error = errno;
            out.resize(static_cast<std::size_t>(outAt - out.data()));
            if (converted != static_cast<std::size_t>(-1))
                break;
            if (error == E2BIG)
                continue;
            result.stop = error == EINVAL ? Stop::Incomplete : Stop::Invalid;
            break;
        }
        // A stop leaves no state behind: the next call starts afresh.
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        result.taken = static_cast<std::size_t>(in - bytes.data());
        return result;
    }

private:
    iconv_t m_handle;
};

} // namespace

std::unique_ptr<TextConversion> openTextConversion(Encoding encoding, std::string& failure)
{
    const std::string from = iconvName(encoding);
    const iconv_t handle = iconv_open("UTF-8", from.c_str());
    if (handle == reinterpret_cast<iconv_t>(-1)) {
        failure = "the system cannot convert from " + std::string(encodingName(encoding)) +
                  " (iconv has no " + from + ")";
        return nullptr;
    }
    return std::make_unique<IconvConversion>(handle);
}

} // namespace instrumentindex
