// One-shot UDP datagrams to a dotted IPv4 address: only to listed destinations, bounded in size
// and in rate, sent on a non-blocking socket opened and closed for each datagram. Nothing is
// received. Main thread only.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class Datagram {
public:
    static constexpr size_t kMaxBytes = 1472;          // one unfragmented datagram on Ethernet
    static constexpr int kMaxPerSecond = 100;          // all senders together; a burst beyond is dropped
    static constexpr int kMaxPerSecondPerSender = 20;  // one sender (a script thread)

    // Sends the bytes to address:port on behalf of `sender` (any stable key; 0 for none). False,
    // with the reason in `error`, for an address that is not dotted IPv4, one that is not on the
    // list of destinations, a broadcast or multicast address, a port outside 1..65535, too many
    // bytes, a full second's budget, or a failed send.
    static bool sendTo(std::string_view address, int port, std::span<const uint8_t> bytes, std::string& error,
                       uintptr_t sender = 0);

    // The destinations datagrams may go to, as dotted IPv4 texts; only 127.0.0.1 by default.
    static void setAllowedDestinations(std::vector<std::string> addresses);
    static void allowDestination(const std::string& address);
    static const std::vector<std::string>& allowedDestinations();

    static void resetRateForTests();
    // The clock of the one-second windows; a test may hold it still.
    static void setClockForTests(std::chrono::steady_clock::time_point (*now)());
};

}  // namespace host
