// A small HTTPS server that serves one folder on 127.0.0.1, with a certificate made for the run.
// The developer content host and the end-to-end tests run it; it never listens off loopback.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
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
    bool isRunning() const { return m_running; }
    int port() const { return m_port; }
    std::string hostName() const;                           // "127.0.0.1:<port>"
    std::string baseUrl() const;                            // "https://127.0.0.1:<port>"
    const std::string& caFile() const { return m_caFile; }  // PEM to trust for this run
    HttpSettings clientSettings() const;                    // trusts this host only, with short timeouts

    void setFault(const std::string& path, Fault fault);  // path as requested, e.g. "/ashgrove.xml"
    void clearFaults();
    int requestCount(const std::string& path) const;
    std::vector<std::string> requestLog() const;  // every requested path, in order

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    int m_port = 0;
    std::string m_caFile;
};

}  // namespace host
