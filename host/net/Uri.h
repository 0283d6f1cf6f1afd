// An address split into its parts: scheme, host, port, path (still percent-encoded) and query.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

class Uri {
public:
    static Uri parse(std::string_view text);  // never fails; check isAbsolute()

    bool isAbsolute() const { return m_absolute; }  // "scheme://host..." with a non-empty host
    const std::string& original() const { return m_original; }
    const std::string& scheme() const { return m_scheme; }  // lower case, "" when not absolute
    const std::string& host() const { return m_host; }      // lower case
    int port() const;                                       // explicit port, else 443/80 by scheme, else -1
    const std::string& absolutePath() const { return m_path; }  // "/a/b.zip", percent-encoded
    const std::string& query() const { return m_query; }        // with its leading '?', or ""
    std::string lastComponent() const;                          // text after the path's last '/'

private:
    std::string m_original;
    std::string m_scheme, m_host, m_path, m_query;
    int m_port = -1;
    bool m_absolute = false;
};

// Decodes %XX escapes; none when an escape is broken or decodes to NUL.
std::optional<std::string> percentDecode(std::string_view text);

}  // namespace host
