/*
 * Feeds a zip entry to expat in blocks and passes what it finds to the virtual start(), end() and
 * text() of a derived class. Each parseBlock() call either resumes a suspended parse or reads one
 * more block, and step() turns expat's status into the result and the error text. The first error
 * is kept and makes later calls return false at once, so a caller can loop on the result and look
 * at error() afterwards.
 */
#include "XmlPart.h"

namespace instrumentindex {

namespace {

constexpr int ReadBlock = 64 * 1024;

} // namespace

XmlPart::XmlPart(std::string partName)
    : m_partName(std::move(partName))
    , m_parser(XML_ParserCreate(nullptr))
{
    if (!m_parser) {
        m_error = m_partName + ": out of memory for its parser";
        return;
    }
    // The handlers are plain functions to expat, so the object travels as user data and each
    // lambda casts it back.
    XML_SetUserData(m_parser, this);
    XML_SetElementHandler(
        m_parser,
        [](void* self, const XML_Char* name, const XML_Char** attributes) {
            static_cast<XmlPart*>(self)->start(localName(name), attributes);
        },
        [](void* self, const XML_Char* name) {
            static_cast<XmlPart*>(self)->end(localName(name));
        });
    // expat may deliver one run of text in several calls, at a block's edge for instance, so an
    // override of text() has to append rather than assign.
    XML_SetCharacterDataHandler(m_parser, [](void* self, const XML_Char* data, int length) {
        static_cast<XmlPart*>(self)->text(std::string_view(data, static_cast<std::size_t>(length)));
    });
    XML_SetStartDoctypeDeclHandler(
        m_parser, [](void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
            static_cast<XmlPart*>(self)->fail("holds a DTD, which no spreadsheet writes");
        });
    XML_SetEntityDeclHandler(m_parser, [](void* self, const XML_Char*, int, const XML_Char*, int,
                                          const XML_Char*, const XML_Char*, const XML_Char*,
                                          const XML_Char*) {
        static_cast<XmlPart*>(self)->fail("declares an entity, which no spreadsheet does");
    });
}

XmlPart::~XmlPart()
{
    if (m_parser)
        XML_ParserFree(m_parser);
}

std::string_view XmlPart::localName(const char* name)
{
    const char* local = name;
    const char* end = name;
    for (; *end; ++end)
        if (*end == ':')
            local = end + 1;
    return {local, static_cast<std::size_t>(end - local)};
}

// The prefix is what stands before the local name, colon included: "r:id" gives "id", while
// "xmlns:r" has the prefix "xmlns:" and gives an empty name.
std::string_view XmlPart::attributeName(const char* name)
{
    const std::string_view local = localName(name);
    const std::string_view prefix(name, static_cast<std::size_t>(local.data() - name));
    if (prefix == "xmlns:" || (prefix.empty() && local == "xmlns"))
        return {};
    return local;
}

// The array holds names and values in turn and ends with a null name. The first match wins,
// whatever its prefix.
const char* XmlPart::attribute(const char** attributes, std::string_view local)
{
    for (const char** a = attributes; *a; a += 2)
        if (attributeName(a[0]) == local)
            return a[1];
    return nullptr;
}

void XmlPart::fail(std::string message)
{
    // expat can still make a callback after a stop, so a later failure must not replace the first.
    // The stop cannot be resumed: expat returns an error status, for which step() keeps this
    // message.
    if (m_error.empty())
        m_error = m_partName + ": " + std::move(message);
    XML_StopParser(m_parser, XML_FALSE);
}

void XmlPart::suspend()
{
    if (m_error.empty())
        XML_StopParser(m_parser, XML_TRUE);
}

bool XmlPart::step(XML_Status status)
{
    m_suspended = status == XML_STATUS_SUSPENDED;
    if (status == XML_STATUS_ERROR) {
        if (m_error.empty())
            m_error = m_partName + ": not well-formed XML at line " +
                      std::to_string(XML_GetCurrentLineNumber(m_parser)) + " (" +
                      XML_ErrorString(XML_GetErrorCode(m_parser)) + ")";
        return false;
    }
    return m_error.empty();
}

bool XmlPart::parseBlock(EntryStream& stream)
{
    if (!m_error.empty())
        return false;
    // The rest of the last block is still in expat's buffer, so it is parsed before more is read.
    // This comes before the test of m_finished because the final block can be suspended too.
    if (m_suspended)
        return step(XML_ResumeParser(m_parser));
    if (m_finished)
        return true;
    // expat's own buffer is read into: the bytes are not copied again.
    void* buffer = XML_GetBuffer(m_parser, ReadBlock);
    if (!buffer) {
        m_error = m_partName + ": out of memory";
        return false;
    }
    const std::ptrdiff_t got = stream.read(static_cast<char*>(buffer), ReadBlock);
    if (got < 0) {
        m_error = stream.error();
        return false;
    }
    // A read of 0 bytes is the end of the part. expat still has to be told, as only then does it
    // report an element left open.
    m_finished = got == 0;
    return step(XML_ParseBuffer(m_parser, static_cast<int>(got), m_finished));
}

bool XmlPart::parseAll(EntryStream& stream)
{
    while (parseBlock(stream))
        if (finished())
            return true;
    return false;
}

} // namespace instrumentindex
