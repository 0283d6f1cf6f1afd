// A forward-only XML token stream over pugixml, in document order: element starts (with an
// "empty" flag), text that is not all white space, and element ends; attributes, comments,
// declarations and DOCTYPEs are skipped and never processed. An element with no content
// (<x/> or <x></x>) gives a start marked empty and no end, as pull readers do.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class XmlNodeType { None, Element, Text, EndElement };

class XmlReader {
public:
    static constexpr size_t kDefaultMaxBytes = size_t(4) << 20;
    static constexpr size_t kMaxDepth = 256;  // deeper documents open with an error

    // None when the text is larger than `maxBytes`. A malformed document, or one nested deeper
    // than kMaxDepth, opens, and its first `read` answers false with `hasError` set.
    static std::optional<XmlReader> create(std::string_view text, size_t maxBytes = kDefaultMaxBytes);

    bool read();  // the next token; false at the end or on error
    bool hasError() const { return !m_error.empty(); }
    const std::string& errorText() const { return m_error; }
    XmlNodeType nodeType() const;
    const std::string& name() const;   // element name; "" for text
    const std::string& value() const;  // text; "" for elements
    bool isEmptyElement() const;
    XmlNodeType peekNodeType() const;  // the token `read` would give next; None at the end

private:
    struct Token {
        XmlNodeType type;
        std::string text;  // name or value
        bool empty = false;
    };
    std::vector<Token> m_tokens;
    size_t m_next = 0;  // index of the token after the current one
    std::string m_error;
};

}  // namespace host
