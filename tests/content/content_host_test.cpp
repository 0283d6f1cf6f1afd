// The local content host: its port is its own, its certificate is never served, it logs each
// request at debug level, streams files in bounded memory and is not held by slow clients.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "ContentTestSupport.h"
#include "host/core/Log.h"

using namespace host;
using contenttest::ScratchDir;
using contenttest::ServedFolder;

TEST(LocalContentHost, ASecondHostOnABusyPortFailsAndWritesNoCertificate) {
    ServedFolder site;
    ScratchDir otherCerts;
    LocalContentHost second;
    LogCapture log;
    // The port is asked for by number while the first host holds it. A failed start must leave
    // nothing behind, which the absent certificate file shows.
    EXPECT_FALSE(second.start(site.served.path.string(), otherCerts.path.string(), site.server.port()));
    EXPECT_TRUE(log.contains(LogLevel::Error, "Content host: port " + std::to_string(site.server.port()) +
                                                  " on 127.0.0.1 is in use"));
    EXPECT_FALSE(second.isRunning());
    EXPECT_FALSE(Files::exists((otherCerts.path / "content-host-ca.pem").string()));
    // The first host still answers every request.
    site.served.write("a.txt", "a");
    // Four fetches, since two listeners sharing a port could each take some of the connections and
    // one lucky request would prove little.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Http::fetchBlocking(site.url("a.txt"))->text(), "a");
}

TEST(LocalContentHost, ACertificateFolderInsideTheServedFolderIsRefused) {
    ScratchDir served;
    // The test creates neither certs nor x, so the paths are judged without the folders being
    // there. The last one resolves to certs below the served folder.
    struct Case {
        const char* name;
        std::string certs;
    } cases[] = {{"the folder itself", served.path.string()},
                 {"a folder below", (served.path / "certs").string()},
                 {"a path that climbs back in", (served.path / "x/../certs").string()}};
    for (const Case& c : cases) {
        LocalContentHost server;
        LogCapture log;
        EXPECT_FALSE(server.start(served.path.string(), c.certs)) << c.name;
        EXPECT_TRUE(log.contains(LogLevel::Error, "Content host: the certificate folder " + c.certs +
                                                      " is inside the served folder"))
            << c.name;
        EXPECT_FALSE(Files::exists(c.certs + "/content-host-ca.pem")) << c.name;
    }
}

TEST(LocalContentHost, RequestsAreLoggedAtDebugLevel) {
    ServedFolder site;
    site.served.write("a.txt", "abc");
    LogCapture log;
    // Request lines are debug entries, so the level is lowered around the two fetches. It is a
    // static setting that would otherwise stay for later tests.
    Log::setLevel(LogLevel::Debug);
    Http::fetchBlocking(site.url("a.txt"));
    Http::fetchBlocking(site.url("none.txt"));
    Log::setLevel(LogLevel::Info);
    EXPECT_TRUE(log.contains(LogLevel::Debug, "Content host: GET /a.txt 200, 3 bytes"));
    EXPECT_TRUE(log.contains(LogLevel::Debug, "Content host: GET /none.txt 404, 0 bytes"));
}

namespace {

// A client that connects and then stalls at one stage of a request.
class SlowClient {
public:
    // The kinds run in order of how far a request gets. The constructor returns at the point where
    // its kind stalls and leaves the socket open.
    enum class Kind {
        SendsNothing,     // a TCP connection and not one byte
        HalfAHandshake,   // the first bytes of a TLS hello
        HalfARequest,     // TLS done, then part of the request line
        StopsReading,     // asks for a large file and reads none of it
    };
    SlowClient(int port, Kind kind) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int small = 16 << 10;  // a small window: the server soon has to wait for us
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
        if (kind == Kind::SendsNothing) return;
        // Four bytes are one short of a TLS record header, so the server cannot yet tell how long
        // the record is.
        if (kind == Kind::HalfAHandshake) {
            ::send(m_fd, "\x16\x03\x01\x02", 4, MSG_NOSIGNAL);
            return;
        }
        m_ctx = SSL_CTX_new(TLS_client_method());
        m_ssl = SSL_new(m_ctx);
        SSL_set_fd(m_ssl, m_fd);
        if (SSL_connect(m_ssl) != 1) return;
        // The first text stops inside the request line and never completes it. The second is a
        // whole request, but the client never calls SSL_read afterwards, so the reply piles up in
        // the socket buffers.
        std::string request = kind == Kind::HalfARequest ? "GET /a.txt HT" : "GET /big.bin HTTP/1.1\r\nHost: x\r\n\r\n";
        SSL_write(m_ssl, request.data(), static_cast<int>(request.size()));
    }
    // SSL_set_fd leaves the descriptor with the caller, so SSL_free does not close it and the
    // destructor must. Pointers the constructor did not reach are still null.
    ~SlowClient() {
        if (m_ssl) SSL_free(m_ssl);
        if (m_ctx) SSL_CTX_free(m_ctx);
        ::close(m_fd);
    }
    // A copy would free the session and close the socket twice. This also rules out moving, so the
    // tests hold clients by unique_ptr.
    SlowClient(const SlowClient&) = delete;

    // True when the server has closed (or reset) the connection; waits up to timeoutMs for it.
    bool closedByServer(int timeoutMs) const {
        // POLLRDHUP is reported even while unread bytes wait, as with the client that stops
        // reading, where a read would first return file data. POLLHUP and POLLERR come without
        // being asked for. A timeout gives false.
        pollfd p{m_fd, POLLRDHUP, 0};
        return ::poll(&p, 1, timeoutMs) == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
    }

private:
    int m_fd = -1;
    SSL_CTX* m_ctx = nullptr;
    SSL* m_ssl = nullptr;
};

struct SlowKind {
    const char* name;
    SlowClient::Kind kind;
};
const SlowKind kSlowKinds[] = {
    {"sends nothing", SlowClient::Kind::SendsNothing},
    {"sends half a TLS hello", SlowClient::Kind::HalfAHandshake},
    {"sends half a request", SlowClient::Kind::HalfARequest},
    {"stops reading a large file", SlowClient::Kind::StopsReading},
};

}  // namespace

TEST(LocalContentHost, ManyParallelDownloadsOfALargeFileHoldOnlyAChunkEach) {
    ServedFolder site;
    World world;
    std::string body(3 << 20, '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7919 >> 5);
    site.served.write("big.bin", body);
    std::vector<std::shared_ptr<HttpRequest>> downloads;
    // 24 copies of 3 MiB would take 72 MiB if each were held whole; the bound below allows one
    // chunk per download.
    for (int i = 0; i < 24; ++i) downloads.push_back(Http::get(site.url("big.bin")));
    ASSERT_TRUE(contenttest::stepUntil(world, [&] {
        return std::all_of(downloads.begin(), downloads.end(), [](auto& r) { return r->done(); });
    }));
    for (auto& r : downloads) {
        EXPECT_EQ(r->error(), "");
        EXPECT_TRUE(r->text() == body);
    }
    // Without this, a counter that never moved would pass the upper bound.
    EXPECT_GT(site.server.peakBufferedBytes(), 0u);
    EXPECT_LE(site.server.peakBufferedBytes(), 24 * LocalContentHost::kChunkBytes)
        << "each download holds one chunk of the file, never the whole file";
}

// However many clients stall, the others are served meanwhile, and the stalled ones are closed
// once their time is up.
TEST(LocalContentHost, SlowClientsHoldNothingAndAreClosedInTime) {
    for (const SlowKind& k : kSlowKinds) {
        SCOPED_TRACE(k.name);
        {
            ServedFolder site;  // the usual limits: nobody is closed during this part
            site.served.write("a.txt", "abc");
            // resize_file needs an existing file, so an empty one is written first. 64 MiB is far
            // more than the client's small receive buffer takes in.
            site.served.write("big.bin", "");
            std::filesystem::resize_file(site.served.path / "big.bin", 64 << 20);  // sparse: cheap
            std::vector<std::unique_ptr<SlowClient>> slow;
            for (int i = 0; i < 200; ++i) slow.push_back(std::make_unique<SlowClient>(site.server.port(), k.kind));
            auto r = Http::fetchBlocking(site.url("a.txt"));
            EXPECT_EQ(r->text(), "abc") << r->error();
            // At least 200 shows that no stalled client was dropped to make room for the fetch.
            EXPECT_GE(site.server.openConnections(), 200) << "served while all of them were still held";
        }
        {
            ScratchDir served, certs;
            ASSERT_TRUE(Files::writeText((served.path / "big.bin").string(), ""));
            std::filesystem::resize_file(served.path / "big.bin", 64 << 20);
            LocalContentHost server;
            LocalContentHost::Limits limits;
            // Both limits are shortened because the kinds stall at different stages, before the
            // request is complete or during the reply.
            limits.requestTime = limits.idleTime = std::chrono::milliseconds(200);
            server.setLimits(limits);
            ASSERT_TRUE(server.start(served.path.string(), certs.path.string()));
            std::vector<std::unique_ptr<SlowClient>> slow;
            for (int i = 0; i < 8; ++i) slow.push_back(std::make_unique<SlowClient>(server.port(), k.kind));
            EXPECT_TRUE(server.waitForConnectionsAtMost(0, std::chrono::seconds(20)));
            // The server's own count is not enough: the closing must also be visible on the
            // client's socket.
            for (auto& c : slow) EXPECT_TRUE(c->closedByServer(5000));
        }
    }
}

TEST(LocalContentHost, PastItsPlacesTheClientWaitingLongestForItsRequestGoes) {
    ScratchDir served, certs;
    ASSERT_TRUE(Files::writeText((served.path / "a.txt").string(), "abc"));
    LocalContentHost server;
    LocalContentHost::Limits limits;
    limits.maxConnections = 16;
    server.setLimits(limits);
    ASSERT_TRUE(server.start(served.path.string(), certs.path.string()));
    // There is no ServedFolder here, so the client settings are given by hand. They are shared,
    // and the last line of the test clears them.
    Http::setSettings(server.clientSettings());
    std::vector<std::unique_ptr<SlowClient>> slow;
    // 40 silent clients for 16 places push out the earlier ones, and the fetch after them still
    // needs a place.
    for (int i = 0; i < 40; ++i)
        slow.push_back(std::make_unique<SlowClient>(server.port(), SlowClient::Kind::SendsNothing));
    auto r = Http::fetchBlocking(server.baseUrl() + "/a.txt");
    EXPECT_EQ(r->text(), "abc") << r->error();
    EXPECT_LE(server.openConnections(), 16);
    EXPECT_TRUE(slow.front()->closedByServer(5000)) << "the oldest went first";
    Http::setSettings({});
}
