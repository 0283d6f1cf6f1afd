#include "host/net/LocalContentHost.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include "host/content/CryptoLibrary.h"
#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/net/SslLibrary.h"
#include "host/net/Uri.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kLoopback = "127.0.0.1";
constexpr auto kTrickleGap = std::chrono::milliseconds(50);  // one byte each: 20 bytes a second
constexpr int kListenBacklog = 128;
// What one connection may send before the others get their turn: a client that reads as fast
// as we write would otherwise have the whole file sent before anyone else is served.
constexpr size_t kBytesPerTurn = LocalContentHost::kChunkBytes * 4;

// Frees through the loaded library's function table. A unique_ptr skips its deleter when it holds
// null, so an owner that was never filled makes no library call, even when loading the library
// failed.
struct KeyFree {
    void operator()(EVP_PKEY* k) const { libcrypto().EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { libcrypto().X509_free(c); }
};
struct ContextFree {
    void operator()(SSL_CTX* c) const { libssl().SSL_CTX_free(c); }
};

// Names the certificate as both issuer and subject in the context, since it signs itself. The
// "hash" value is computed from the subject's public key, so the key must be set before this runs.
// X509_add_ext stores a copy, hence the free on success and failure alike.
bool addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    libcrypto().X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = libcrypto().X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    bool ok = libcrypto().X509_add_ext(cert, ext, -1) == 1;
    libcrypto().X509_EXTENSION_free(ext);
    return ok;
}

// A self-signed certificate for 127.0.0.1 that is its own authority, valid for a day.
bool makeKeyAndCertificate(std::unique_ptr<EVP_PKEY, KeyFree>& outKey, std::unique_ptr<X509, CertFree>& outCert) {
    std::string whyNot;
    if (!loadCrypto(whyNot)) {
        Log::error("Content host: " + whyNot);
        return false;
    }
    std::unique_ptr<EVP_PKEY, KeyFree> key(libcrypto().EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    std::unique_ptr<X509, CertFree> cert(libcrypto().X509_new());
    if (!key || !cert) return false;
    // The version field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    libcrypto().X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    libcrypto().RAND_bytes(serial, sizeof serial);
    // A set top bit would need a leading zero byte to keep the number positive; clearing it (0xff
    // becomes 0x7f) keeps the encoded serial within 16 bytes.
    serial[0] &= 0x7f;
    BIGNUM* bn = libcrypto().BN_bin2bn(serial, sizeof serial, nullptr);
    libcrypto().BN_to_ASN1_INTEGER(bn, libcrypto().X509_get_serialNumber(cert.get()));
    libcrypto().BN_free(bn);
    // Starting an hour in the past lets a client whose clock runs slightly behind accept the
    // certificate.
    libcrypto().X509_gmtime_adj(libcrypto().X509_getm_notBefore(cert.get()), -3600);
    libcrypto().X509_gmtime_adj(libcrypto().X509_getm_notAfter(cert.get()), 24 * 3600);
    libcrypto().X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = libcrypto().X509_get_subject_name(cert.get());
    libcrypto().X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Ashgrove test host"), -1, -1, 0);
    libcrypto().X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(kLoopback),
                               -1, -1, 0);
    // The issuer equals the subject, which makes the certificate its own authority. `name` points
    // into the certificate and is not freed here.
    libcrypto().X509_set_issuer_name(cert.get(), name);
    if (!addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") ||
        !addExtension(cert.get(), NID_subject_key_identifier, "hash") ||
        !addExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"))
        return false;
    // Signing comes last because the signature covers the names, dates, key and extensions set
    // above; a later change would invalidate it. The out parameters are touched only after it
    // succeeds.
    if (libcrypto().X509_sign(cert.get(), key.get(), libcrypto().EVP_sha256()) <= 0) return false;
    outKey = std::move(key);
    outCert = std::move(cert);
    return true;
}

// True when `path` is `folder` or lies below it; `folder` is canonical.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
    if (ec) return false;
    // Compares whole path components, not characters: with folder /srv/a, the path /srv/a/b
    // matches to the folder's end, while /srv/ab stops at "a" against "ab" and is outside.
    return std::mismatch(folder.begin(), folder.end(), p.begin(), p.end()).first == folder.end();
}

// Takes ownership of `bio`. The text is copied out first because `data` points into the BIO's own
// memory, which the free releases.
std::string bioText(BIO* bio) {
    char* data = nullptr;
    long n = libcrypto().BIO_ctrl(bio, BIO_CTRL_INFO, 0, &data);  // BIO_get_mem_data
    std::string text(data, static_cast<size_t>(n));
    libcrypto().BIO_free(bio);
    return text;
}

std::string certificatePem(X509* cert) {
    BIO* bio = libcrypto().BIO_new(libcrypto().BIO_s_mem());
    libcrypto().PEM_write_bio_X509(bio, cert);
    return bioText(bio);
}

// No cipher and no passphrase are given, so the private key comes out as unencrypted PEM.
std::string keyPem(EVP_PKEY* key) {
    BIO* bio = libcrypto().BIO_new(libcrypto().BIO_s_mem());
    libcrypto().PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    return bioText(bio);
}

const char* reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 431:
            return "Request Header Fields Too Large";
        default:
            return "Internal Server Error";
    }
}

// The request target's path, percent-decoded and without its query: "/a%20b?x=1" -> "/a b".
// None when it is no path or an escape is broken.
std::optional<std::string> requestPath(std::string_view target) {
    // The cut comes before decoding, so an escaped question mark stays in the path: "/a%3Fb?x=1"
    // gives "/a?b".
    target = target.substr(0, target.find_first_of("?#"));
    if (target.empty() || target[0] != '/') return std::nullopt;
    return percentDecode(target);
}

// One client, from its TCP connection to the end of the answer.
struct Connection {
    enum class Stage { Handshake, Request, Respond, Done };
    int fd = -1;
    SSL* ssl = nullptr;
    Stage stage = Stage::Handshake;
    // It is 0 while a trickled byte waits for its time: poll() then reports only hang-ups and
    // errors, and nextSend decides when to go on.
    short waitFor = POLLIN;  // what the last TLS call needs of the socket
    // `accepted` never changes and bounds the whole request phase, `lastMoved` restarts the idle
    // limit at each progress, and `nextSend` matters only to trickled answers.
    Clock::time_point accepted, lastMoved, nextSend;
    std::string request;      // the request's bytes so far
    std::string head;         // status line and headers
    size_t headSent = 0;
    int file = -1;            // the body's file, or -1
    uint64_t fileOffset = 0;  // where the next chunk is read from
    uint64_t bodyLeft = 0;    // body bytes still to read from the file
    // Its size is counted in Impl::buffered, so a resize must be matched there through hold(),
    // release() or a direct correction.
    std::vector<char> chunk;  // read from the file, from chunkSent on not yet sent
    size_t chunkSent = 0;
    bool trickle = false;     // one byte per kTrickleGap

    Connection() = default;
    Connection(const Connection&) = delete;
    ~Connection() {
        if (file >= 0) ::close(file);
        if (ssl) libssl().SSL_free(ssl);
        if (fd >= 0) ::close(fd);
    }
    // In these stages the connection has a fixed total time and may be closed to make room for a
    // newcomer.
    bool waitingForRequest() const { return stage == Stage::Handshake || stage == Stage::Request; }
};

}  // namespace

struct LocalContentHost::Impl {
    std::unique_ptr<EVP_PKEY, KeyFree> key;
    std::unique_ptr<X509, CertFree> cert;
    std::unique_ptr<SSL_CTX, ContextFree> tls;
    std::filesystem::path root;
    Limits limits;
    int listenFd = -1;
    int wakeFd = -1;
    std::atomic<bool> stopping{false};
    std::vector<std::unique_ptr<Connection>> connections;  // server thread only
    // The sum of all connections' chunk sizes, and the highest value that sum has reached.
    std::atomic<size_t> buffered{0}, peakBuffered{0};
    // Mirrors connections.size() for other threads, which may not touch the vector itself.
    std::atomic<int> open{0};
    Clock::time_point acceptPausedUntil;
    mutable std::mutex openMutex;
    mutable std::condition_variable openChanged;  // open went down

    mutable std::mutex mutex;  // guards the fields below (server thread and callers)
    std::map<std::string, Fault> faults;
    std::map<std::string, std::string> redirects;
    std::vector<std::string> log;

    ~Impl() {
        if (listenFd >= 0) ::close(listenFd);
        if (wakeFd >= 0) ::close(wakeFd);
    }

    // Raises the peak without a lock. A failed exchange reloads `peak`, so the loop ends once this
    // value is stored or a value at least as high is already there.
    void hold(size_t bytes) {
        size_t now = buffered += bytes;
        size_t peak = peakBuffered.load();
        while (now > peak && !peakBuffered.compare_exchange_weak(peak, now)) {
        }
    }
    // Subtracts the whole chunk, sent or not, and empties it, so a second call subtracts 0.
    void release(Connection& c) {
        buffered -= c.chunk.size();
        c.chunk.clear();
        c.chunkSent = 0;
    }

    // Closed at once with a reset: a client that stopped reading would never get a polite end.
    void abort(Connection& c) {
        // With linger on and a time of 0, the later close() drops unsent data and sends a reset.
        // Only the stage changes here; the socket closes when sweep() destroys the connection, so
        // references to c stay valid until then.
        linger l{1, 0};
        ::setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        c.stage = Connection::Stage::Done;
    }

    // Takes queued clients until accept4 fails, which on this non-blocking socket is normally just
    // an empty queue. When the limit is reached, the oldest connection still waiting for its
    // request gives up its place; those already being answered are never dropped for a newcomer.
    void accept(Clock::time_point now) {
        for (;;) {
            int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                // Out of descriptors: the queue waits a moment, or poll would answer at once for ever.
                if (errno == EMFILE || errno == ENFILE) acceptPausedUntil = now + std::chrono::milliseconds(100);
                return;
            }
            if (static_cast<int>(connections.size()) >= limits.maxConnections) {
                auto oldest = connections.end();
                for (auto it = connections.begin(); it != connections.end(); ++it)
                    if ((*it)->waitingForRequest() &&
                        (oldest == connections.end() || (*it)->accepted < (*oldest)->accepted))
                        oldest = it;
                if (oldest == connections.end()) {
                    ::close(fd);  // every place serves a download: this client tries again later
                    continue;
                }
                Log::debug("Content host: closed the connection that waited longest for its request");
                abort(**oldest);
                // Frees the place right away, so the vector stays within the limit. `oldest` is
                // invalid after this.
                sweep();
            }
            auto c = std::make_unique<Connection>();
            c->fd = fd;
            c->accepted = c->lastMoved = now;
            c->ssl = libssl().SSL_new(tls.get());
            if (!c->ssl || libssl().SSL_set_fd(c->ssl, fd) != 1) continue;  // closed with c
            connections.push_back(std::move(c));
            ++open;
        }
    }

    // Returns the chunk bytes before erasing, because the Connection destructor does not touch
    // `buffered`. Erasing shifts indices, so this must not run while run() still pairs connections
    // with poll results.
    void sweep() {
        for (auto& c : connections)
            if (c->stage == Connection::Stage::Done) release(*c);
        size_t before = connections.size();
        connections.erase(std::remove_if(connections.begin(), connections.end(),
                                         [](const auto& c) { return c->stage == Connection::Stage::Done; }),
                          connections.end());
        if (before == connections.size()) return;
        // Lowering the count under openMutex keeps a waiter from missing the notice between its
        // check and its sleep. The sockets are already closed by then, so a waiter that sees the
        // lower count can rely on that.
        std::lock_guard<std::mutex> lock(openMutex);
        open -= static_cast<int>(before - connections.size());
        openChanged.notify_all();
    }

    // The time by which something must have happened on c.
    Clock::time_point deadline(const Connection& c) const {
        Clock::time_point idle = c.lastMoved + limits.idleTime;
        return c.waitingForRequest() ? std::min(idle, c.accepted + limits.requestTime) : idle;
    }

    // Sets up the answer to the request in c.request; tooLong: it grew past kMaxRequestBytes.
    void answer(Connection& c, bool tooLong) {
        std::string_view text = c.request;
        // At most 200 characters are examined, which also bounds what is logged. A target so long
        // that the second space falls beyond them is answered with 400.
        std::string_view line = text.substr(0, std::min(text.find("\r\n"), size_t(200)));
        size_t sp1 = line.find(' ');
        size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
        std::string method(line.substr(0, sp1));
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from
        // 4 on, "/a". Without a second space there is no path.
        auto path = sp2 == std::string_view::npos ? std::nullopt : requestPath(line.substr(sp1 + 1, sp2 - sp1 - 1));
        int status = 200;
        std::string extra;
        uint64_t length = 0;
        Fault fault = Fault::None;
        if (tooLong) {
            status = 431;
        } else if (!path) {
            status = 400;
        } else {
            // The lock covers only the log and map lookups; the file is opened after it is
            // released. The path is logged whatever the status becomes, so redirected and failed
            // requests count too.
            std::lock_guard<std::mutex> lock(mutex);
            log.push_back(*path);
            if (auto it = faults.find(*path); it != faults.end()) fault = it->second;
            if (auto it = redirects.find(*path); it != redirects.end()) {
                status = 302;
                extra = "Location: " + it->second + "\r\n";
            }
        }
        // Each test applies only while the status is still 200, so a redirect wins over both a
        // wrong method and a fault, and a wrong method wins over a fault.
        if (status == 200 && method != "GET") status = 405;
        if (status == 200 && fault == Fault::NotFound) status = 404;
        if (status == 200 && fault == Fault::ServerError) status = 500;
        // Fault::Empty skips the file altogether and leaves a 200 with a Content-Length of 0.
        if (status == 200 && fault != Fault::Empty) {
            auto file = Paths::resolveUnder(root.string(), path->substr(1));
            // O_NONBLOCK keeps the open from hanging the only server thread on a named pipe
            // without a writer; the S_ISREG test below then turns anything but a regular file into
            // a 404.
            int fd = file ? ::open(file->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK) : -1;
            struct stat st;
            if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
                c.file = fd;
                length = static_cast<uint64_t>(st.st_size);
                // The header still announces the full length: a 1000-byte file under Fault::Drop
                // promises 1000 bytes and sends 500, so the client sees the body end early.
                c.bodyLeft = fault == Fault::Drop ? length / 2 : length;
                c.trickle = fault == Fault::Trickle;
            } else {
                if (fd >= 0) ::close(fd);
                status = 404;
            }
        }
        // Logged before the answer goes out, so a client that has it also finds the line.
        Log::debug("Content host: " + method + " " + (path ? *path : std::string(line)) + " " +
                   std::to_string(status) + ", " + std::to_string(length) + " bytes");
        // Only a served file has a non-zero length, so error and redirect answers carry no body.
        // Each connection handles one request, and anything the client sent after it is discarded.
        c.head = "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) +
                 "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(length) +
                 "\r\n" + extra + "Connection: close\r\n\r\n";
        c.request.clear();
        c.request.shrink_to_fit();
        c.stage = Connection::Stage::Respond;
    }

    // Sends what it can of [data, data + size); false when it must wait (waitFor says for what)
    // or the connection ended.
    bool send(Connection& c, const char* data, size_t size, size_t& sent, Clock::time_point now) {
        if (c.trickle && now < c.nextSend) {
            c.waitFor = 0;
            return false;
        }
        int n = libssl().SSL_write(c.ssl, data, static_cast<int>(std::min(size, c.trickle ? size_t(1) : kChunkBytes)));
        if (n > 0) {
            sent += static_cast<size_t>(n);
            c.lastMoved = now;
            c.nextSend = now + kTrickleGap;
            return true;
        }
        return wouldBlock(c, n);
    }

    // After a TLS call that did not complete: false either way, the connection waits or ends.
    bool wouldBlock(Connection& c, int result) {
        // The wait direction comes from OpenSSL, not from the stage, since a TLS write may need to
        // read first and the reverse. Other results, including a close by the client, end the
        // connection.
        int err = libssl().SSL_get_error(c.ssl, result);
        if (err == SSL_ERROR_WANT_READ)
            c.waitFor = POLLIN;
        else if (err == SSL_ERROR_WANT_WRITE)
            c.waitFor = POLLOUT;
        else
            abort(c);
        // The error queue belongs to the thread, not the connection; an entry left here could make
        // SSL_get_error misjudge the next connection's call.
        libcrypto().ERR_clear_error();
        return false;
    }

    // Moves c on as far as its socket allows, or its turn lasts.
    void advance(Connection& c, Clock::time_point now) {
        c.waitFor = POLLIN;
        const size_t sentBefore = c.headSent + c.fileOffset;
        for (;;) {
            switch (c.stage) {
                case Connection::Stage::Handshake: {
                    int r = libssl().SSL_accept(c.ssl);
                    if (r != 1) return void(wouldBlock(c, r));
                    c.stage = Connection::Stage::Request;
                    c.lastMoved = now;
                    break;
                }
                case Connection::Stage::Request: {
                    char buf[4096];
                    int n = libssl().SSL_read(c.ssl, buf, sizeof buf);
                    if (n <= 0) return void(wouldBlock(c, n));
                    c.request.append(buf, static_cast<size_t>(n));
                    c.lastMoved = now;
                    // The blank line may arrive split over two reads, so the whole buffer is
                    // searched. A request that is complete is answered normally even if its last
                    // read took it past the size limit.
                    bool whole = c.request.find("\r\n\r\n") != std::string::npos;
                    if (whole || c.request.size() > kMaxRequestBytes) answer(c, !whole);
                    break;
                }
                case Connection::Stage::Respond: {
                    c.waitFor = POLLOUT;
                    // File bytes count when read, not when sent. With full reads, a later turn
                    // thus ends just after reading its fourth chunk, which the next turn sends
                    // first.
                    if (c.headSent + c.fileOffset - sentBefore >= kBytesPerTurn) return;  // still writable
                    if (c.headSent < c.head.size()) {
                        if (!send(c, c.head.data() + c.headSent, c.head.size() - c.headSent, c.headSent, now))
                            return;
                    } else if (c.chunkSent < c.chunk.size()) {
                        if (!send(c, c.chunk.data() + c.chunkSent, c.chunk.size() - c.chunkSent, c.chunkSent, now))
                            return;
                        // Releasing at once means a connection holds at most one chunk, however
                        // large the file is.
                        if (c.chunkSent == c.chunk.size()) release(c);
                    } else if (c.bodyLeft > 0) {
                        size_t n = static_cast<size_t>(std::min<uint64_t>(kChunkBytes, c.bodyLeft));
                        c.chunk.resize(n);
                        hold(n);
                        ssize_t got = ::pread(c.file, c.chunk.data(), n, static_cast<off_t>(c.fileOffset));
                        // The chunk keeps its size n here, so the release() in sweep() subtracts
                        // exactly what hold() added.
                        if (got <= 0) return abort(c);  // the file shrank or failed under us
                        // Corrects for a short read: with n 1000 and 600 bytes read, 400 are taken
                        // off and the chunk shrinks to 600, which is what release() later
                        // subtracts.
                        buffered -= n - static_cast<size_t>(got);
                        c.chunk.resize(static_cast<size_t>(got));
                        c.fileOffset += static_cast<uint64_t>(got);
                        c.bodyLeft -= static_cast<uint64_t>(got);
                    } else {
                        libssl().SSL_shutdown(c.ssl);  // one try; the client has all it asked for
                        c.stage = Connection::Stage::Done;
                    }
                    break;
                }
                case Connection::Stage::Done:
                    return;
            }
        }
    }

    void run() {
        // A client that hangs up mid-answer makes a write fail with EPIPE, not end the process.
        sigset_t pipe;
        // The signal is blocked for this thread only; the rest of the process keeps its own
        // handling.
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        std::vector<pollfd> fds;
        while (!stopping) {
            Clock::time_point now = Clock::now();
            Clock::time_point wake = now + std::chrono::seconds(1);
            fds.clear();
            // Slot 0 is the wake descriptor, slot 1 the listener, and connection i sits at i + 2.
            // This holds because the vector changes only in sweep() and accept(), both called
            // after the loop that reads the results.
            fds.push_back({wakeFd, POLLIN, 0});
            const bool accepting = now >= acceptPausedUntil;
            if (!accepting) wake = std::min(wake, acceptPausedUntil);
            fds.push_back({listenFd, static_cast<short>(accepting ? POLLIN : 0), 0});
            for (auto& c : connections) {
                fds.push_back({c->fd, c->waitFor, 0});
                wake = std::min(wake, deadline(*c));
                if (c->waitFor == 0) wake = std::min(wake, c->nextSend);
            }
            // The cast rounds down, so 0.4 ms left would become 0 and the loop would spin until
            // the deadline; the extra millisecond makes it wake just after. A deadline already
            // past counts as 0.
            auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count();
            ::poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(0, wait) + 1));
            if (stopping) break;
            now = Clock::now();
            for (size_t i = 0; i < connections.size(); ++i) {
                Connection& c = *connections[i];
                bool due = c.waitFor == 0 && now >= c.nextSend;
                short events = fds[i + 2].revents;
                if (c.waitFor == 0 && (events & (POLLHUP | POLLERR)))
                    abort(c);  // gone between two trickled bytes
                else if (events || due)
                    advance(c, now);
                // Checked after advance(), so progress made in this round counts before the
                // connection is judged late.
                if (c.stage != Connection::Stage::Done && now >= deadline(c)) {
                    Log::debug(std::string("Content host: closed a connection that ") +
                               (c.waitingForRequest() ? "sent no whole request in time" : "stopped reading"));
                    abort(c);
                }
            }
            // Sweeping before accepting lets places freed in this round go to waiting clients
            // without closing anyone.
            sweep();
            if (fds[1].revents & POLLIN) accept(now);
            if (fds[0].revents & POLLIN) {
                uint64_t n;
                [[maybe_unused]] ssize_t r = ::read(wakeFd, &n, sizeof n);
            }
        }
        for (auto& c : connections) abort(*c);
        sweep();
    }
};

LocalContentHost::LocalContentHost() : m_impl(std::make_unique<Impl>()) {}

// The thread works on *m_impl, so it must be joined before that is destroyed; destroying a
// joinable std::thread would also end the process.
LocalContentHost::~LocalContentHost() {
    stop();
}

// Makes a new pair unrelated to the one a running host uses. The outputs are written only on
// success.
bool LocalContentHost::makeCertificate(std::string& outCertPem, std::string& outKeyPem) {
    std::unique_ptr<EVP_PKEY, KeyFree> key;
    std::unique_ptr<X509, CertFree> cert;
    if (!makeKeyAndCertificate(key, cert)) return false;
    outCertPem = certificatePem(cert.get());
    outKeyPem = keyPem(key.get());
    return true;
}

// The server thread reads the limits without a lock, so set them before start(). A maximum of 0
// would turn every client away, hence the minimum of 1.
void LocalContentHost::setLimits(const Limits& limits) {
    m_impl->limits = limits;
    m_impl->limits.maxConnections = std::max(1, limits.maxConnections);
}

// On a host that is already running this returns true and ignores the arguments. Each real start
// makes a new certificate, so clients need the CA file written by that start.
bool LocalContentHost::start(const std::string& rootFolder, const std::string& certFolder, int port) {
    if (m_running) return true;
    Impl& impl = *m_impl;
    std::error_code ec;
    if (!std::filesystem::is_directory(rootFolder, ec)) {
        Log::error("Content host: no folder " + rootFolder);
        return false;
    }
    impl.root = std::filesystem::weakly_canonical(rootFolder, ec);
    // The path is made absolute first, because a relative one that does not exist yet could stay
    // relative and never match the root.
    if (isInside(std::filesystem::absolute(certFolder, ec), impl.root)) {
        Log::error("Content host: the certificate folder " + certFolder + " is inside the served folder");
        return false;
    }
    std::string whyNot;
    if (!loadSsl(whyNot)) {
        Log::error("Content host: cannot serve HTTPS: " + whyNot);
        return false;
    }
    if (!makeKeyAndCertificate(impl.key, impl.cert)) {
        Log::error("Content host: could not make a certificate");
        return false;
    }
    impl.tls.reset(libssl().SSL_CTX_new(libssl().TLS_server_method()));
    if (!impl.tls || libssl().SSL_CTX_ctrl(impl.tls.get(), SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr) != 1 ||
        libssl().SSL_CTX_use_certificate(impl.tls.get(), impl.cert.get()) != 1 ||
        libssl().SSL_CTX_use_PrivateKey(impl.tls.get(), impl.key.get()) != 1) {
        Log::error("Content host: TLS set-up failed");
        return false;
    }
    // Partial writes let SSL_write report progress after one record instead of the whole buffer.
    // The moving-buffer mode permits a retry from another address with the same contents, and
    // released buffers save memory on idle connections.
    libssl().SSL_CTX_ctrl(impl.tls.get(), SSL_CTRL_MODE,
                       SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_RELEASE_BUFFERS,
                       nullptr);

    // Address reuse allows a restart; no port sharing, so a second host on a busy port fails.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname() below reads back the real one for
    // m_port.
    addr.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd, kListenBacklog) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        // Saved at once, since close() may overwrite errno before the message is chosen.
        int err = errno;
        if (fd >= 0) ::close(fd);
        if (err == EADDRINUSE)
            Log::error("Content host: port " + std::to_string(port) + " on 127.0.0.1 is in use");
        else
            Log::error("Content host: could not listen on 127.0.0.1:" + std::to_string(port) + ": " +
                       std::strerror(err));
        return false;
    }
    impl.listenFd = fd;
    impl.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_port = ntohs(addr.sin_port);
    // Listening from here on, so a failure below still goes through stop().
    m_running = true;
    // Must be cleared before the thread starts, or a restart after stop() would leave the loop at
    // once.
    impl.stopping = false;
    m_thread = std::thread([&impl] { impl.run(); });
    std::filesystem::path ca = std::filesystem::path(certFolder) / "content-host-ca.pem";
    if (!Files::createFolders(certFolder) || !Files::writeText(ca.string(), certificatePem(impl.cert.get()))) {
        Log::error("Content host: could not write " + ca.string());
        stop();
        return false;
    }
    m_caFile = ca.string();
    return true;
}

// The flag is set before the eventfd is written, so the woken loop sees it instead of sleeping on
// for up to a second. Joining precedes the closes because the thread still polls these
// descriptors, whose numbers could be reused. A second call does nothing.
void LocalContentHost::stop() {
    if (!m_running) return;
    m_impl->stopping = true;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t r = ::write(m_impl->wakeFd, &one, sizeof one);
    if (m_thread.joinable()) m_thread.join();
    ::close(m_impl->listenFd);
    ::close(m_impl->wakeFd);
    m_impl->listenFd = m_impl->wakeFd = -1;
    m_running = false;
}

std::string LocalContentHost::hostName() const {
    return std::string(kLoopback) + ":" + std::to_string(m_port);
}

// Call after a successful start(), which sets the port and CA file. With the default floor of 1024
// bytes a second, a trickled answer at 20 bytes a second fails after about 5 seconds.
HttpSettings LocalContentHost::clientSettings() const {
    HttpSettings s;
    s.caFile = m_caFile;
    s.allowedHosts = {hostName()};
    s.connectTimeoutSeconds = 5;
    s.lowSpeedSeconds = 5;
    return s;
}

std::string LocalContentHost::baseUrl() const {
    return "https://" + hostName();
}

// `path` must match the decoded request path with its leading slash and no query: "/a b" for a
// request of "/a%20b?x=1". It applies to every later request until changed, and Fault::None
// removes it.
void LocalContentHost::setFault(const std::string& path, Fault fault) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (fault == Fault::None)
        m_impl->faults.erase(path);
    else
        m_impl->faults[path] = fault;
}

// `location` goes into the Location header as given. The entry stays until clearFaults().
void LocalContentHost::setRedirect(const std::string& path, const std::string& location) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->redirects[path] = location;
}

// Drops redirects as well as faults; the request log is kept.
void LocalContentHost::clearFaults() {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->faults.clear();
    m_impl->redirects.clear();
}

int LocalContentHost::requestCount(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    int n = 0;
    for (const auto& p : m_impl->log) n += p == path;
    return n;
}

std::vector<std::string> LocalContentHost::requestLog() const {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    return m_impl->log;
}

// The peak is not reset by a restart; it covers this object's whole life.
size_t LocalContentHost::peakBufferedBytes() const {
    return m_impl->peakBuffered;
}

int LocalContentHost::openConnections() const {
    return m_impl->open;
}

// Returns at once if the count is already low enough, and false when the time runs out first. Only
// sweep() wakes it, and new clients may raise the count again after it returns.
bool LocalContentHost::waitForConnectionsAtMost(int n, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(m_impl->openMutex);
    return m_impl->openChanged.wait_for(lock, timeout, [&] { return m_impl->open <= n; });
}

}  // namespace host
