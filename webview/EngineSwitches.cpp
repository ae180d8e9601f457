#include "EngineSwitches.h"

namespace {

// Switches that keep the view's page from reaching the network around its https-only rule,
// and the software compositing it needs.
const QStringList ViewSwitches{
    // WebRTC sends UDP (STUN to any host and port a page names) outside every request the
    // page makes; only through a proxy, which carries no UDP, may it connect.
    QStringLiteral("--force-webrtc-ip-handling-policy=disable_non_proxied_udp"),
    QStringLiteral("--disable-gpu"),
};

// The switch's name without its leading dashes and value ("--a=b" is "a"); empty for what is
// not a switch.
QString switchName(const QString& word)
{
    if (!word.startsWith(QLatin1Char('-')) || word == QLatin1String("--"))
        return {};
    const qsizetype start = word.startsWith(QLatin1String("--")) ? 2 : 1;
    const qsizetype equals = word.indexOf(QLatin1Char('='));
    return word.mid(start, equals < 0 ? -1 : equals - start);
}

QString quoted(const QString& word)
{
    return word.isEmpty() || word.contains(QLatin1Char(' '))
               ? QLatin1Char('"') + word + QLatin1Char('"')
               : word;
}

} // namespace

QStringList splitEngineSwitches(const QString& text)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool inQuotes = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            inWord = true;
        } else if (c == QLatin1Char(' ') && !inQuotes) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

QString withViewSwitches(const QString& userSwitches)
{
    QStringList viewNames;
    for (const QString& own : ViewSwitches)
        viewNames << switchName(own);
    QStringList before;
    QStringList after; // from a bare "--" on: the engine reads these as arguments
    for (const QString& word : splitEngineSwitches(userSwitches)) {
        if (!after.isEmpty() || word == QLatin1String("--"))
            after << word;
        else if (!viewNames.contains(switchName(word)))
            before << word;
    }
    QStringList words;
    for (const QString& word : before + ViewSwitches + after)
        words << quoted(word);
    return words.join(QLatin1Char(' '));
}
