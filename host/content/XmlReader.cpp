/*
 * Parses the whole document up front into a flat token list, then steps a cursor over it. create
 * builds a pugixml tree, walks it with its own stack and copies names and text into tokens, so the
 * tree can go when it returns. m_next runs one ahead of the current token: 0 is before the first
 * read, and size + 1 is past the end. In both places the accessors give None or empty text.
 */
#include "host/content/XmlReader.h"

#include <pugixml.hpp>

namespace host {

namespace {

// The accessors return references, so their empty answer needs an object that outlives the call.
const std::string kEmpty;

bool allWhite(const char* s) {
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') return false;
    return true;
}

}  // namespace

// An element a holding an empty b and the text hi becomes four tokens: Element a, Element b marked
// empty, Text hi, EndElement a.
std::optional<XmlReader> XmlReader::create(std::string_view text, size_t maxBytes) {
    if (text.size() > maxBytes) return std::nullopt;
    XmlReader r;
    pugi::xml_document doc;
    pugi::xml_parse_result res =
        doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!res) {
        r.m_error = std::string(res.description()) + " at offset " + std::to_string(res.offset);
        return r;
    }
    // Iterative, in document order, so a deep document costs no stack.
    struct Open {
        pugi::xml_node node;
        pugi::xml_node next;  // the child to visit next
    };
    std::vector<Open> open;
    bool tooDeep = false;
    auto visit = [&](const pugi::xml_node& n) {
        switch (n.type()) {
            case pugi::node_element: {
                // With 256 elements open the next one is refused, even if it is empty.
                if (open.size() >= kMaxDepth) {  // this element would be one level too deep
                    tooDeep = true;
                    return;
                }
                bool empty = !n.first_child();
                r.m_tokens.push_back({XmlNodeType::Element, n.name(), empty});
                if (!empty) open.push_back({n, n.first_child()});
                return;
            }
            case pugi::node_pcdata:
            case pugi::node_cdata:
                // A CDATA section of only white space gives no token, yet its element still counts
                // as non-empty and gets its EndElement.
                if (!allWhite(n.value())) r.m_tokens.push_back({XmlNodeType::Text, n.value(), false});
                return;
            default:
                return;
        }
    };
    for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling()) {
        visit(c);
        while (!open.empty() && !tooDeep) {
            Open& top = open.back();
            if (!top.next) {
                r.m_tokens.push_back({XmlNodeType::EndElement, top.node.name(), false});
                open.pop_back();
                continue;
            }
            pugi::xml_node child = top.next;
            // Advanced before the visit, since top may dangle afterwards; without this step the
            // same child would be visited again.
            top.next = child.next_sibling();
            visit(child);  // may push, which invalidates `top`
        }
        if (tooDeep) {
            r.m_tokens.clear();
            r.m_error = "elements nested deeper than " + std::to_string(kMaxDepth);
            return r;
        }
    }
    return r;
}

bool XmlReader::read() {
    if (hasError() || m_next >= m_tokens.size()) {
        // Parks the cursor past the end, so the last token is no longer current: with 4 tokens
        // m_next goes from 4 to 5 and stays there.
        m_next = m_tokens.size() + 1;
        return false;
    }
    ++m_next;
    return true;
}

XmlNodeType XmlReader::nodeType() const {
    return m_next == 0 || m_next > m_tokens.size() ? XmlNodeType::None : m_tokens[m_next - 1].type;
}

const std::string& XmlReader::name() const {
    if (m_next == 0 || m_next > m_tokens.size()) return kEmpty;
    const Token& t = m_tokens[m_next - 1];
    return t.type == XmlNodeType::Text ? kEmpty : t.text;
}

const std::string& XmlReader::value() const {
    if (m_next == 0 || m_next > m_tokens.size()) return kEmpty;
    const Token& t = m_tokens[m_next - 1];
    return t.type == XmlNodeType::Text ? t.text : kEmpty;
}

XmlNodeType XmlReader::peekNodeType() const {
    return hasError() || m_next >= m_tokens.size() ? XmlNodeType::None : m_tokens[m_next].type;
}

bool XmlReader::isEmptyElement() const {
    return m_next > 0 && m_next <= m_tokens.size() && m_tokens[m_next - 1].empty;
}

}  // namespace host
