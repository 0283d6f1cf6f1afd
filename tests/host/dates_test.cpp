/*
 * Checks the conversions between civil dates, 100 ns ticks counted from year 1, the flagged binary
 * form and local time, and the fixed English texts made from them. Known date and tick pairs are
 * run in both directions, with the ends of the range and leap-day cases among them. The local-time
 * test pins the TZ variable first, since its results would otherwise depend on the machine.
 */
#include "host/core/Dates.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "EnvOverride.h"

using namespace host;

namespace {
// Runs the test under a fixed POSIX time zone and restores the old one.
class ZoneOverride {
public:
    // The member m_env has set TZ before this body runs, so tzset reads the new zone.
    explicit ZoneOverride(const char* tz) : m_env("TZ", tz) { ::tzset(); }

private:
    struct Reread {
        ~Reread() { ::tzset(); }
    } m_reread;  // destroyed last, after m_env has put the old zone back
    EnvOverride m_env;
};

DateTime date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    DateTime r;
    r.year = y;
    r.month = mo;
    r.day = d;
    r.hour = h;
    r.minute = mi;
    r.second = s;
    return r;
}
}  // namespace

TEST(DatesCivil, TicksAndCivilDatesAgree) {
    struct Case {
        DateTime d;
        int64_t ticks;
        const char* longDate;
    };
    // A second is 10,000,000 ticks, so the last whole second of year 9999 begins 9,999,999 ticks
    // before kMaxTicks. 2000 has a 29 February and 1900 has none, which tests the century rule.
    const Case cases[] = {
        {date(1, 1, 1), 0, "Monday, 01 January 0001"},
        {date(1970, 1, 1), Dates::kUnixEpochTicks, "Thursday, 01 January 1970"},
        {date(2000, 2, 29, 12), 630874224000000000, "Tuesday, 29 February 2000"},
        {date(2024, 12, 25, 23, 59, 58), 638707679980000000, "Wednesday, 25 December 2024"},
        {date(1900, 3, 1), 599317056000000000, "Thursday, 01 March 1900"},
        {date(9999, 12, 31, 23, 59, 59), Dates::kMaxTicks - 9999999, "Friday, 31 December 9999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.longDate);
        EXPECT_EQ(Dates::toTicks(c.d), c.ticks);
        DateTime back = Dates::fromTicks(c.ticks);
        // date() sets no weekday, so the day name in this text has to come from fromTicks.
        EXPECT_EQ(Dates::longDate(back), c.longDate);
        EXPECT_EQ(back.year, c.d.year);
        EXPECT_EQ(back.month, c.d.month);
        EXPECT_EQ(back.day, c.d.day);
        EXPECT_EQ(Dates::longTime(back), Dates::longTime(c.d));
    }
}

TEST(DatesCivil, OutOfRangeTicksGiveTheZeroDate) {
    for (int64_t t : {int64_t{-1}, Dates::kMaxTicks + 1, INT64_MIN}) {
        DateTime d = Dates::fromTicks(t);
        EXPECT_EQ(Dates::longDate(d) + " " + Dates::longTime(d), "Monday, 01 January 0001 00:00:00");
    }
}

TEST(DatesText, FixedEnglishForms) {
    DateTime d = date(2026, 7, 4, 9, 5, 3);
    // The weekday is filled in by hand because date() leaves it alone; 6 stands for Saturday.
    d.dayOfWeek = 6;
    EXPECT_EQ(Dates::longDate(d), "Saturday, 04 July 2026");
    EXPECT_EQ(Dates::longTime(d), "09:05:03");
    EXPECT_EQ(Dates::stamp(d), "2026-07-04_09-05-03");
}

TEST(DatesBinary, LocalKindFlagAndTicks) {
    int64_t ticks = 638707679980000000;
    int64_t binary = Dates::toLocalBinary(ticks);
    EXPECT_LT(binary, 0) << "bit 63 is set";
    // Shifting right by 62 leaves the top two bits, and binary 10 is 2.
    EXPECT_EQ(static_cast<uint64_t>(binary) >> 62, 2u) << "bit 62 is clear";
    EXPECT_EQ(Dates::ticksOfBinary(binary), ticks);
    EXPECT_EQ(Dates::ticksOfBinary(0), 0);
    EXPECT_EQ(Dates::ticksOfBinary(Dates::kTicksMask), 0) << "ticks past year 9999 read as the zero date";
    int64_t now = Dates::utcNowTicks();
    EXPECT_GT(now, Dates::toTicks(date(2020, 1, 1)));
    EXPECT_LT(now, Dates::toTicks(date(2200, 1, 1)));
}

TEST(DatesLocal, ZoneOffsetAppliedExceptToTheZeroDate) {
    ZoneOverride zone("XYZ-02");  // POSIX sign: two hours ahead of UTC
    // 23:30 UTC plus two hours crosses midnight, the month and the year at once.
    DateTime d = Dates::localFromUtcTicks(Dates::toTicks(date(2024, 12, 31, 23, 30)));
    EXPECT_EQ(Dates::longDate(d) + " " + Dates::longTime(d), "Wednesday, 01 January 2025 01:30:00");
    DateTime zero = Dates::localFromUtcTicks(0);
    EXPECT_EQ(Dates::longDate(zero) + " " + Dates::longTime(zero), "Monday, 01 January 0001 00:00:00");
    // This is -1 in Unix seconds; two hours on, it reads 01:59:59 on 1 January 1970.
    DateTime before1970 = Dates::localFromUtcTicks(Dates::toTicks(date(1969, 12, 31, 23, 59, 59)));
    EXPECT_EQ(Dates::stamp(before1970), "1970-01-01_01-59-59");
}
