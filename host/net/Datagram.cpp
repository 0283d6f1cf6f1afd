#include "host/net/Datagram.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace host {

namespace {
// The sends of the current one-second window.
std::chrono::steady_clock::time_point g_windowStart{};
int g_sentInWindow = 0;

bool takeRateSlot() {
    const auto now = std::chrono::steady_clock::now();
    if (now - g_windowStart >= std::chrono::seconds(1)) {
        g_windowStart = now;
        g_sentInWindow = 0;
    }
    if (g_sentInWindow >= Datagram::kMaxPerSecond) return false;
    ++g_sentInWindow;
    return true;
}
}  // namespace

void Datagram::resetRateForTests() {
    g_windowStart = {};
    g_sentInWindow = 0;
}

bool Datagram::sendTo(std::string_view address, int port, std::span<const uint8_t> bytes, std::string& error) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    const std::string text(address);
    if (inet_pton(AF_INET, text.c_str(), &to.sin_addr) != 1) {
        error = "\"" + text + "\" is not a dotted IPv4 address";
        return false;
    }
    if (port < 1 || port > 65535) {
        error = "port " + std::to_string(port) + " is outside 1..65535";
        return false;
    }
    if (bytes.size() > kMaxBytes) {
        error = std::to_string(bytes.size()) + " bytes are more than the " + std::to_string(kMaxBytes) + " allowed";
        return false;
    }
    if (!takeRateSlot()) {
        error = "more than " + std::to_string(kMaxPerSecond) + " datagrams in a second";
        return false;
    }
    to.sin_port = htons(static_cast<uint16_t>(port));
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("no socket: ") + std::strerror(errno);
        return false;
    }
    const ssize_t sent = sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    const int sendErr = errno;
    close(fd);
    if (sent != static_cast<ssize_t>(bytes.size())) {
        error = std::string("send failed: ") + std::strerror(sendErr);
        return false;
    }
    return true;
}

}  // namespace host
