#include "ftpclient/FTPListParser.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <ctime>

namespace nsFTP {

namespace {

constexpr std::int64_t kYearWindow = 350LL * 24 * 3600;  // a date without a year lies at most this far back

bool IsNumber(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Unsigned decimal prefix of text; stops at the first non-digit.
std::int64_t Number(const std::string& text)
{
    std::int64_t value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        if (value < (INT64_MAX - 9) / 10)
            value = value * 10 + (c - '0');
    }
    return value;
}

std::int64_t SizeOf(const std::string& text)
{
    return IsNumber(text) ? Number(text) : -1;
}

// A cursor over one line for the column-by-column formats.
struct Cursor {
    const std::string& line;
    std::size_t pos = 0;
    bool AtEnd() const { return pos >= line.size(); }
    void SkipBlanks()
    {
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
    }
    void SkipAny(char c)
    {
        while (pos < line.size() && line[pos] == c)
            ++pos;
    }
    // Text up to (not including) one of `stops`, which is then skipped once; false when
    // the line ends first and `endOk` is false.
    bool ReadUntil(const char* stops, std::string& out, bool endOk = false)
    {
        const std::size_t start = pos;
        const std::size_t stop = line.find_first_of(stops, pos);
        if (stop == std::string::npos) {
            if (!endOk)
                return false;
            out = line.substr(start);
            pos = line.size();
            return true;
        }
        out = line.substr(start, stop - start);
        pos = stop;
        return true;
    }
};

}  // namespace

CFTPListParser::CFTPListParser(std::function<std::int64_t()> now) : m_Now(std::move(now))
{
    if (!m_Now)
        m_Now = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
}

std::int64_t CFTPListParser::DayStart(std::int64_t year, int month, int day)
{
    // Days from civil (Howard Hinnant's algorithm), month 1–12 inside.
    const int m = month + 1;
    year -= m <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yoe = year - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return (era * 146097 + doe - 719468) * 86400;
}

int CFTPListParser::MonthIndex(const std::string& text)
{
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec"};
    if (text.size() != 3)
        return -1;
    std::string lower;
    for (char c : text)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int i = 0; i < 12; ++i)
        if (lower == kMonths[i])
            return i;
    return -1;
}

std::int64_t CFTPListParser::GuessTime(int month, int day, int hours, int minutes)
{
    const std::int64_t now = m_Now();
    if (m_CurrentYear < 0) {
        const std::time_t t = static_cast<std::time_t>(now);
        std::tm utc{};
        gmtime_r(&t, &utc);
        m_CurrentYear = utc.tm_year + 1900;
    }
    const std::int64_t clock = hours * 3600LL + minutes * 60LL;
    std::int64_t year = m_CurrentYear - 1;
    for (int i = 0; i < 101; ++i, ++year) {
        const std::int64_t when = DayStart(year, month, day) + clock;
        if (when > now - kYearWindow)
            return when;
    }
    return DayStart(year, month, day) + clock;
}

bool CFTPListParser::Parse(CListingEntry& entry, const std::string& rawLine)
{
    entry = CListingEntry();
    std::string line = rawLine;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.size() <= 1)
        return false;
    const char first = line[0];
    if (first == '+')
        return ParseEplf(entry, line);
    if (first == '-' || first == 'b' || first == 'c' || first == 'd' || first == 'l' || first == 'p' || first == 's')
        return ParseUnix(entry, line);
    if (line.find(';') != std::string::npos)
        return ParseMultinet(entry, line);
    if (std::isdigit(static_cast<unsigned char>(first)))
        return ParseMsDos(entry, line);
    return false;
}

bool CFTPListParser::ParseEplf(CListingEntry& entry, const std::string& line)
{
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos)
        return false;
    std::size_t start = 1;
    for (std::size_t comma = line.find(',', start); comma != std::string::npos && comma < tab;
         comma = line.find(',', start)) {
        const std::string fact = line.substr(start, comma - start);
        start = comma + 1;
        if (fact.empty())
            continue;
        const std::string rest = fact.substr(1);
        switch (fact[0]) {
        case '/':
            entry.enterable = true;
            break;
        case 'r':
            entry.retrievable = true;
            break;
        case 's':
            entry.sizeKind = CListingEntry::SizeKind::Bytes;
            entry.size = SizeOf(rest);
            break;
        case 'm':
            entry.timeKind = CListingEntry::TimeKind::Absolute;
            entry.time = Number(rest);
            break;
        case 'i':
            entry.idKind = CListingEntry::IdKind::Unique;
            entry.id = rest;
            break;
        default:
            break;
        }
    }
    entry.name = line.substr(tab + 1);
    return true;
}

bool CFTPListParser::ParseUnix(CListingEntry& entry, const std::string& line)
{
    switch (line[0]) {
    case '-':
        entry.retrievable = true;
        break;
    case 'd':
        entry.enterable = true;
        break;
    case 'l':
        entry.enterable = entry.retrievable = true;
        break;
    default:
        break;
    }

    enum State { Attributes, Links, Owner, GroupOrSize, SizeUntilMonth, Day, TimeOrYear };
    State state = Attributes;
    int month = -1;
    int day = 0;
    std::size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
        if (pos >= line.size())
            break;
        const std::size_t end = std::min(line.find(' ', pos), line.size());
        const std::string token = line.substr(pos, end - pos);
        pos = end;
        switch (state) {
        case Attributes:
            entry.attributes = token;
            state = Links;
            break;
        case Links:
            entry.linkCount = token;
            // "drwxrwxrwx folder 2 May 10 1996 name": no owner or group columns.
            state = token.size() == 6 && token[0] == 'f' ? SizeUntilMonth : Owner;
            break;
        case Owner:
            entry.owner = token;
            state = GroupOrSize;
            break;
        case GroupOrSize:
            if (IsNumber(token))
                entry.size = Number(token);
            else
                entry.group = token;
            state = SizeUntilMonth;
            break;
        case SizeUntilMonth:
            month = MonthIndex(token);
            if (month < 0)
                entry.size = SizeOf(token);
            else
                state = Day;
            break;
        case Day:
            day = static_cast<int>(Number(token));
            state = TimeOrYear;
            break;
        case TimeOrYear: {
            if ((token.size() == 4 && token[1] == ':') || (token.size() == 5 && token[2] == ':')) {
                const std::size_t colon = token.find(':');
                entry.timeKind = CListingEntry::TimeKind::LocalMinute;
                entry.time = GuessTime(month, day, static_cast<int>(Number(token.substr(0, colon))),
                                       static_cast<int>(Number(token.substr(colon + 1))));
            } else if (token.size() >= 4) {
                entry.timeKind = CListingEntry::TimeKind::LocalDay;
                entry.time = DayStart(Number(token), month, day);
            } else {
                return false;
            }
            // The name is everything after the one blank that follows this token.
            if (pos + 1 >= line.size())
                return false;
            std::string name = line.substr(pos + 1);
            if (line[0] == 'l') {
                const std::size_t arrow = name.find(" -> ");
                if (arrow != std::string::npos)
                    name.erase(arrow);
            }
            if ((line[1] == ' ' || line[1] == '[') && name.compare(0, 3, "   ") == 0)
                name.erase(0, 3);
            entry.name = name;
            entry.sizeKind = CListingEntry::SizeKind::Bytes;
            return !entry.name.empty();
        }
        }
    }
    return false;
}

bool CFTPListParser::ParseMultinet(CListingEntry& entry, const std::string& line)
{
    const std::size_t semicolon = line.find(';');
    std::string name = line.substr(0, semicolon);
    if (name.size() >= 5 && name.compare(name.size() - 4, 4, ".DIR") == 0) {
        entry.enterable = true;
        name.erase(name.size() - 4);
    } else {
        entry.retrievable = true;
    }
    entry.name = name;

    Cursor c{line, semicolon};
    std::string ignored, dayText, monthText, yearText, hourText, minuteText;
    if (!c.ReadUntil(" ", ignored))
        return false;
    c.SkipBlanks();
    if (!c.ReadUntil(" ", ignored))  // the size in blocks
        return false;
    c.SkipBlanks();
    if (!c.ReadUntil("-", dayText))
        return false;
    ++c.pos;
    if (!c.ReadUntil("-", monthText))
        return false;
    ++c.pos;
    if (!c.ReadUntil(" ", yearText))
        return false;
    c.SkipBlanks();
    if (!c.ReadUntil(":", hourText))
        return false;
    c.SkipAny(':');
    if (c.AtEnd() || !c.ReadUntil(": ", minuteText, true) || minuteText.empty())
        return false;
    const int month = MonthIndex(monthText);
    if (month < 0)
        return false;
    entry.timeKind = CListingEntry::TimeKind::LocalMinute;
    entry.time = DayStart(Number(yearText), month, static_cast<int>(Number(dayText))) + Number(hourText) * 3600 +
                 Number(minuteText) * 60;
    return !entry.name.empty();
}

bool CFTPListParser::ParseMsDos(CListingEntry& entry, const std::string& line)
{
    Cursor c{line};
    std::string monthText, dayText, yearText, hourText, minuteText, sizeText;
    if (!c.ReadUntil("-", monthText))
        return false;
    ++c.pos;
    if (!c.ReadUntil("-", dayText))
        return false;
    ++c.pos;
    if (!c.ReadUntil(" ", yearText))
        return false;
    std::int64_t year = Number(yearText);
    if (year < 50)
        year += 2000;
    if (year < 1000)
        year += 1900;
    c.SkipBlanks();
    if (!c.ReadUntil(":", hourText))
        return false;
    c.SkipAny(':');
    if (!c.ReadUntil("AP", minuteText))
        return false;
    std::int64_t hour = Number(hourText);
    if (hour == 12)
        hour = 0;
    if (line[c.pos] == 'P')
        hour += 12;
    ++c.pos;
    if (!c.AtEnd() && line[c.pos] == 'M')
        ++c.pos;
    c.SkipBlanks();
    if (c.AtEnd())
        return false;
    if (line[c.pos] == '<') {
        entry.enterable = true;
        if (!c.ReadUntil(" ", sizeText))
            return false;
    } else {
        if (!c.ReadUntil(" ", sizeText))
            return false;
        entry.sizeKind = CListingEntry::SizeKind::Bytes;
        entry.size = SizeOf(sizeText);
        entry.retrievable = true;
    }
    c.SkipBlanks();
    if (c.AtEnd())
        return false;
    entry.name = line.substr(c.pos);
    const int month = static_cast<int>(Number(monthText)) - 1;
    if (month < 0 || month > 11)
        return false;
    entry.timeKind = CListingEntry::TimeKind::LocalMinute;
    entry.time = DayStart(year, month, static_cast<int>(Number(dayText))) + hour * 3600 + Number(minuteText) * 60;
    return true;
}

}  // namespace nsFTP
