#pragma once

#include "DateFormats.h"
#include "MessageText.h"
#include "StringText.h"
#include "WorkbookReader.h"
#include "XmlPart.h"

#include <charconv>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The handlers of a workbook's small parts, each parsed whole before its sheet is read: the
// workbook's sheets, a part's relationships, the styles (which cells are dates) and the
// shared strings. The sheet's own handler is WorkbookReader::SheetParser (SheetParser.cpp).
namespace instrumentindex {

// An unsigned attribute value ("12"); nothing for another text or none.
inline std::optional<unsigned> unsignedNumber(const char* text)
{
    if (!text)
        return std::nullopt;
    unsigned value = 0;
    const std::string_view view(text);
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (error != std::errc() || end != view.data() + view.size())
        return std::nullopt;
    return value;
}

// "a string of more than 131068 bytes"
[[nodiscard]] std::string overLimit(std::size_t limit);

// Parses a whole part, if the workbook has it; false with `error` on a failure.
bool parseOptional(Container& container, XmlPart& part, std::string_view name, std::string& error);

// The workbook's sheets in their order: name and relationship id.
class SheetList final : public XmlPart {
public:
    explicit SheetList(std::string partName)
        : XmlPart(std::move(partName))
    {
    }
    std::vector<std::pair<std::string, std::string>> sheets;
    bool isWorkbook = false; // its root element is a workbook

protected:
    void start(std::string_view element, const char** attributes) override
    {
        if (m_depth++ == 0)
            isWorkbook = element == "workbook";
        if (element != "sheet")
            return;
        const char* name = attribute(attributes, "name");
        const char* id = attribute(attributes, "id");
        if (!name || !id)
            return fail("a sheet without a name or relationship");
        sheets.emplace_back(name, id);
    }
    void end(std::string_view) override { --m_depth; }

private:
    std::size_t m_depth = 0;
};

// A part's relationships to parts within the package: id to target, and type to target.
class Relationships final : public XmlPart {
public:
    explicit Relationships(std::string partName)
        : XmlPart(std::move(partName))
    {
    }
    std::map<std::string, std::string, std::less<>> targets;
    std::vector<std::pair<std::string, std::string>> typed; // type, target

protected:
    void start(std::string_view element, const char** attributes) override
    {
        if (element != "Relationship")
            return;
        const char* mode = attribute(attributes, "TargetMode");
        if (mode && std::string_view(mode) == "External")
            return; // a file or address outside the workbook
        const char* id = attribute(attributes, "Id");
        const char* target = attribute(attributes, "Target");
        const char* type = attribute(attributes, "Type");
        if (id && target)
            targets.emplace(id, target);
        if (type && target)
            typed.emplace_back(type, target);
    }
    void end(std::string_view) override {}
};

// Which cell styles are dates.
class Styles final : public XmlPart {
public:
    explicit Styles(std::string partName)
        : XmlPart(std::move(partName))
    {
    }
    std::vector<bool> dateStyles;

protected:
    void start(std::string_view element, const char** attributes) override
    {
        if (element == "numFmt") {
            const std::optional<unsigned> id = unsignedNumber(attribute(attributes, "numFmtId"));
            const char* code = attribute(attributes, "formatCode");
            if (id && code)
                m_dateFormats[*id] = isDateCode(code);
        } else if (element == "cellXfs") {
            m_inCellFormats = true;
        } else if (element == "xf" && m_inCellFormats) {
            const unsigned id = unsignedNumber(attribute(attributes, "numFmtId")).value_or(0);
            const auto custom = m_dateFormats.find(id);
            dateStyles.push_back(custom != m_dateFormats.end() ? custom->second
                                                               : isBuiltInDate(id));
        }
    }
    void end(std::string_view element) override
    {
        if (element == "cellXfs")
            m_inCellFormats = false;
    }

private:
    std::map<unsigned, bool> m_dateFormats;
    bool m_inCellFormats = false;
};

class SharedStrings final : public XmlPart {
public:
    SharedStrings(std::string partName, StringTable& strings, const WorkbookLimits& limits)
        : XmlPart(std::move(partName))
        , m_strings(strings)
        , m_limits(limits)
    {
    }

protected:
    void start(std::string_view element, const char**) override
    {
        if (element == "si") {
            m_inItem = true;
            m_current.clear();
            m_text.reset();
        } else if (m_inItem) {
            m_text.start(element, m_current);
        }
    }
    void end(std::string_view element) override
    {
        if (element == "si") {
            m_inItem = false;
            m_total += m_current.size();
            if (m_total > m_limits.maxSharedStringBytes)
                return fail("its strings exceed " + sizeText(m_limits.maxSharedStringBytes) +
                            " in all");
            m_strings.add(m_current);
        } else if (m_inItem) {
            m_text.end(element, m_current);
        }
    }
    void text(std::string_view data) override
    {
        if (m_inItem && !m_text.add(data, m_current, m_limits.maxStringBytes))
            fail("string " + std::to_string(m_strings.size()) + " is " +
                 overLimit(m_limits.maxStringBytes));
    }

private:
    StringTable& m_strings;
    const WorkbookLimits& m_limits;
    StringText m_text;
    bool m_inItem = false;
    std::string m_current;
    std::size_t m_total = 0;
};

} // namespace instrumentindex
