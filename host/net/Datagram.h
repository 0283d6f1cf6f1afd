// One-shot UDP datagrams to a dotted IPv4 address: bounded in size and in rate, sent on a
// non-blocking socket opened and closed for each datagram. Nothing is received. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace host {

class Datagram {
public:
    static constexpr size_t kMaxBytes = 1472;     // one unfragmented datagram on Ethernet
    static constexpr int kMaxPerSecond = 50;      // a burst beyond this is dropped

    // Sends the bytes to address:port. False, with the reason in `error`, for an address that is
    // not dotted IPv4, a port outside 1..65535, too many bytes, a full second's budget, or a
    // failed send.
    static bool sendTo(std::string_view address, int port, std::span<const uint8_t> bytes, std::string& error);

    static void resetRateForTests();
};

}  // namespace host
