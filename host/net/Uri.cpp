/*
 * Splits an address into its parts without decoding them. Text that fails a check is kept whole as
 * the path with the absolute flag left false, so callers test that flag. percentDecode is a
 * separate step that parse never calls: decoding first would let an escaped slash or question mark
 * move the splits.
 */
#include "host/net/Uri.h"

#include <cctype>

#include "host/core/Text.h"

namespace host {

Uri Uri::parse(std::string_view text) {
    Uri u;
    u.m_original = std::string(text);
    size_t colon = text.find("://");
    if (colon == std::string_view::npos || colon == 0) {
        u.m_path = std::string(text);
        return u;
    }
    std::string_view scheme = text.substr(0, colon);
    for (char c : scheme)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
            u.m_path = std::string(text);
            return u;
        }
    std::string_view rest = text.substr(colon + 3);
    size_t authorityEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view tail =
        authorityEnd == std::string_view::npos ? std::string_view{} : rest.substr(authorityEnd);
    // User info is dropped. The last '@' counts, so a@b@host gives host.
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    std::string_view hostPart = authority;
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            u.m_path = std::string(text);
            return u;
        }
        // The brackets stay in the host, and cutting here keeps the colons inside an IPv6 address
        // from being read as a port: [::1]:8443 gives host [::1] and port 8443.
        hostPart = authority.substr(0, close + 1);
        authority = authority.substr(close + 1);
        if (!authority.empty() && authority[0] == ':') {
            auto p = text::parseInt(authority.substr(1));
            if (!p || *p < 0 || *p > 65535) {
                u.m_path = std::string(text);
                return u;
            }
            u.m_port = *p;
        }
    } else if (size_t pc = authority.rfind(':'); pc != std::string_view::npos) {
        hostPart = authority.substr(0, pc);
        // A colon with nothing after it is accepted and leaves m_port at -1, so port() falls back
        // to the scheme.
        if (pc + 1 < authority.size()) {
            auto p = text::parseInt(authority.substr(pc + 1));
            if (!p || *p < 0 || *p > 65535) {
                u.m_path = std::string(text);
                return u;
            }
            u.m_port = *p;
        }
    }
    if (hostPart.empty()) {
        u.m_path = std::string(text);
        return u;
    }
    u.m_absolute = true;
    u.m_scheme = text::toLower(scheme);
    u.m_host = text::toLower(hostPart);
    // The fragment goes first, so a '?' behind it starts no query: /a?x=1#b?c gives path /a and
    // query ?x=1.
    if (size_t hash = tail.find('#'); hash != std::string_view::npos) tail = tail.substr(0, hash);
    size_t q = tail.find('?');
    u.m_path = std::string(tail.substr(0, q));
    if (q != std::string_view::npos) u.m_query = std::string(tail.substr(q));
    if (u.m_path.empty()) u.m_path = "/";
    return u;
}

int Uri::port() const {
    if (m_port >= 0) return m_port;
    if (m_scheme == "https") return 443;
    if (m_scheme == "http") return 80;
    return -1;
}

std::string Uri::lastComponent() const {
    size_t slash = m_path.rfind('/');
    return slash == std::string::npos ? m_path : m_path.substr(slash + 1);
}

static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Both digits must be there: %4 at the end fails, while %41 gives 4 * 16 + 1 = 65, an
            // 'A'.
            if (i + 2 >= text.size()) return std::nullopt;
            int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            c = static_cast<char>(hi * 16 + lo);
            i += 2;
        }
        // Tested after decoding, so a raw NUL and %00 are both refused.
        if (c == '\0') return std::nullopt;
        out.push_back(c);
    }
    return out;
}

}  // namespace host
