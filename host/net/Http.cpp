/*
 * Downloads over https with libcurl, either in the background or blocking the caller. Both ways
 * prepare a handle with makeEasy, which applies the address policy, then pass each result through
 * followRedirect and at last finish, which settles status, error and body. Background transfers
 * share one multi handle and a list of active requests; a hook on the current world polls them,
 * and dropping that hook aborts them. Blocking fetches stay out of both the multi handle and the
 * list. Curl's functions may be used only after makeEasy has loaded the library.
 */
#include "host/net/Http.h"

#include <algorithm>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/net/CurlLibrary.h"
#include "host/net/Uri.h"

namespace host {

namespace {

const char* reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 206:
            return "Partial Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 408:
            return "Request Timeout";
        case 410:
            return "Gone";
        case 413:
            return "Payload Too Large";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return status >= 500 ? "Server Error" : status >= 400 ? "Client Error" : "";
    }
}

// Host and port both: another port on an allowed host is another server.
bool hostAllowed(const HttpSettings& s, const Uri& u) {
    // An empty list allows every host; otherwise an entry is parsed like an address, so
    // "example.com:8443" matches that port alone.
    if (s.allowedHosts.empty()) return true;
    for (const std::string& entry : s.allowedHosts) {
        Uri a = Uri::parse("https://" + entry + "/");
        if (a.isAbsolute() && a.host() == u.host() && a.port() == u.port()) return true;
    }
    return false;
}

// Gives an empty text when the address may be fetched. It judges the first address and every
// redirect target alike, so a redirect cannot lead to a place a direct request could not reach.
std::string refusalOf(const HttpSettings& s, std::string_view url) {
    Uri u = Uri::parse(url);
    if (!u.isAbsolute() || u.scheme() != "https") return "Not an https address: " + std::string(url);
    if (!hostAllowed(s, u)) return "Host not allowed: " + u.host() + ":" + std::to_string(u.port());
    return "";
}

bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

// The process-wide transfer list; polled from a hook on the current world.
struct HttpClient {
    CURLM* multi = nullptr;  // made with the first transfer: curl is loaded then
    HttpSettings settings;
    std::vector<std::shared_ptr<HttpRequest>> active;
    World* hooked = nullptr;  // cleared when that world drops its hooks

    static HttpClient& instance() {
        static HttpClient* c = new HttpClient;  // leaked: outlives every world and static
        return *c;
    }

    // Drops the world's transfers with it: their owners are gone.
    struct HookGuard {
        ~HookGuard() {
            HttpClient& c = instance();
            c.hooked = nullptr;
            // Iterates over a copy because abort() erases the request from the active list, which
            // would invalidate the loop; the copy also keeps the requests alive meanwhile.
            auto reqs = c.active;
            for (auto& r : reqs) r->abort();
        }
    };

    void ensureHooked() {
        World* w = World::current();
        if (!w || w == hooked) return;
        // The hook's lambda holds the last reference to the guard once this function returns, so
        // the guard's destructor runs when the world destroys the hook.
        auto guard = std::make_shared<HookGuard>();
        w->addHook(Phase::NetPoll, [guard] { Http::poll(); });
        hooked = w;
    }

    static size_t onWrite(char* data, size_t size, size_t count, void* user) {
        auto* r = static_cast<HttpRequest*>(user);
        size_t n = size * count;
        // Tested before appending, so the buffer never grows past the cap: with a cap of 1000 and
        // 900 bytes held, a block of 200 is rejected whole. The flag lets finish() tell this stop
        // from other write errors.
        if (r->m_bytes.size() + n > r->m_maxBytes) {
            r->m_overCap = true;
            return 0;  // curl stops with a write error
        }
        r->m_bytes.insert(r->m_bytes.end(), reinterpret_cast<uint8_t*>(data),
                          reinterpret_cast<uint8_t*>(data) + n);
        return n;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        auto* r = static_cast<HttpRequest*>(user);
        size_t n = size * count;
        // Curl's header data is not null-terminated, so the length must come from the view.
        std::string_view line(data, n);
        if (line.substr(0, 5) == "HTTP/") {  // a new response (redirects give several)
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
            r->m_statusLine = std::string(line);
        }
        return n;
    }

    // Refuses what the policy forbids; else a configured easy handle.
    static CURL* makeEasy(HttpRequest& r, const HttpSettings& s) {
        r.m_finalUrl = r.m_url;
        r.m_error = refusalOf(s, r.m_url);
        if (!r.m_error.empty()) {
            r.m_refused = true;
            return nullptr;
        }
        std::string whyNot;
        if (!loadCurl(whyNot)) {  // fails as a network error would
            r.m_error = whyNot;
            return nullptr;
        }
        const CurlApi& api = curl();
        CURL* e = api.curl_easy_init();
        if (!e) {
            r.m_error = "Could not start a transfer";
            return nullptr;
        }
        api.curl_easy_setopt(e, CURLOPT_URL, r.m_url.c_str());
        api.curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
        api.curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);  // followed by hand, each target checked first
        api.curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        api.curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!s.caFile.empty()) api.curl_easy_setopt(e, CURLOPT_CAINFO, s.caFile.c_str());
        api.curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, s.connectTimeoutSeconds);
        api.curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, s.lowSpeedBytesPerSecond);
        api.curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, s.lowSpeedSeconds);
        // Stops a response whose declared length is over the cap before its body arrives; onWrite
        // does the counting when no length is declared.
        api.curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.m_maxBytes));
        // Keeps curl from using signals for its timeouts, which would be unsafe in a program with
        // several threads.
        api.curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        api.curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpClient::onWrite);
        // Curl keeps this bare pointer, so the request must outlive the handle: the active list
        // holds a reference for background transfers, the local shared pointer for blocking ones.
        api.curl_easy_setopt(e, CURLOPT_WRITEDATA, &r);
        api.curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpClient::onHeader);
        api.curl_easy_setopt(e, CURLOPT_HEADERDATA, &r);
        api.curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r.m_curlError);
        api.curl_easy_setopt(e, CURLOPT_PRIVATE, &r);
        return e;
    }

    // After a response that redirects: true when `e` is set up for the next hop, else the
    // request fails with the refusal. False for any other response.
    static bool followRedirect(HttpRequest& r, CURL* e, CURLcode code, const HttpSettings& s) {
        long status = 0;
        char* target = nullptr;
        if (code != CURLE_OK || curl().curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK ||
            !isRedirect(status) || curl().curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &target) != CURLE_OK || !target)
            return false;
        // Copied at once, since the target's memory belongs to the handle, which is given a new
        // address below.
        std::string next = target;
        // Counted before the comparison: with a maximum of 5 the fifth redirect is still followed
        // and the sixth is refused.
        std::string why = ++r.m_redirects > s.maxRedirects
                              ? "more than " + std::to_string(s.maxRedirects) + " redirects"
                              : refusalOf(s, next);
        r.m_bytes.clear();  // the redirect's own body
        r.m_overCap = false;
        if (!why.empty()) {
            r.m_error = "Redirect from " + r.m_finalUrl + " to " + next + " refused: " + why;
            // Makes finish() keep this message instead of replacing it with one built from the
            // redirect's status.
            r.m_refused = true;
            return false;
        }
        r.m_finalUrl = next;
        // Cleared so that a next hop that fails without a response does not show the redirect's
        // status line.
        r.m_statusLine.clear();
        curl().curl_easy_setopt(e, CURLOPT_URL, r.m_finalUrl.c_str());
        return true;
    }

    static void finish(HttpRequest& r, CURL* e, CURLcode code) {
        if (r.m_refused) {  // a redirect was refused
            r.m_bytes.clear();
            r.m_done = true;
            return;
        }
        // Stays 0 when no response came, for example when the connection failed; then no status
        // line is made up.
        long status = 0;
        curl().curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
        r.m_status = static_cast<int>(status);
        if (!r.m_statusLine.empty() && r.m_status > 0) {
            // HTTP/2 has no reason phrase: "HTTP/2 404" becomes "HTTP/2 404 Not Found".
            size_t sp1 = r.m_statusLine.find(' ');
            // "HTTP/1.1 404 Not Found" has a second space and is left as it came; a status without
            // a known phrase also stays bare.
            size_t sp2 = sp1 == std::string::npos ? std::string::npos : r.m_statusLine.find(' ', sp1 + 1);
            if (sp2 == std::string::npos && *reasonPhrase(r.m_status))
                r.m_statusLine += std::string(" ") + reasonPhrase(r.m_status);
        } else if (r.m_status > 0) {
            r.m_statusLine = "HTTP/1.1 " + std::to_string(r.m_status) + " " + reasonPhrase(r.m_status);
        }
        if (code != CURLE_OK) {
            // The cap can end a transfer in two ways: onWrite returning 0, or curl itself seeing a
            // declared length that is too large. Both give the same message and count as a
            // refusal.
            if (r.m_overCap || code == CURLE_FILESIZE_EXCEEDED) {
                r.m_error = "Response larger than " + std::to_string(r.m_maxBytes) + " bytes";
                r.m_refused = true;
            } else {
                r.m_error = curl().curl_easy_strerror(code);
                if (r.m_curlError[0]) r.m_error += std::string(": ") + r.m_curlError;
            }
        } else if (r.m_status >= 400 || isRedirect(r.m_status)) {
            r.m_error = r.m_statusLine;  // a redirect without a target
        }
        // A 204 or 304 has no error text and so ends as a success, with whatever body came,
        // possibly none.
        if (r.m_error.empty())
            r.m_progress = 1.0f;
        else
            r.m_bytes.clear();  // an error page is never content
        r.m_done = true;
    }

    void remove(HttpRequest& r) {
        if (r.m_easy) {
            // Libcurl requires a handle to leave its multi handle before it is cleaned up.
            curl().curl_multi_remove_handle(multi, static_cast<CURL*>(r.m_easy));
            curl().curl_easy_cleanup(static_cast<CURL*>(r.m_easy));
            r.m_easy = nullptr;
        }
        // May drop the last reference to the request, so a caller that still needs it must hold
        // its own.
        active.erase(std::remove_if(active.begin(), active.end(), [&](auto& p) { return p.get() == &r; }),
                     active.end());
    }
};

std::string HttpRequest::text() const {
    return std::string(m_bytes.begin(), m_bytes.end());
}

void HttpRequest::abort() {
    // A finished request keeps its result, and a second abort does nothing.
    if (m_done) return;
    m_error = "Aborted";
    m_bytes.clear();
    // Set before the removal, which comes last because it may release the list's reference to this
    // request.
    m_done = true;
    HttpClient::instance().remove(*this);
}

// Never returns null: a refusal or a failed start gives a request that is already done and carries
// its error. A started one moves on only when poll() runs.
std::shared_ptr<HttpRequest> Http::get(std::string_view url, size_t maxBytes) {
    HttpClient& c = HttpClient::instance();
    auto r = std::make_shared<HttpRequest>();
    r->m_url = std::string(url);
    r->m_maxBytes = maxBytes ? maxBytes : c.settings.defaultMaxBytes;
    CURL* e = HttpClient::makeEasy(*r, c.settings);
    if (!e) {
        r->m_done = true;
        return r;
    }
    if (!c.multi) c.multi = curl().curl_multi_init();
    if (!c.multi) {
        curl().curl_easy_cleanup(e);
        r->m_error = "Could not start a transfer";
        r->m_done = true;
        return r;
    }
    r->m_easy = e;
    curl().curl_multi_add_handle(c.multi, e);
    c.active.push_back(r);
    c.ensureHooked();
    return r;
}

void Http::setSettings(HttpSettings settings) {
    // Lowered here because hostAllowed compares hosts exactly. The unsigned char matters: tolower
    // is undefined for negative values, which a plain char may hold.
    for (auto& h : settings.allowedHosts)
        std::transform(h.begin(), h.end(), h.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    // A transfer under way keeps the timeouts and certificate file it was set up with, but its
    // later redirects are judged by the new hosts and redirect limit.
    HttpClient::instance().settings = std::move(settings);
}

const HttpSettings& Http::settings() {
    return HttpClient::instance().settings;
}


size_t Http::activeCount() {
    return HttpClient::instance().active.size();
}

void Http::poll() {
    HttpClient& c = HttpClient::instance();
    // Beyond this point curl is loaded and the multi handle exists, since get() lists a request
    // only after both.
    if (c.active.empty()) return;
    int running = 0;
    // Does what can be done without waiting, for all transfers at once; the finished ones are then
    // read as messages.
    curl().curl_multi_perform(c.multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl().curl_multi_info_read(c.multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        HttpRequest* r = nullptr;
        curl().curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
        if (!r) continue;
        // Copied out because removing the handle from the multi handle invalidates the message.
        CURL* e = msg->easy_handle;
        if (HttpClient::followRedirect(*r, e, msg->data.result, c.settings)) {
            curl().curl_multi_remove_handle(c.multi, e);  // re-added: the next hop starts afresh
            curl().curl_multi_add_handle(c.multi, e);
            continue;
        }
        HttpClient::finish(*r, e, msg->data.result);
        // The active list may hold the last reference, so this one keeps the request alive until
        // remove() has finished with it.
        std::shared_ptr<HttpRequest> keep;
        for (auto& p : c.active)
            if (p.get() == r) keep = p;
        c.remove(*r);
    }
    for (auto& r : c.active) {
        // Curl reports -1 while the length is unknown, which shows as progress 0; 250 bytes of a
        // declared 1000 give 0.25.
        curl_off_t length = -1;
        curl().curl_easy_getinfo(static_cast<CURL*>(r->m_easy), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        r->m_progress =
            length > 0 ? std::min(1.0f, static_cast<float>(r->m_bytes.size()) / static_cast<float>(length))
                       : 0.0f;
    }
}

void Http::waitForActivity(int timeoutMs) {
    HttpClient& c = HttpClient::instance();
    if (c.active.empty()) return;
    // Waits for socket activity or the timeout but does not process transfers itself; a poll()
    // must follow to take in what arrived.
    curl().curl_multi_poll(c.multi, nullptr, 0, timeoutMs, nullptr);
}

std::shared_ptr<HttpRequest> Http::fetchBlocking(std::string_view url, size_t maxBytes, long timeoutSeconds) {
    HttpClient& c = HttpClient::instance();
    auto r = std::make_shared<HttpRequest>();
    r->m_url = std::string(url);
    r->m_maxBytes = maxBytes ? maxBytes : c.settings.defaultMaxBytes;
    CURL* e = HttpClient::makeEasy(*r, c.settings);
    if (e) {
        // The limit applies to each perform call, so it starts again at every redirect: with 10
        // seconds and two redirects the fetch may take up to about 30.
        curl().curl_easy_setopt(e, CURLOPT_TIMEOUT, timeoutSeconds);
        CURLcode code = curl().curl_easy_perform(e);
        while (HttpClient::followRedirect(*r, e, code, c.settings)) code = curl().curl_easy_perform(e);
        // Reached once followRedirect declines, be it for a final response, a failed transfer or a
        // refused redirect.
        HttpClient::finish(*r, e, code);
        curl().curl_easy_cleanup(e);
    }
    // Also covers the case where makeEasy gave no handle and finish() never ran.
    r->m_done = true;
    return r;
}

}  // namespace host
