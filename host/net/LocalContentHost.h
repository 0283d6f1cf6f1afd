// A small HTTPS server that serves one folder on 127.0.0.1, with a certificate made for the run.
// The developer content host and the end-to-end tests run it; it never listens off loopback.
// One thread waits on every connection at once, so a client that is slow or sends nothing
// holds no worker; files are streamed from disk a chunk at a time, so memory stays bounded
// however many download at once.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/net/Http.h"

namespace host {

class LocalContentHost {
public:
    // What a path answers instead of its file (test hooks).
    enum class Fault {
        None,
        NotFound,     // 404 even when the file exists
        ServerError,  // 500
        Drop,         // announces the whole file, sends half, hangs up
        Empty,        // 200 with no bytes
        Trickle,      // announces the whole file and sends it at 20 bytes a second
    };

    struct Limits {
        // The TLS handshake and the whole request must arrive within this.
        std::chrono::milliseconds requestTime{10000};
        // A connection on which nothing moves for this long (a client that stopped reading) is closed.
        std::chrono::milliseconds idleTime{15000};
        // [Limit: >= 1] Past it, the connection that has waited longest for its request is closed.
        int maxConnections = 256;
    };
    static constexpr size_t kChunkBytes = size_t(32) << 10;  // what one connection holds of a file
    static constexpr size_t kMaxRequestBytes = size_t(16) << 10;  // request line and headers

    LocalContentHost();
    ~LocalContentHost();  // stops the server
    LocalContentHost(const LocalContentHost&) = delete;
    LocalContentHost& operator=(const LocalContentHost&) = delete;

    // Serves `rootFolder` on 127.0.0.1:`port` (0 = a free port), which no other socket may share.
    // The run's certificate goes to `certFolder` as "content-host-ca.pem"; that folder must lie
    // outside `rootFolder`. False (logged) when the folder, the certificate or the port fails
    // (a busy port: "Content host: port <n> on 127.0.0.1 is in use"). Each request is logged
    // at debug level.
    bool start(const std::string& rootFolder, const std::string& certFolder, int port = 0);
    void stop();
    void setLimits(const Limits& limits);  // before start()
    bool isRunning() const { return m_running; }
    int port() const { return m_port; }
    std::string hostName() const;                           // "127.0.0.1:<port>"
    std::string baseUrl() const;                            // "https://127.0.0.1:<port>"
    const std::string& caFile() const { return m_caFile; }  // PEM to trust for this run
    HttpSettings clientSettings() const;                    // trusts this host only, with short timeouts

    void setFault(const std::string& path, Fault fault);  // path as requested, e.g. "/ashgrove.xml"
    void setRedirect(const std::string& path, const std::string& location);  // answers 302 to location
    void clearFaults();                                                      // redirects too
    int requestCount(const std::string& path) const;
    std::vector<std::string> requestLog() const;  // every requested path, in order
    size_t peakBufferedBytes() const;             // most bytes of files held at once, all connections
    int openConnections() const;
    // Waits until at most n connections are open; false when time ran out first (test hook).
    bool waitForConnectionsAtMost(int n, std::chrono::milliseconds timeout) const;

    // A key and a certificate for 127.0.0.1 and localhost that is its own authority, valid for a
    // day, as PEM text: for another server a test starts.
    static bool makeCertificate(std::string& outCertPem, std::string& outKeyPem);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    int m_port = 0;
    std::string m_caFile;
};

}  // namespace host
