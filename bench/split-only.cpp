// The floor for the batch: reads an index and only splits it into fields (RFC 4180 quotes,
// doubled quotes, line ends LF or CRLF), touching every field, and writes one number.
// split-only FILE
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

int main(int argc, char* argv[])
{
    if (argc != 2)
        return 64;
    const int fd = ::open(argv[1], O_RDONLY);
    if (fd < 0)
        return 66;
    std::vector<char> buffer(1 << 16);
    unsigned long fields = 0, bytes = 0, records = 0;
    bool quoted = false, afterQuote = false;
    ssize_t got;
    while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
        for (ssize_t i = 0; i < got; ++i) {
            const char c = buffer[static_cast<std::size_t>(i)];
            if (quoted) {
                if (c == '"') {
                    quoted = false;
                    afterQuote = true;
                } else {
                    ++bytes;
                }
                continue;
            }
            if (c == '"') {
                quoted = true;
                if (afterQuote)
                    ++bytes; // a doubled quote
                continue;
            }
            afterQuote = false;
            if (c == ',') {
                ++fields;
            } else if (c == '\n') {
                ++fields;
                ++records;
            } else if (c != '\r') {
                ++bytes;
            }
        }
    }
    ::close(fd);
    std::printf("%lu records, %lu fields, %lu bytes\n", records, fields, bytes);
    return got < 0 ? 74 : 0;
}
