/* getrandom(), which expat seeds its hash tables with, for the WebAssembly build: emscripten's
   C library declares it but has only getentropy() (the browser's crypto.getRandomValues),
   which gives at most 256 bytes a call. */
#include <errno.h>
#include <sys/random.h>
#include <unistd.h>

ssize_t getrandom(void* buffer, size_t size, unsigned flags)
{
    (void)flags;
    size_t done = 0;
    while (done < size) {
        const size_t part = size - done < 256 ? size - done : 256;
        if (getentropy((char*)buffer + done, part) != 0)
            return done > 0 ? (ssize_t)done : -1;
        done += part;
    }
    return (ssize_t)done;
}
