#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text of a string item (a shared string, or a cell's inline string): its runs, without
// the phonetic ones, with the escapes spreadsheets write for characters XML cannot hold.
namespace instrumentindex {

// Decodes the _xHHHH_ escapes of a string item's text from `from` on, in place: the UTF-16
// code unit HHHH, as spreadsheets write characters XML cannot hold (control characters), and
// _x005F_ for an underscore that would otherwise start one. A surrogate pair is two escapes;
// a lone surrogate becomes U+FFFD. The text only shrinks: an escape is 7 bytes, its
// character at most 3 (4 for a pair of 14).
void decodeEscapes(std::string& text, std::size_t from);

// Collects the text of <t> elements within a string item, leaving out phonetic runs, with
// their escapes decoded.
class StringText {
public:
    void start(std::string_view element, const std::string& text)
    {
        if (element == "rPh") {
            m_phonetic = true;
        } else if (element == "t" && !m_phonetic) {
            m_inText = true;
            m_textStart = text.size();
        }
    }
    void end(std::string_view element, std::string& text)
    {
        if (element == "rPh") {
            m_phonetic = false;
        } else if (element == "t" && m_inText) {
            m_inText = false;
            decodeEscapes(text, m_textStart); // each run on its own, as it was escaped
        }
    }
    // False when the text grows over the limit.
    bool add(std::string_view data, std::string& text, std::size_t limit) const
    {
        if (!m_inText)
            return true;
        if (text.size() + data.size() > limit)
            return false;
        text.append(data);
        return true;
    }
    void reset() { m_phonetic = m_inText = false; }

private:
    bool m_phonetic = false;
    bool m_inText = false;
    std::size_t m_textStart = 0;
};

} // namespace instrumentindex
