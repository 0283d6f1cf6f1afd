// HTTPS GET requests on libcurl's multi interface, advanced once a frame (Phase::NetPoll) and never
// blocking. Only https, with certificate and host checks always on; a redirect is followed only
// after its target passed the same checks, so a refused host never sees a request. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct HttpSettings {
    std::string caFile;                     // trusted authorities (PEM); "" = the system store
    // "host" or "host:port", any case; a bare host is its port 443. Empty = any host and port.
    std::vector<std::string> allowedHosts;
    long connectTimeoutSeconds = 15;        // [Limit: > 0]
    long lowSpeedBytesPerSecond = 1024;     // a transfer slower than this for lowSpeedSeconds fails
    long lowSpeedSeconds = 15;              // [Limit: >= 1] so a trickle or a stall never holds a fetch
    int maxRedirects = 5;
    size_t defaultMaxBytes = size_t(512) << 20;  // cap when a request names none [Units: bytes]
};

// One transfer. Fields settle when `done()` turns true.
class HttpRequest {
public:
    const std::string& url() const { return m_url; }
    bool done() const { return m_done; }
    float progress() const { return m_progress; }                   // 0..1; 0 while the length is unknown
    int status() const { return m_status; }                         // 0 until a status line arrived
    const std::string& statusLine() const { return m_statusLine; }  // "HTTP/1.1 200 OK"
    // Non-empty for transport failures and for a status of 400 and up (the status line).
    const std::string& error() const { return m_error; }
    // The policy refused the address, a redirect or the size: asking again gives the same answer.
    bool refused() const { return m_refused; }
    const std::string& finalUrl() const { return m_finalUrl; }  // after redirects
    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    std::string text() const;  // the bytes as UTF-8 text
    size_t bytesReceived() const { return m_bytes.size(); }
    void abort();  // done at once with the error "Aborted"

private:
    friend class Http;
    friend struct HttpClient;
    std::string m_url;
    bool m_done = false;
    float m_progress = 0.0f;
    int m_status = 0;
    std::string m_statusLine;
    std::string m_error;
    bool m_refused = false;
    std::string m_finalUrl;
    int m_redirects = 0;
    std::vector<uint8_t> m_bytes;
    size_t m_maxBytes = 0;
    bool m_overCap = false;
    void* m_easy = nullptr;  // CURL*, owned while the transfer runs
    char m_curlError[256] = {};
};

class Http {
public:
    // Starts a GET. Refused addresses (not https, host and port not allowed) give a request that
    // is already done with an error. maxBytes 0 takes the settings' default.
    static std::shared_ptr<HttpRequest> get(std::string_view url, size_t maxBytes = 0);
    static void setSettings(HttpSettings settings);
    static const HttpSettings& settings();
    static void poll();  // advances every transfer; NetPoll calls it
    static size_t activeCount();
    // Blocks until some transfer has news or the time is up. For tools and tests only.
    static void waitForActivity(int timeoutMs);
    // The same policy in one blocking call, with a hard time limit. Not for frame callbacks.
    static std::shared_ptr<HttpRequest> fetchBlocking(std::string_view url, size_t maxBytes = 0,
                                                      long timeoutSeconds = 15);
};

}  // namespace host
