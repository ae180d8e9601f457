#pragma once

#include "Container.h"

#include <cstddef>
#include <expat.h>
#include <string>
#include <string_view>

namespace instrumentindex {

// A part of a workbook parsed by expat, as elements by their local names (the part after a
// prefix's ":"): the format fixes its element names, so namespaces are not resolved, which
// saves building a qualified name for every tag. A DTD or an entity declaration stops it: no
// spreadsheet writes them, and they are how XML is made to grow without bound.
class XmlPart {
public:
    explicit XmlPart(std::string partName);
    virtual ~XmlPart();
    XmlPart(const XmlPart&) = delete;
    XmlPart& operator=(const XmlPart&) = delete;

    // Parses the whole part; false with error() on a failure.
    bool parseAll(EntryStream& stream);
    // Parses on through the next read block of the part, or until a handler suspends the
    // parse (suspend()); false on a failure.
    bool parseBlock(EntryStream& stream);
    [[nodiscard]] bool finished() const { return m_finished && !m_suspended; }
    [[nodiscard]] const std::string& error() const { return m_error; }
    [[nodiscard]] const std::string& partName() const { return m_partName; }

    // The value of the attribute with this local name, or nothing.
    [[nodiscard]] static const char* attribute(const char** attributes, std::string_view local);
    // An attribute's local name; empty for a namespace declaration (xmlns, xmlns:r), which
    // is no attribute of the element.
    [[nodiscard]] static std::string_view attributeName(const char* name);
    [[nodiscard]] static std::string_view localName(const char* name);

protected:
    virtual void start(std::string_view element, const char** attributes) = 0;
    virtual void end(std::string_view element) = 0;
    virtual void text(std::string_view) {}
    // Stops the parse with this error.
    void fail(std::string message);
    // Ends parseBlock() after the current element; the next call goes on from there.
    void suspend();

private:
    bool step(XML_Status status);

    std::string m_partName;
    XML_Parser m_parser;
    bool m_finished = false;
    bool m_suspended = false;
    std::string m_error;
};

} // namespace instrumentindex
