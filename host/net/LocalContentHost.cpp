#include "host/net/LocalContentHost.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"

namespace host {

namespace {

constexpr const char* kLoopback = "127.0.0.1";
constexpr size_t kMaxServedFile = size_t(1) << 30;

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};

bool addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// A self-signed certificate for 127.0.0.1 that is its own authority, valid for a day.
bool makeCertificate(std::unique_ptr<EVP_PKEY, KeyFree>& outKey, std::unique_ptr<X509, CertFree>& outCert) {
    std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_EC_gen("P-256"));
    std::unique_ptr<X509, CertFree> cert(X509_new());
    if (!key || !cert) return false;
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Ashgrove test host"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(kLoopback),
                               -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    if (!addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") ||
        !addExtension(cert.get(), NID_subject_key_identifier, "hash") ||
        !addExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"))
        return false;
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0) return false;
    outKey = std::move(key);
    outCert = std::move(cert);
    return true;
}

// True when `path` is `folder` or lies below it; `folder` is canonical.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
    if (ec) return false;
    return std::mismatch(folder.begin(), folder.end(), p.begin(), p.end()).first == folder.end();
}

std::string certificatePem(X509* cert) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<size_t>(n));
    BIO_free(bio);
    return pem;
}

}  // namespace

struct LocalContentHost::Impl {
    std::unique_ptr<EVP_PKEY, KeyFree> key;
    std::unique_ptr<X509, CertFree> cert;
    std::unique_ptr<httplib::SSLServer> server;
    std::filesystem::path root;
    mutable std::mutex mutex;  // guards the fields below (server thread)
    std::map<std::string, Fault> faults;
    std::vector<std::string> log;
    std::atomic<bool> stopping{false};  // ends trickles, so a stop never waits on one

    // Logged before the answer goes out, so a client that has it also finds the line.
    void serve(const httplib::Request& req, httplib::Response& res) {
        answer(req, res);
        Log::debug("Content host: " + req.method + " " + req.path + " " + std::to_string(res.status) + ", " +
                   std::to_string(res.body.size()) + " bytes");
    }

    void answer(const httplib::Request& req, httplib::Response& res) {
        Fault fault = Fault::None;
        {
            std::lock_guard<std::mutex> lock(mutex);
            log.push_back(req.path);
            if (auto it = faults.find(req.path); it != faults.end()) fault = it->second;
        }
        if (fault == Fault::NotFound) {
            res.status = 404;
            return;
        }
        if (fault == Fault::ServerError) {
            res.status = 500;
            return;
        }
        if (fault == Fault::Empty) {
            res.status = 200;
            res.set_content("", "application/octet-stream");
            return;
        }
        std::string rel = req.path.size() > 1 ? req.path.substr(1) : std::string();
        auto file = Paths::resolveUnder(root.string(), rel);
        auto bytes = file && Files::isFile(*file) ? Files::readBytes(*file, kMaxServedFile) : std::nullopt;
        if (!bytes) {
            res.status = 404;
            return;
        }
        auto data = std::make_shared<std::vector<uint8_t>>(std::move(*bytes));
        if (fault == Fault::Trickle) {
            size_t total = data->size();
            res.set_content_provider(total, "application/octet-stream",
                                     [this, data](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (stopping) return false;
                                         std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                         return sink.write(
                                             reinterpret_cast<const char*>(data->data()) + offset, 1);
                                     });
            return;
        }
        if (fault == Fault::Drop) {
            res.status = 200;
            size_t total = data->size();
            res.set_content_provider(
                total, "application/octet-stream", [data](size_t offset, size_t, httplib::DataSink& sink) {
                    if (offset > 0 || data->size() < 2) return false;  // hang up
                    sink.write(reinterpret_cast<const char*>(data->data()), data->size() / 2);
                    return true;
                });
            return;
        }
        res.status = 200;
        res.set_content(std::string(data->begin(), data->end()), "application/octet-stream");
    }
};

LocalContentHost::LocalContentHost() : m_impl(std::make_unique<Impl>()) {}

LocalContentHost::~LocalContentHost() {
    stop();
}

bool LocalContentHost::start(const std::string& rootFolder, const std::string& certFolder, int port) {
    if (m_running) return true;
    std::error_code ec;
    if (!std::filesystem::is_directory(rootFolder, ec)) {
        Log::error("Content host: no folder " + rootFolder);
        return false;
    }
    m_impl->root = std::filesystem::weakly_canonical(rootFolder, ec);
    if (isInside(std::filesystem::absolute(certFolder, ec), m_impl->root)) {
        Log::error("Content host: the certificate folder " + certFolder + " is inside the served folder");
        return false;
    }
    if (!makeCertificate(m_impl->key, m_impl->cert)) {
        Log::error("Content host: could not make a certificate");
        return false;
    }
    m_impl->server = std::make_unique<httplib::SSLServer>(m_impl->cert.get(), m_impl->key.get());
    if (!m_impl->server->is_valid()) {
        Log::error("Content host: TLS set-up failed");
        return false;
    }
    Impl* impl = m_impl.get();
    m_impl->server->Get(
        R"(/.*)", [impl](const httplib::Request& req, httplib::Response& res) { impl->serve(req, res); });
    m_impl->server->set_keep_alive_max_count(1);  // one request a connection: stop never waits on idle ones
    // The library's default also sets SO_REUSEPORT, which lets a second host share a busy port and
    // the kernel split connections between the two. Address reuse alone still allows a restart.
    m_impl->server->set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    errno = 0;
    int bound = port == 0 ? m_impl->server->bind_to_any_port(kLoopback)
                          : (m_impl->server->bind_to_port(kLoopback, port) ? port : -1);
    if (bound <= 0) {
        int err = errno;
        if (err == EADDRINUSE)
            Log::error("Content host: port " + std::to_string(port) + " on 127.0.0.1 is in use");
        else
            Log::error("Content host: could not listen on 127.0.0.1:" + std::to_string(port) +
                       (err ? std::string(": ") + std::strerror(err) : std::string()));
        return false;
    }
    m_port = bound;
    // Listening from here on, so a failure below still goes through stop().
    m_running = true;
    m_impl->stopping = false;
    m_thread = std::thread([impl] { impl->server->listen_after_bind(); });
    // stop() only reaches a server that is already listening: wait for it, or a quick stop would
    // leave the listener running and the join waiting for ever.
    for (int i = 0; i < 5000 && !m_impl->server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::filesystem::path ca = std::filesystem::path(certFolder) / "content-host-ca.pem";
    if (!Files::createFolders(certFolder) ||
        !Files::writeText(ca.string(), certificatePem(m_impl->cert.get()))) {
        Log::error("Content host: could not write " + ca.string());
        stop();
        return false;
    }
    m_caFile = ca.string();
    return true;
}

void LocalContentHost::stop() {
    if (!m_running) return;
    m_impl->stopping = true;
    m_impl->server->stop();
    if (m_thread.joinable()) m_thread.join();
    m_running = false;
}

std::string LocalContentHost::hostName() const {
    return std::string(kLoopback) + ":" + std::to_string(m_port);
}

HttpSettings LocalContentHost::clientSettings() const {
    HttpSettings s;
    s.caFile = m_caFile;
    s.allowedHosts = {kLoopback};
    s.connectTimeoutSeconds = 5;
    s.lowSpeedSeconds = 5;
    return s;
}

std::string LocalContentHost::baseUrl() const {
    return "https://" + hostName();
}

void LocalContentHost::setFault(const std::string& path, Fault fault) {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    if (fault == Fault::None)
        m_impl->faults.erase(path);
    else
        m_impl->faults[path] = fault;
}

void LocalContentHost::clearFaults() {
    std::lock_guard<std::mutex> lock(m_impl->mutex);
    m_impl->faults.clear();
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

}  // namespace host
