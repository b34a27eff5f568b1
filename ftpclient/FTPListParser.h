#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace nsFTP {

// One line of a directory listing, parsed. Sizes and times are 64-bit.
struct CListingEntry {
    enum class SizeKind { None = 0, Bytes = 1 };
    enum class TimeKind { None = 0, Absolute = 1, LocalMinute = 2, LocalDay = 3 };
    enum class IdKind { None = 0, Unique = 1 };

    std::string name;
    bool enterable = false;    // may be changed into (folders and links)
    bool retrievable = false;  // may be downloaded (plain files and links)
    SizeKind sizeKind = SizeKind::None;
    std::int64_t size = -1;
    TimeKind timeKind = TimeKind::None;
    std::int64_t time = 0;  // seconds from 1970-01-01 00:00; server-local for kinds 2 and 3
    std::string attributes;
    std::string linkCount;
    std::string owner;
    std::string group;
    IdKind idKind = IdKind::None;
    std::string id;
};

// Reads one line of a listing in the EPLF, UNIX long-listing ("ls -l", with the
// "folder" variant and symbolic links), Multinet/VMS or MS-DOS format. A date written
// without a year gets the year that puts it less than 350 days before now, or after now.
// One parser per thread; the clock is read once, at the first date without a year.
class CFTPListParser {
public:
    // `now` gives the current time in seconds from 1970-01-01 00:00 UTC (tests pass a fixed one).
    explicit CFTPListParser(std::function<std::int64_t()> now = {});
    virtual ~CFTPListParser() = default;

    // Resets `entry`, then fills it; true when the line was recognised and complete.
    virtual bool Parse(CListingEntry& entry, const std::string& line);

    // Seconds from 1970-01-01 to the start of the day (month 0 = January; proleptic Gregorian).
    static std::int64_t DayStart(std::int64_t year, int month, int day);
    // 0–11 for a three-letter English month name in any case, -1 otherwise.
    static int MonthIndex(const std::string& text);

private:
    bool ParseEplf(CListingEntry& entry, const std::string& line);
    bool ParseUnix(CListingEntry& entry, const std::string& line);
    bool ParseMultinet(CListingEntry& entry, const std::string& line);
    bool ParseMsDos(CListingEntry& entry, const std::string& line);
    std::int64_t GuessTime(int month, int day, int hours, int minutes);  // year guessed

    std::function<std::int64_t()> m_Now;
    std::int64_t m_CurrentYear = -1;
};

}  // namespace nsFTP
