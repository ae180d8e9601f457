#pragma once

#include "JsonText.h"

#include <string>
#include <string_view>

// Just enough JSON for the page's answers: strings escaped as the command line escapes them
// (selection::AppendJsonString), the rest written as it goes.
namespace web {

// {"key": value, ...} built one member at a time.
class JsonObject {
public:
    JsonObject& string(std::string_view key, std::string_view value)
    {
        this->key(key);
        selection::AppendJsonString(m_text, value);
        return *this;
    }
    JsonObject& raw(std::string_view key, std::string_view json)
    {
        this->key(key);
        m_text += json;
        return *this;
    }
    JsonObject& boolean(std::string_view key, bool value)
    {
        return raw(key, value ? "true" : "false");
    }
    [[nodiscard]] std::string text() const { return m_text + '}'; }

private:
    void key(std::string_view key)
    {
        m_text += m_text.size() > 1 ? "," : "";
        selection::AppendJsonString(m_text, key);
        m_text += ':';
    }
    std::string m_text = "{";
};

// [a, b, ...] of JSON texts.
template <typename Range, typename Write> std::string jsonArray(const Range& items, Write write)
{
    std::string text = "[";
    for (const auto& item : items) {
        if (text.size() > 1)
            text += ',';
        text += write(item);
    }
    return text + ']';
}

inline std::string jsonString(std::string_view text)
{
    std::string out;
    selection::AppendJsonString(out, text);
    return out;
}

} // namespace web
