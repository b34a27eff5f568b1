#include <gtest/gtest.h>

#include "ftpclient/FTPListParser.h"

using nsFTP::CFTPListParser;
using nsFTP::CListingEntry;
using Kind = CListingEntry::TimeKind;

namespace {

std::int64_t At(int year, int month, int day, int hour = 0, int minute = 0)
{
    return CFTPListParser::DayStart(year, month - 1, day) + hour * 3600 + minute * 60;
}

}  // namespace

TEST(FTPListParser, EachFormatIsReadRight)
{
    const std::int64_t now = At(2027, 1, 22, 10, 0);
    struct Case {
        const char* name;
        std::string line;
        std::string entryName;
        bool enterable;
        bool retrievable;
        std::int64_t size;
        Kind timeKind;
        std::int64_t time;
    };
    const Case cases[] = {
        {"UNIX file", "-rw-r--r--   1 owner    group        1234 Jan  5 12:30 notes.txt", "notes.txt", false, true,
         1234, Kind::LocalMinute, At(2027, 1, 5, 12, 30)},
        {"UNIX link with year", "lrwxrwxrwx   1 root     root           7 Mar  3  2019 bin -> usr/bin", "bin", true,
         true, 7, Kind::LocalDay, At(2019, 3, 3)},
        {"UNIX folder variant", "drwxrwxrwx               folder        2 May 10  1996 network", "network", true,
         false, 2, Kind::LocalDay, At(1996, 5, 10)},
        {"UNIX name with blanks", "-rw-r--r-- 1 u g 5 Feb 29 2024 a  b.zip", "a  b.zip", false, true, 5,
         Kind::LocalDay, At(2024, 2, 29)},
        {"UNIX size beyond 4 GiB", "-rw-r--r-- 1 u g 6442450944 Jan 5 9:05 big.zip", "big.zip", false, true,
         6442450944LL, Kind::LocalMinute, At(2027, 1, 5, 9, 5)},
        {"UNIX date after 2038", "-rw-r--r-- 1 u g 1 Jan 5 2040 late", "late", false, true, 1, Kind::LocalDay,
         At(2040, 1, 5)},
        {"UNIX no group", "-rw-r--r-- 1 owner 99 Jan 5 2020 x", "x", false, true, 99, Kind::LocalDay, At(2020, 1, 5)},
        {"EPLF folder", "+/,m1000000000,\tpub", "pub", true, false, -1, Kind::Absolute, 1000000000},
        {"EPLF file", "+i8388621.48594,m825718503,r,s280,\tdjb.html", "djb.html", false, true, 280, Kind::Absolute,
         825718503},
        {"Multinet folder", "CORE.DIR;1      1  8-SEP-1996 16:09 [SYSTEM] (RWE,RWE,RE,RE)", "CORE", true, false,
         -1, Kind::LocalMinute, At(1996, 9, 8, 16, 9)},
        {"Multinet file", "README.TXT;4  2  30-DEC-1996 17:44 [SYSTEM] (RWED,RWED,RE,RE)", "README.TXT", false,
         true, -1, Kind::LocalMinute, At(1996, 12, 30, 17, 44)},
        {"MS-DOS folder", "04-27-00  09:09PM       <DIR>          licensed", "licensed", true, false, -1,
         Kind::LocalMinute, At(2000, 4, 27, 21, 9)},
        {"MS-DOS file", "07-18-00  12:16AM                  589 readme.htm", "readme.htm", false, true, 589,
         Kind::LocalMinute, At(2000, 7, 18, 0, 16)},
        {"MS-DOS 1990s year", "11-02-98  10:00AM                    3 old.txt", "old.txt", false, true, 3,
         Kind::LocalMinute, At(1998, 11, 2, 10, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFTPListParser parser([now] { return now; });
        CListingEntry entry;
        ASSERT_TRUE(parser.Parse(entry, c.line));
        EXPECT_EQ(entry.name, c.entryName);
        EXPECT_EQ(entry.enterable, c.enterable);
        EXPECT_EQ(entry.retrievable, c.retrievable);
        EXPECT_EQ(entry.size, c.size);
        EXPECT_EQ(entry.timeKind, c.timeKind);
        EXPECT_EQ(entry.time, c.time);
    }
}

TEST(FTPListParser, UnixColumnsAndEplfFacts)
{
    CFTPListParser parser([] { return At(2027, 1, 22); });
    CListingEntry entry;
    ASSERT_TRUE(parser.Parse(entry, "-rw-r--r--   1 owner    group        1234 Jan  5 12:30 notes.txt"));
    EXPECT_EQ(entry.attributes, "-rw-r--r--");
    EXPECT_EQ(entry.linkCount, "1");
    EXPECT_EQ(entry.owner, "owner");
    EXPECT_EQ(entry.group, "group");
    ASSERT_TRUE(parser.Parse(entry, "drwxrwxrwx               folder        2 May 10  1996 network"));
    EXPECT_EQ(entry.linkCount, "folder");
    EXPECT_TRUE(entry.owner.empty());
    EXPECT_TRUE(entry.group.empty());
    ASSERT_TRUE(parser.Parse(entry, "+i8388621.48594,m825718503,r,s280,\tdjb.html"));
    EXPECT_EQ(entry.idKind, CListingEntry::IdKind::Unique);
    EXPECT_EQ(entry.id, "8388621.48594");
}

TEST(FTPListParser, YearOfADateWithoutOne)
{
    struct Case {
        const char* name;
        std::string line;
        int year;
    };
    const Case cases[] = {
        {"a month back is last year", "-rw-r--r-- 1 u g 1 Dec 25 10:00 a", 2026},
        {"next week is this year", "-rw-r--r-- 1 u g 1 Jan 30 10:00 a", 2027},
        {"earlier this month is this year", "-rw-r--r-- 1 u g 1 Jan 2 10:00 a", 2027},
        {"eleven months back is last year", "-rw-r--r-- 1 u g 1 Mar 1 10:00 a", 2026},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFTPListParser parser([] { return At(2027, 1, 22, 10, 0); });
        CListingEntry entry;
        ASSERT_TRUE(parser.Parse(entry, c.line));
        EXPECT_GE(entry.time, CFTPListParser::DayStart(c.year, 0, 1));
        EXPECT_LT(entry.time, CFTPListParser::DayStart(c.year + 1, 0, 1));
    }
}

TEST(FTPListParser, IncompleteOrUnknownLinesAreRejected)
{
    const char* const lines[] = {
        "total 12",
        "x",
        "",
        "+/,m1000000000,pub",  // EPLF without its TAB
        "-rw-r--r-- 1 u g 5 Jan 5 12",  // time token too short
        "-rw-r--r-- 1 u g 5 Jan 5 2020",  // no name
        "-rw-r--r-- 1 u g 5",  // ends before the date
        "CORE.DIR;1 1 8-XYZ-1996 16:09 [SYSTEM]",  // not a month
        "CORE.DIR;1 1 8-SEP-1996",  // ends before the time
        "04-27-00  09:09PM       <DIR>",  // no name
        "04-27-00",  // ends before the time
    };
    CFTPListParser parser([] { return At(2027, 1, 22); });
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        CListingEntry entry;
        EXPECT_FALSE(parser.Parse(entry, line));
    }
}
