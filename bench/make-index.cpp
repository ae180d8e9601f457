// Writes a seeded instrument index of N valves to standard output, with numbers as engineers
// type them: mostly integers, some "27.5", about a tenth "27,5" in quotes.
// make-index N [SEED]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A small generator of our own, so that the same seed gives the same index everywhere.
struct Random {
    std::uint64_t state;
    std::uint32_t next()
    {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::uint32_t>(state >> 33);
    }
    int between(int low, int high)
    {
        return low + static_cast<int>(next() % static_cast<std::uint32_t>(high - low + 1));
    }
};

// An integer, a decimal with a full stop, or (a tenth of the time) one with a comma, quoted.
std::string typed(Random& random, int low, int high)
{
    const int whole = random.between(low, high);
    const int form = random.between(0, 19);
    std::string text = form < 2 ? "\"" : "";
    text += std::to_string(whole);
    if (form < 5) {
        text += form < 2 ? ',' : '.';
        text += static_cast<char>('0' + random.between(1, 9));
    }
    if (form < 2)
        text += '"';
    return text;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make-index N [SEED]\n");
        return 64;
    }
    const long valves = std::strtol(argv[1], nullptr, 10);
    Random random{argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261218u};
    std::string out = "tag,ui,ii,pi,coil,cable,min_current\n";
    static const int iis[] = {100, 200, 300, 500, 1000};
    static const int pis[] = {1000, 1500, 2000, 5000};
    for (long v = 0; v < valves; ++v) {
        out += "XV-" + std::to_string(100000 + v) + ',';
        out += typed(random, 24, 32) + ',';
        out += std::to_string(iis[random.between(0, 4)]) + ',';
        out += std::to_string(pis[random.between(0, 3)]) + ',';
        out += typed(random, 50, 400) + ',';
        out += typed(random, 5, 40) + ',';
        out += typed(random, 10, 40) + '\n';
        if (out.size() > (1 << 16)) {
            if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size())
                return 74;
            out.clear();
        }
    }
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0)
        return 74;
    return 0;
}
