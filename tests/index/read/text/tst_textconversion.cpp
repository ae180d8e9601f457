// The library's conversion of the Unicode encodings (the desktop's and the browser's), held to
// the system's iconv on every short sequence of the bytes and units where the two
// could part: overlong forms, surrogates, the ends of the code space, cut-off sequences.
#include "TextConversion.h"

#include <QtTest>

#include <functional>
#include <vector>

using namespace instrumentindex;

namespace {

// Every sequence of 1 to `longest` items of `items`, given to `check`.
void everySequence(const std::vector<std::string>& items, int longest,
                   const std::function<void(const std::string&)>& check)
{
    std::vector<std::string> level{std::string()};
    for (int length = 1; length <= longest; ++length) {
        std::vector<std::string> next;
        for (const std::string& start : level)
            for (const std::string& item : items) {
                next.push_back(start + item);
                check(next.back());
            }
        level.swap(next);
    }
}

QString hex(const std::string& bytes)
{
    return QString::fromLatin1(
        QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex(' '));
}

// Compares the two conversions' text, stop and place for each input; the first disagreement
// is kept.
struct Agreement {
    Agreement(TextConversion& libraryConversion, TextConversion& systemConversion)
        : library(libraryConversion)
        , system(systemConversion)
    {
    }
    TextConversion& library;
    TextConversion& system;
    int compared = 0;
    QString first;

    void check(const std::string& input)
    {
        std::string libraryText, systemText;
        const auto b = library.convert(input, libraryText);
        const auto s = system.convert(input, systemText);
        ++compared;
        if (first.isEmpty() &&
            (b.stop != s.stop || b.taken != s.taken || libraryText != systemText))
            first = QStringLiteral("%1: stop %2 after %3 bytes (%4); iconv: stop %5 after %6 (%7)")
                        .arg(hex(input), QString::number(int(b.stop)), QString::number(b.taken),
                             hex(libraryText), QString::number(int(s.stop)),
                             QString::number(s.taken), hex(systemText));
    }
};

} // namespace

class TestTextConversion : public QObject {
    Q_OBJECT
private slots:
    void utf8AsIconvReadsIt();
    void utf16AsIconvReadsIt_data();
    void utf16AsIconvReadsIt();
};

void TestTextConversion::utf8AsIconvReadsIt()
{
    std::vector<std::string> bytes;
    for (const int byte :
         {0x41, 0x7F, 0x80, 0x84, 0x88, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2,
          0xDF, 0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xF7, 0xF8, 0xFC, 0xFE, 0xFF})
        bytes.emplace_back(1, static_cast<char>(byte));
    const auto library = openUnicodeConversion(Encoding::Utf8);
    std::string failure;
    const auto system = openIconvConversion(Encoding::Utf8, failure);
    QVERIFY2(system, failure.c_str());
    Agreement agreement(*library, *system);
    everySequence(bytes, 5, [&](const std::string& input) {
        agreement.check(input);
        agreement.check(input + "A");
    });
    QVERIFY2(agreement.first.isEmpty(), qPrintable(agreement.first));
    QVERIFY(agreement.compared > 500000);
}

void TestTextConversion::utf16AsIconvReadsIt_data()
{
    QTest::addColumn<int>("encoding");
    QTest::newRow("UTF-16LE") << int(Encoding::Utf16Le);
    QTest::newRow("UTF-16BE") << int(Encoding::Utf16Be);
}

void TestTextConversion::utf16AsIconvReadsIt()
{
    QFETCH(int, encoding);
    const bool bigEndian = Encoding(encoding) == Encoding::Utf16Be;
    std::vector<std::string> units;
    for (const unsigned unit : {0x0000u, 0x0041u, 0x00FCu, 0x07FFu, 0x0800u, 0xD7FFu, 0xD800u,
                                0xDBFFu, 0xDC00u, 0xDFFFu, 0xE000u, 0xFEFFu, 0xFFFEu, 0xFFFFu}) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        units.push_back(bigEndian ? std::string{high, low} : std::string{low, high});
    }
    const auto library = openUnicodeConversion(Encoding(encoding));
    std::string failure;
    const auto system = openIconvConversion(Encoding(encoding), failure);
    QVERIFY2(system, failure.c_str());
    Agreement agreement(*library, *system);
    // Runs of ASCII units are taken four or eight at once: each sequence also stands at every
    // place of such a run, with ASCII before and after it.
    everySequence(units, 3, [&](const std::string& input) {
        agreement.check(input);
        agreement.check(input + "\xD8"); // a unit cut off
        std::string before;
        for (int shift = 0; shift < 8; ++shift, before += units[1]) {
            agreement.check(before + input + before + before);
            agreement.check(before + input + "\xD8");
        }
    });
    QVERIFY2(agreement.first.isEmpty(), qPrintable(agreement.first));
    QVERIFY(agreement.compared > 50000);
}

QTEST_APPLESS_MAIN(TestTextConversion)
#include "tst_textconversion.moc"
