// The index's bytes as UTF-8: byte order marks, the guess from the first block, forced
// encodings, and the bytes no encoding can take.
#include "TextDecoder.h"

#include <QtTest>

#include <fstream>
#include <iterator>

using namespace instrumentindex;

namespace {

// Reads a whole fixture in binary, so that line ends and the zero bytes of UTF-16 arrive
// unchanged. A file that cannot be opened gives an empty string, not an error, so the callers
// check that there is content.
std::string fixture(const char* name)
{
    std::ifstream file(std::string(FIXTURES) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Decodes the input in blocks of `block` bytes.
std::string decoded(TextDecoder& decoder, std::string_view input, std::size_t block = 65536)
{
    // A do-while, so that an empty input still makes one decode() call with the last-block flag
    // set; the row "empty" relies on it. The flag is read after remove_prefix(), so it is true on
    // the final block only: 5 bytes in blocks of 2 give false, false, true. The block size must be
    // at least 1, or nothing would be removed and the loop would not end.
    std::string out;
    do {
        const std::string_view part = input.substr(0, block);
        input.remove_prefix(part.size());
        decoder.decode(part, out, input.empty());
    } while (!input.empty());
    return out;
}

} // namespace

// Qt Test pairs a slot ending in _data with the slot of the same name and runs that slot once for
// each row. The class is defined in a .cpp file, so the .moc include at the end must stay for
// Q_OBJECT to link.
class TestTextDecoder : public QObject {
    Q_OBJECT
private slots:
    void encodings_data();
    void encodings();
    void excelExportsReadAsTheirText();
    void anyBlockSizeGivesTheSameText();
    void laterByteAgainstTheGuessIsMarkedWithItsPlace();
    void namesAUserGives();
};

// In the expected text a byte 0xFF stands for what could not be decoded; UTF-8 never contains that
// byte, so it cannot be mistaken for text. "guessed" is true only where neither a byte order mark
// nor a forced encoding settled the matter.
void TestTextDecoder::encodings_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("forced");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("read");
    QTest::addColumn<bool>("guessed");
    QTest::addColumn<int>("undecodable");
    // The table carries encodings as int; encodings() casts the forced one back to Encoding and
    // compares the one read as int.
    const auto e = [](Encoding encoding) { return static_cast<int>(encoding); };
    const int detect = e(Encoding::Detect);
    QTest::newRow("UTF-8 with mark")
        << QByteArray("\xEF\xBB\xBFK\xC3\xBChl") << detect << QByteArray("K\xC3\xBChl")
        << e(Encoding::Utf8) << false << 0;
    QTest::newRow("UTF-8 without mark")
        << QByteArray("K\xC3\xBChl") << detect << QByteArray("K\xC3\xBChl") << e(Encoding::Utf8)
        << true << 0;
    // Inputs with zero bytes give their length, since QByteArray would otherwise stop at the first
    // zero.
    QTest::newRow("UTF-16LE") << QByteArray("\xFF\xFE"
                                            "K\0\xFC\0",
                                            6)
                              << detect << QByteArray("K\xC3\xBC") << e(Encoding::Utf16Le) << false
                              << 0;
    QTest::newRow("UTF-16BE") << QByteArray("\xFE\xFF\0K\0\xFC", 6) << detect
                              << QByteArray("K\xC3\xBC") << e(Encoding::Utf16Be) << false << 0;
    // After the mark and "K" one byte is left, half a unit. The end of the input turns it into one
    // 0xFF and a count of 1.
    QTest::newRow("UTF-16LE, last unit cut off")
        << QByteArray("\xFF\xFE"
                      "K\0\xFC",
                      5)
        << detect << QByteArray("K\xFF") << e(Encoding::Utf16Le) << false << 1;
    // The unit 0xD800 is a high surrogate with no low one after it. Its two bytes give a single
    // 0xFF and count once, and the "A" that follows survives. The literal is split before "A"
    // because A is a hex digit and would be read into the escape \xD8.
    QTest::newRow("UTF-16LE, lone surrogate") << QByteArray("\xFF\xFE"
                                                            "\x00\xD8"
                                                            "A\0",
                                                            6)
                                              << detect
                                              << QByteArray("\xFF"
                                                            "A")
                                              << e(Encoding::Utf16Le) << false << 1;
    // 0xB0 cannot start a UTF-8 sequence, so the guess falls to Windows-1252, where 0x80 is the
    // euro sign, U+20AC, written E2 82 AC. The literals are split because the C would lengthen the
    // hex escape.
    QTest::newRow("not UTF-8: Windows-1252") << QByteArray("80 \xB0"
                                                           "C \x80")
                                             << detect
                                             << QByteArray("80 \xC2\xB0"
                                                           "C \xE2\x82\xAC")
                                             << e(Encoding::Windows1252) << true << 0;
    QTest::newRow("Windows-1252's unassigned 0x81")
        << QByteArray("a\xE4\x81z") << detect << QByteArray("a\xC3\xA4\xFFz")
        << e(Encoding::Windows1252) << true << 1;
    QTest::newRow("forced ISO-8859-1 takes 0x80 as a control")
        << QByteArray("\x80") << e(Encoding::Iso8859_1) << QByteArray("\xC2\x80")
        << e(Encoding::Iso8859_1) << false << 0;
    // Forcing wins over what the bytes look like: C3 BC would be one letter in UTF-8, but here
    // each byte is a character of its own, U+00C3 and U+00BC, and takes two bytes in the output.
    QTest::newRow("forced Windows-1252 on UTF-8 bytes")
        << QByteArray("\xC3\xBC") << e(Encoding::Windows1252) << QByteArray("\xC3\x83\xC2\xBC")
        << e(Encoding::Windows1252) << false << 0;
    // 0xE4 opens a three-byte sequence that "z" does not continue. Only the 0xE4 is marked; the
    // "z" is read again as itself.
    QTest::newRow("forced UTF-8 marks what is not")
        << QByteArray("a\xE4z") << e(Encoding::Utf8) << QByteArray("a\xFFz") << e(Encoding::Utf8)
        << false << 1;
    QTest::newRow("forced UTF-16LE drops its mark")
        << QByteArray("\xFF\xFE"
                      "a\0",
                      4)
        << e(Encoding::Utf16Le) << QByteArray("a") << e(Encoding::Utf16Le) << false << 0;
    QTest::newRow("empty") << QByteArray() << detect << QByteArray() << e(Encoding::Utf8) << true
                           << 0;
}

void TestTextDecoder::encodings()
{
    QFETCH(QByteArray, input);
    QFETCH(int, forced);
    QFETCH(QByteArray, expected);
    QFETCH(int, read);
    QFETCH(bool, guessed);
    QFETCH(int, undecodable);
    TextDecoder decoder(static_cast<Encoding>(forced));
    // The view is given the size, so that zero bytes inside the input count as input.
    const std::string out = decoded(decoder, std::string_view(input.constData(), input.size()));
    QCOMPARE(QByteArray::fromStdString(out), expected);
    // Bytes that cannot be decoded are counted and marked but are no failure, so this holds for
    // the rows with a count of 1 as well.
    QVERIFY(decoder.failure().empty());
    QCOMPARE(static_cast<int>(decoder.encoding()), read);
    QCOMPARE(decoder.guessed(), guessed);
    QCOMPARE(decoder.undecodableCount(), static_cast<std::size_t>(undecodable));
    // holdsUndecodable() sees only the text, so this ties the marks in the output to the decoder's
    // own count.
    QCOMPARE(holdsUndecodable(out), undecodable > 0);
}

void TestTextDecoder::excelExportsReadAsTheirText()
{
    // Written by iconv from the UTF-8 texts beside them.
    struct Case {
        const char* file;
        const char* text;
        Encoding encoding;
        bool guessed;
    };
    for (const Case& c :
         {Case{"index-windows-1252.csv", "index-utf8.csv", Encoding::Windows1252, true},
          Case{"index-unicode-text.txt", "index-utf8.txt", Encoding::Utf16Le, false}}) {
        TextDecoder decoder;
        const std::string out = decoded(decoder, fixture(c.file));
        const std::string expected = fixture(c.text);
        // fixture() returns an empty string for a file it cannot read; this names that file
        // instead of leaving a mismatch of texts to puzzle over.
        QVERIFY2(!expected.empty(), c.text);
        QCOMPARE(QByteArray::fromStdString(out), QByteArray::fromStdString(expected));
        QCOMPARE(decoder.encoding(), c.encoding);
        QCOMPARE(decoder.guessed(), c.guessed);
        QCOMPARE(decoder.undecodableCount(), std::size_t{0});
    }
}

void TestTextDecoder::anyBlockSizeGivesTheSameText()
{
    // A sequence (or a UTF-16 unit, or a surrogate pair) cut by the end of a block waits for
    // the rest. Blocks are decoded as they come only once the encoding is known: from the
    // first block when it is forced, after the first 64 KiB when it is detected. So the
    // fixtures are read both ways: forced, and repeated past 64 KiB and detected.
    struct Case {
        const char* file;
        Encoding encoding;
        bool repeatable; // its text may follow itself (whole units, no trailing odd byte)
    };
    const Case cases[] = {{"index-utf8.csv", Encoding::Utf8, true},
                          {"index-unicode-text.txt", Encoding::Utf16Le, true},
                          {"index-windows-1252.csv", Encoding::Windows1252, true},
                          {"edge-utf8-ill-formed.csv", Encoding::Utf8, false},
                          {"edge-utf16le-surrogates.txt", Encoding::Utf16Le, false},
                          {"edge-utf16be-surrogates.txt", Encoding::Utf16Be, false}};
    // Returns 0 when all the block sizes agree with the reference, otherwise the first size that
    // does not, so a failing QCOMPARE shows which one. The reference is read in decoded()'s
    // default blocks of 64 KiB. Text, encoding and count are compared.
    const auto sameInAnyBlocks = [](const std::string& input, Encoding encoding,
                                    std::initializer_list<std::size_t> blocks) {
        TextDecoder whole(encoding);
        const std::string expected = decoded(whole, input);
        for (const std::size_t block : blocks) {
            TextDecoder decoder(encoding);
            const std::string text = decoded(decoder, input, block);
            if (text != expected || decoder.encoding() != whole.encoding() ||
                decoder.undecodableCount() != whole.undecodableCount())
                return block;
        }
        return std::size_t{0};
    };
    for (const Case& c : cases) {
        const std::string input = fixture(c.file);
        QVERIFY2(input.size() > 300, c.file);
        QVERIFY2(input.find_first_of("\x80\x81\xC3\xD8\xDC\xE2\xF0") != std::string::npos,
                 c.file); // something for a block end to cut
        // Blocks of 1 cut every sequence. Blocks of 2 keep UTF-16 units whole but part the two
        // halves of a surrogate pair, and the odd sizes move the cut through the units.
        QCOMPARE(sameInAnyBlocks(input, c.encoding, {1, 2, 3, 5, 7}), std::size_t{0});
        if (!c.repeatable)
            continue;
        // The repeats leave out the byte order mark: inside the text FF FE would be a character,
        // not a mark.
        const std::size_t mark = input.rfind("\xFF\xFE", 0) == 0 ? 2 : 0;
        std::string longer = input;
        // 70000 bytes exceed the 65536 that detection waits for, so some input is left to decode
        // after the encoding is settled. With blocks of 4093 that limit falls inside the 17th
        // block, which covers bytes 65488 to 69580.
        while (longer.size() < 70000)
            longer += input.substr(mark);
        QCOMPARE(sameInAnyBlocks(longer, Encoding::Detect, {1, 3, 7, 4093}), std::size_t{0});
    }

    // The standard input's blocks are 64 KiB: a UTF-16LE emoji (a surrogate pair) on bytes
    // 65534-65537 straddles the first block's end.
    std::string utf16 = "\xFF\xFE";
    const auto unit = [&](char16_t u) {
        utf16 += static_cast<char>(u & 0xFF);
        utf16 += static_cast<char>(u >> 8);
    };
    for (const char c : std::string_view("tag\tui\n"))
        unit(static_cast<char16_t>(c));
    // The size starts at 16 (the mark and 7 units) and grows by 2, so it meets 65534 exactly. A
    // line end comes every 20 units.
    while (utf16.size() < 65534)
        unit(utf16.size() % 40 == 0 ? u'\n' : u'A');
    unit(0xD83D);
    unit(0xDE00);
    for (const char c : std::string_view("\t30\n"))
        unit(static_cast<char16_t>(c));
    TextDecoder decoder;
    const std::string text = decoded(decoder, utf16);
    QCOMPARE(decoder.encoding(), Encoding::Utf16Le);
    QCOMPARE(decoder.undecodableCount(), std::size_t{0});
    // The two halves must join into one four-byte sequence for U+1F600, not become two marks.
    QVERIFY(text.find("\xF0\x9F\x98\x80\t30\n") != std::string::npos);
    // 65535 cuts inside the high surrogate and 65537 inside the low one, while 65536 parts the
    // two.
    QCOMPARE(sameInAnyBlocks(utf16, Encoding::Detect, {65536, 65535, 65537}), std::size_t{0});
}

void TestTextDecoder::laterByteAgainstTheGuessIsMarkedWithItsPlace()
{
    // The first block (64 KiB) is UTF-8, so UTF-8 it is: a Latin-1 byte after it contradicts it.
    std::string first = "tag,ui\n";
    while (first.size() < 65536)
        first += "K\xC3\xBChl,30\n";
    const std::size_t lines =
        static_cast<std::size_t>(std::count(first.begin(), first.end(), '\n'));
    TextDecoder decoder;
    std::string out;
    // Not flagged as the last block: the encoding has to be settled by the 64 KiB alone, before
    // the contradicting byte is seen.
    decoder.decode(first, out);
    decoder.decode("Ende,3\xB0\n", out, true);
    QCOMPARE(decoder.encoding(), Encoding::Utf8);
    // UTF-8 input comes out at its own length, so the second block's text starts at first.size().
    QCOMPARE(QByteArray::fromStdString(out.substr(first.size())), QByteArray("Ende,3\xFF\n"));
    QVERIFY(decoder.firstUndecodable().has_value());
    QCOMPARE(decoder.firstUndecodable()->offset, first.size() + 6);
    QCOMPARE(decoder.firstUndecodable()->line, lines + 1);
    QCOMPARE(decoder.undecodableText(), "byte 0xB0 at offset " + std::to_string(first.size() + 6) +
                                            " (line " + std::to_string(lines + 1) +
                                            ") is not UTF-8");
}

// Names are matched without regard to case, but an alias such as "latin1" is not taken and gives
// no encoding.
void TestTextDecoder::namesAUserGives()
{
    QCOMPARE(encodingFromName("windows-1252"), std::optional(Encoding::Windows1252));
    QCOMPARE(encodingFromName("utf-16be"), std::optional(Encoding::Utf16Be));
    QCOMPARE(encodingFromName("latin1"), std::nullopt);
    QCOMPARE(encodingName(Encoding::Iso8859_1), std::string_view("ISO-8859-1"));
}

QTEST_APPLESS_MAIN(TestTextDecoder)
#include "tst_textdecoder.moc"
