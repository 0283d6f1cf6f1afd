/*
 * Sends single UDP datagrams after a chain of checks: address form, broadcast or multicast, the
 * destination list, port, size and finally the rate budget. The destination list, the clock and
 * the send counters are plain globals without a lock, so calls must stay on one thread. A refusal
 * at any step fills the caller's error text and returns before a socket is opened.
 */
#include "host/net/Datagram.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>

namespace host {

namespace {

std::vector<std::string> g_allowed = {"127.0.0.1"};

std::chrono::steady_clock::time_point (*g_now)() = &std::chrono::steady_clock::now;

// The sends of the current one-second window, all together and by sender.
std::chrono::steady_clock::time_point g_windowStart{};
int g_sentInWindow = 0;
std::unordered_map<uintptr_t, int> g_sentBySender;

// Empty when a slot is free (and taken), else why not.
std::string takeRateSlot(uintptr_t sender) {
    const auto now = g_now();
    // The window is fixed, not sliding: it starts at the first call that comes a second or more
    // after the previous start, and all counts drop to zero together.
    if (now - g_windowStart >= std::chrono::seconds(1)) {
        g_windowStart = now;
        g_sentInWindow = 0;
        g_sentBySender.clear();
    }
    if (g_sentInWindow >= Datagram::kMaxPerSecond)
        return "more than " + std::to_string(Datagram::kMaxPerSecond) + " datagrams in a second";
    int& mine = g_sentBySender[sender];
    if (mine >= Datagram::kMaxPerSecondPerSender)
        return "more than " + std::to_string(Datagram::kMaxPerSecondPerSender) +
               " datagrams in a second from one sender";
    // Counted only once both limits have passed, so a sender refused at its own limit uses up
    // nothing of the shared budget.
    ++mine;
    ++g_sentInWindow;
    return {};
}

bool isBroadcastOrMulticast(in_addr a) {
    const uint32_t h = ntohl(a.s_addr);
    return h == 0xFFFFFFFFu || h == 0 || (h >> 28) == 0xE;  // 224.0.0.0/4
}

}  // namespace

void Datagram::setAllowedDestinations(std::vector<std::string> addresses) {
    g_allowed = std::move(addresses);
}
void Datagram::allowDestination(const std::string& address) {
    if (std::find(g_allowed.begin(), g_allowed.end(), address) == g_allowed.end())
        g_allowed.push_back(address);
}
const std::vector<std::string>& Datagram::allowedDestinations() {
    return g_allowed;
}

void Datagram::resetRateForTests() {
    g_windowStart = {};
    g_sentInWindow = 0;
    g_sentBySender.clear();
}

void Datagram::setClockForTests(std::chrono::steady_clock::time_point (*now)()) {
    g_now = now ? now : &std::chrono::steady_clock::now;
}

bool Datagram::sendTo(std::string_view address, int port, std::span<const uint8_t> bytes, std::string& error,
                      uintptr_t sender) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    const std::string text(address);
    if (inet_pton(AF_INET, text.c_str(), &to.sin_addr) != 1) {
        error = "\"" + text + "\" is not a dotted IPv4 address";
        return false;
    }
    if (isBroadcastOrMulticast(to.sin_addr)) {
        error = text + " is a broadcast or multicast address";
        return false;
    }
    // Compared as addresses, not as texts.
    const bool listed = std::any_of(g_allowed.begin(), g_allowed.end(), [&](const std::string& a) {
        // A list entry that does not parse as dotted IPv4 matches nothing and is passed over.
        in_addr allowed{};
        return inet_pton(AF_INET, a.c_str(), &allowed) == 1 && allowed.s_addr == to.sin_addr.s_addr;
    });
    if (!listed) {
        error = text + " is not on the list of datagram destinations";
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
    // Taken after the other checks, so a datagram they reject costs no slot; one whose socket or
    // send then fails has still spent its own.
    if (std::string refused = takeRateSlot(sender); !refused.empty()) {
        error = std::move(refused);
        return false;
    }
    to.sin_port = htons(static_cast<uint16_t>(port));
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("no socket: ") + std::strerror(errno);
        return false;
    }
    const ssize_t sent = sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    // Saved before close, which may overwrite errno.
    const int sendErr = errno;
    close(fd);
    if (sent != static_cast<ssize_t>(bytes.size())) {
        error = std::string("send failed: ") + std::strerror(sendErr);
        return false;
    }
    return true;
}

}  // namespace host
