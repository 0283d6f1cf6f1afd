/*
 * Converts between counts of 100-nanosecond ticks since 0001-01-01 and calendar fields, and
 * formats those fields as text. Whole days are the middle step: daysFromCivil and civilFromDays
 * undo each other, and the tick functions split off or add the time of day. Local time goes from
 * UTC ticks to Unix seconds and through localtime_r, with the UTC fields as the fallback.
 */
#include "host/core/Dates.h"

#include <time.h>

#include <chrono>
#include <cstdio>

namespace host {

namespace {

constexpr int64_t kTicksPerDay = 86400 * Dates::kTicksPerSecond;

const char* const kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// Days from 0001-01-01 to y-m-d (Howard Hinnant's days-from-civil, shifted to year 1).
int64_t daysFromCivil(int64_t y, int m, int d) {
    // January and February count as the end of the previous year, which puts the leap day last.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day within the year that starts in March: 1 March gives 0 and 1 January gives (153 * 10 + 2)
    // / 5 = 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 306;  // 0000-03-01 is day 0 before the shift; 0001-01-01 is day 306
}

void civilFromDays(int64_t days, int& y, int& m, int& d) {
    int64_t z = days + 306;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096 - 100 + 4
    // - 1 = 145999 gives year 399; without the last term it would give 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // Month 0 is March, so 10 and 11 are January and February, and the line below moves those into
    // the next calendar year.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

std::string pad(int v, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, v);
    return buf;
}

}  // namespace

int64_t Dates::utcNowTicks() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    return kUnixEpochTicks + std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}

DateTime Dates::localNow() {
    return localFromUtcTicks(utcNowTicks());
}

int64_t Dates::toLocalBinary(int64_t utcTicks) {
    // The ticks stay in UTC; the flag only marks the value as local, and no zone offset is
    // applied.
    return static_cast<int64_t>(static_cast<uint64_t>(utcTicks & kTicksMask) | kLocalKindFlag);
}

int64_t Dates::ticksOfBinary(int64_t binary) {
    int64_t ticks = binary & kTicksMask;
    // Masking drops the kind flag; a count past kMaxTicks becomes 0.
    return ticks > kMaxTicks ? 0 : ticks;
}

DateTime Dates::fromTicks(int64_t ticks) {
    DateTime r;
    // Ticks out of range give a default DateTime.
    if (ticks < 0 || ticks > kMaxTicks) return r;
    int64_t days = ticks / kTicksPerDay;
    int64_t rest = ticks % kTicksPerDay;
    civilFromDays(days, r.year, r.month, r.day);
    r.hour = static_cast<int>(rest / (3600 * kTicksPerSecond));
    r.minute = static_cast<int>(rest / (60 * kTicksPerSecond) % 60);
    r.second = static_cast<int>(rest / kTicksPerSecond % 60);
    r.millisecond = static_cast<int>(rest / 10'000 % 1000);
    // Day 0, 0001-01-01, is a Monday, and Sunday is 0, hence the + 1.
    r.dayOfWeek = static_cast<int>((days + 1) % 7);
    return r;
}

// Does not check the fields and ignores dayOfWeek, so the caller must pass a valid date.
int64_t Dates::toTicks(const DateTime& d) {
    int64_t days = daysFromCivil(d.year, d.month, d.day);
    return days * kTicksPerDay + ((d.hour * 60 + d.minute) * 60 + d.second) * kTicksPerSecond +
           int64_t{d.millisecond} * 10'000;
}

DateTime Dates::localFromUtcTicks(int64_t utcTicks) {
    DateTime utc = fromTicks(utcTicks);
    if (utcTicks <= 0 || utcTicks > kMaxTicks) return utc;
    // One tick before 1970 gives second -1, which is 23:59:59; plain division would give 0.
    int64_t rest = utcTicks - kUnixEpochTicks;
    // floor division, so instants before 1970 keep their second
    int64_t secs = rest >= 0 ? rest / kTicksPerSecond : -((-rest + kTicksPerSecond - 1) / kTicksPerSecond);
    time_t t = static_cast<time_t>(secs);
    struct tm tm {};
    // Near either end of the range the zone offset can push the year outside 1 to 9999; the UTC
    // fields are returned then.
    if (!::localtime_r(&t, &tm) || tm.tm_year + 1900 < 1 || tm.tm_year + 1900 > 9999) return utc;
    DateTime r;
    r.year = tm.tm_year + 1900;
    r.month = tm.tm_mon + 1;
    r.day = tm.tm_mday;
    r.hour = tm.tm_hour;
    r.minute = tm.tm_min;
    r.second = tm.tm_sec;
    // time_t holds whole seconds, so the milliseconds come from the UTC fields.
    r.millisecond = utc.millisecond;
    r.dayOfWeek = tm.tm_wday;
    return r;
}

std::string Dates::longDate(const DateTime& d) {
    // A weekday or month out of range falls back to the first name instead of reading outside the
    // tables.
    int wd = d.dayOfWeek >= 0 && d.dayOfWeek < 7 ? d.dayOfWeek : 0;
    int mo = d.month >= 1 && d.month <= 12 ? d.month : 1;
    return std::string(kDayNames[wd]) + ", " + pad(d.day, 2) + " " + kMonthNames[mo - 1] + " " +
           pad(d.year, 4);
}

std::string Dates::longTime(const DateTime& d) {
    return pad(d.hour, 2) + ":" + pad(d.minute, 2) + ":" + pad(d.second, 2);
}

// Zero-padded with the largest unit first, so for four-digit years the stamps sort as text in time
// order.
std::string Dates::stamp(const DateTime& d) {
    return pad(d.year, 4) + "-" + pad(d.month, 2) + "-" + pad(d.day, 2) + "_" + pad(d.hour, 2) + "-" +
           pad(d.minute, 2) + "-" + pad(d.second, 2);
}

}  // namespace host
