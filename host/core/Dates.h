// Dates and times: 100 ns ticks since 0001-01-01 00:00 (the save-file form), civil dates
// worked out by hand for every year 1 to 9999, and the fixed English text forms.
#pragma once

#include <cstdint>
#include <string>

namespace host {

struct DateTime {
    int year = 1, month = 1, day = 1;  // proleptic Gregorian; the zero date is 0001-01-01
    int hour = 0, minute = 0, second = 0;
    int millisecond = 0;
    int dayOfWeek = 1;  // 0 Sunday .. 6 Saturday; 0001-01-01 was a Monday
};

class Dates {
public:
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 00:00
    static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;      // 9999-12-31 23:59:59.9999999
    static constexpr uint64_t kLocalKindFlag = uint64_t{1} << 63;
    static constexpr int64_t kTicksMask = (int64_t{1} << 62) - 1;  // bits 0..61

    static int64_t utcNowTicks();
    static DateTime localNow();

    // The saved form of a local time: bit 63 set, the UTC ticks in bits 0..61.
    static int64_t toLocalBinary(int64_t utcTicks);
    static int64_t nowLocalBinary() { return toLocalBinary(utcNowTicks()); }
    static int64_t ticksOfBinary(int64_t binary);  // bits 0..61; out-of-range ticks give 0 (the zero date)

    static DateTime fromTicks(int64_t ticks);   // no time zone; out of range gives the zero date
    static int64_t toTicks(const DateTime& d);  // fields as given, no checks beyond the year range
    // The local date of a UTC instant; the zero date and instants the C library cannot
    // place stay as they are (no zone offset).
    static DateTime localFromUtcTicks(int64_t utcTicks);

    static std::string longDate(const DateTime& d);  // "dddd, dd MMMM yyyy": "Monday, 01 January 0001"
    static std::string longTime(const DateTime& d);  // "HH:mm:ss"
    static std::string stamp(const DateTime& d);     // "yyyy-MM-dd_HH-mm-ss"
};

}  // namespace host
