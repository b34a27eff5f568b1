#include "core/common/Formatting.h"

#include <cmath>
#include <iterator>

#include <wx/arrstr.h>
#include <wx/translation.h>

#include "core/common/Paths.h"
#include "platform/Clock.h"
#include "platform/RandomSource.h"

namespace {

// The hour on the 12-hour clock: midnight and noon are 12.
int TwelveHour(int hour)
{
    return hour % 12 == 0 ? 12 : hour % 12;
}

// The hour as stored date-times have always written it: midnight is 00, so texts written
// before keep matching.
int StoredTwelveHour(int hour)
{
    return hour < 13 ? hour : hour - 12;
}

const char* Meridiem(int hour)
{
    return hour < 12 ? "AM" : "PM";
}

// TRANSLATORS: the form of a date with its time in lists: %d day, %m month, %Y year,
// %H hour 00-23, %I hour 01-12, %M minute, %p AM or PM.
// xgettext:no-c-format
const char* const kDateTimeForm = wxTRANSLATE("%d/%m/%Y - %I:%M %p");
// TRANSLATORS: the form of a time of day: as the date with its time, %S for the seconds.
// xgettext:no-c-format
const char* const kTimeForm = wxTRANSLATE("%I:%M:%S%p");

// TRANSLATORS: the form of a date: as the date with its time.
// xgettext:no-c-format
const char* const kDateForm = wxTRANSLATE("%d/%m/%Y");
// TRANSLATORS: the form of a time of day without seconds: as the date with its time.
// xgettext:no-c-format
const char* const kShortTimeForm = wxTRANSLATE("%I:%M %p");

enum class Clock12 { Shown, Stored };

// `form` filled in with the parts of `time`; any other character stays as it is.
wxString ClockText(const wxDateTime& time, const wxString& form, Clock12 hours = Clock12::Shown)
{
    const wxDateTime::Tm tm = time.GetTm();
    wxString text;
    for (size_t i = 0; i < form.length(); ++i) {
        if (form[i] != '%' || i + 1 == form.length()) {
            text += form[i];
            continue;
        }
        switch (static_cast<char>(form[++i].GetValue())) {
        case 'd': text += wxString::Format("%02d", tm.mday); break;
        case 'm': text += wxString::Format("%02d", tm.mon + 1); break;
        case 'Y': text += wxString::Format("%d", tm.year); break;
        case 'H': text += wxString::Format("%02d", tm.hour); break;
        case 'I':
            text += wxString::Format("%02d", hours == Clock12::Shown ? TwelveHour(tm.hour) : StoredTwelveHour(tm.hour));
            break;
        case 'M': text += wxString::Format("%02d", tm.min); break;
        case 'S': text += wxString::Format("%02d", tm.sec); break;
        case 'p': text += Meridiem(tm.hour); break;
        default: text += '%'; text += form[i]; break;
        }
    }
    return text;
}

wxString DecimalSign()
{
    return wxGetTranslation(wxTRANSLATE_IN_CONTEXT("decimal sign", "."), wxString(), "decimal sign");
}

// The digits of `value` in groups of three, set apart by the language's grouping sign.
wxString GroupedDigits(uint64_t value)
{
    const wxString digits = wxString::Format("%llu", static_cast<unsigned long long>(value));
    const wxString sign = wxGetTranslation(wxTRANSLATE_IN_CONTEXT("digit grouping", ","), wxString(), "digit grouping");
    wxString text;
    for (size_t i = 0; i < digits.length(); ++i) {
        if (i > 0 && (digits.length() - i) % 3 == 0)
            text += sign;
        text += digits[i];
    }
    return text;
}

// `tenths` / 10 with one decimal, as "654.3".
wxString TenthsText(uint64_t tenths)
{
    return GroupedDigits(tenths / 10) + DecimalSign() + wxString::Format("%d", static_cast<int>(tenths % 10));
}

}  // namespace

wxString FormatDate(const wxDateTime& time)
{
    const wxDateTime::Tm tm = time.GetTm();
    return wxString::Format("%02d/%02d/%d", tm.mday, tm.mon + 1, tm.year);
}

wxString FormatDateTime(const wxDateTime& time)
{
    return ClockText(time, wxGetTranslation(kDateTimeForm));
}

wxString FormatTime(const wxDateTime& time)
{
    return ClockText(time, wxGetTranslation(kTimeForm));
}

wxString FormatStoredDateTime(const wxDateTime& time)
{
    return ClockText(time, kDateTimeForm, Clock12::Stored);
}

wxString FormatDuration(int32_t seconds)
{
    const long s = seconds;
    return wxString::Format("%02ld:%02ld:%02ld", s / 3600, (s % 3600) / 60, s % 60);
}

wxString CurrentTimestamp()
{
    return FormatTimestamp(Clock::Get().Now());
}

wxString FormatTimestamp(const wxDateTime& time)
{
    const wxDateTime::Tm tm = time.GetTm();
    return wxString::Format("%02d-%02d-%04d-%02d-%02d-%02d", tm.mday, tm.mon + 1, tm.year, tm.hour,
                            tm.min, tm.sec);
}

wxString FormatSize(int64_t bytes)
{
    // The scaling is done in single precision on purpose: 1,073,741,823 rounds up to
    // 2^30 and prints as "1024.00 MB", which users have seen for years.
    const float value = static_cast<float>(static_cast<double>(bytes));
    if (bytes < 1048576)
        return wxString::Format("%.02f KB", static_cast<double>(value * 0x1p-10f));
    if (bytes < 1073741824)
        return wxString::Format("%.02f MB", static_cast<double>(value * 0x1p-20f));
    return wxString::Format("%.02f GB", static_cast<double>(value * 0x1p-30f));
}

wxString ShownDecimalSign()
{
    return DecimalSign();
}

wxString ShownCount(uint64_t value)
{
    return GroupedDigits(value);
}

wxString ShownSize(int64_t bytes)
{
    if (bytes < 1024) {
        const long count = bytes < 0 ? 0 : static_cast<long>(bytes);
        return wxString::Format(wxPLURAL("%ld byte", "%ld bytes", count), count);
    }
    static const char* const kUnits[] = {wxTRANSLATE("%s KB"), wxTRANSLATE("%s MB"), wxTRANSLATE("%s GB"),
                                         wxTRANSLATE("%s TB")};
    // The unit is chosen after rounding, so 1,048,575 bytes are "1.0 MB", not "1024.0 KB".
    const double value = static_cast<double>(bytes);
    size_t unit = 0;
    double scale = 1024.0;
    uint64_t tenths = static_cast<uint64_t>(std::llround(value * 10.0 / scale));
    while (tenths >= 10240 && unit + 1 < std::size(kUnits)) {
        ++unit;
        scale *= 1024.0;
        tenths = static_cast<uint64_t>(std::llround(value * 10.0 / scale));
    }
    return wxString::Format(wxGetTranslation(kUnits[unit]), TenthsText(tenths));
}

wxString ShownPercentNumber(double percent)
{
    const long long whole = std::llround(percent);
    const bool hidesTheRest = (whole == 0 && percent > 0) || (whole == 100 && percent < 100);
    if (!hidesTheRest)
        return whole < 0 ? "-" + GroupedDigits(static_cast<uint64_t>(-whole)) : GroupedDigits(static_cast<uint64_t>(whole));
    // Rounded down near 100 and up near 0, so a share that is not all or nothing never shows as one.
    const double tenths = whole == 100 ? std::floor(percent * 10.0) : std::ceil(percent * 10.0);
    return TenthsText(static_cast<uint64_t>(tenths));
}

wxString ShownPercent(double percent)
{
    // TRANSLATORS: a percentage; %s is the number.
    return wxString::Format(_("%s%%"), ShownPercentNumber(percent));
}

wxString ShownFixed2(double value)
{
    const double hundredths = std::round(std::fabs(value) * 100.0);
    // Beyond this a double no longer holds every hundredth; no number shown comes near it.
    if (!(hundredths < 1e17))
        return wxString::Format("%.2f", value);
    const auto whole = static_cast<uint64_t>(hundredths);
    return (value < 0 && whole != 0 ? "-" : "") + GroupedDigits(whole / 100) + DecimalSign() +
           wxString::Format("%02d", static_cast<int>(whole % 100));
}

wxString ShownDate(const wxDateTime& time)
{
    return ClockText(time, ShownDateForm());
}

wxString ShownDateForm()
{
    return wxGetTranslation(kDateForm);
}

wxString ShownTime(const wxDateTime& time)
{
    return ClockText(time, wxGetTranslation(kShortTimeForm));
}

wxString ShownDateRange(const wxDateTime& first, const wxDateTime& last)
{
    if (first.IsSameDate(last))
        return ShownDate(first);
    return ShownDate(first) + wxString::FromUTF8(" \xE2\x80\x93 ") + ShownDate(last);
}

wxString ShownDuration(int64_t seconds)
{
    if (seconds < 0)
        seconds = 0;
    const auto part = [](const wxString& form, int64_t value) {
        return wxString::Format(form, static_cast<long long>(value));
    };
    const int64_t minutes = seconds / 60;
    const int64_t hours = seconds / 3600;
    const int64_t days = seconds / 86400;
    wxString text;
    if (days > 0) {
        const long count = static_cast<long>(days);
        text = wxString::Format(wxPLURAL("%ld day", "%ld days", count), count);
        if (hours % 24 != 0)
            text += " " + part(_("%lld h"), hours % 24);
    } else if (hours > 0) {
        text = part(_("%lld h"), hours);
        if (minutes % 60 != 0)
            text += " " + part(_("%lld min"), minutes % 60);
    } else if (minutes > 0) {
        text = part(_("%lld min"), minutes);
        if (seconds % 60 != 0)
            text += " " + part(_("%lld s"), seconds % 60);
    } else if (seconds > 0) {
        text = part(_("%lld s"), seconds);
    } else {
        text = _("under 1 s");  // whole seconds are counted: a run that took none still took time
    }
    return text;
}

wxString ShownCountdown(int64_t seconds)
{
    if (seconds < 0)
        seconds = 0;
    const auto s = static_cast<long long>(seconds);
    if (s < 3600)
        return wxString::Format("%lld:%02lld", s / 60, s % 60);
    return wxString::Format("%lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
}

wxString ShownStoredTime(const wxString& stored)
{
    wxString clock = stored;
    int shift = -1;  // none: a 24-hour time
    if (clock.EndsWith("AM") || clock.EndsWith("PM")) {
        shift = clock.EndsWith("PM") ? 12 : 0;
        clock = clock.Left(clock.length() - 2).Strip(wxString::trailing);
    }
    const wxArrayString parts = wxSplit(clock, ':', '\0');
    if (parts.size() != 3)
        return stored;
    long value[3] = {};
    for (size_t i = 0; i < 3; ++i)
        if (parts[i].length() != 2 || !parts[i].IsNumber() || !parts[i].ToLong(&value[i]))
            return stored;
    long hour = value[0];
    if (shift >= 0) {
        if (hour > 12)
            return stored;
        hour = hour % 12 + shift;  // 12 AM and 00 AM are midnight, 12 PM is noon
    }
    if (hour > 23 || value[1] > 59 || value[2] > 59)
        return stored;
    const wxDateTime time(static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(value[1]),
                          static_cast<wxDateTime::wxDateTime_t>(value[2]));
    return ShownTime(time);
}

wxString ShownStoredDuration(const wxString& stored)
{
    const wxArrayString parts = wxSplit(stored, ':', '\0');
    if (parts.size() != 3)
        return stored;
    int64_t value[3] = {};
    for (size_t i = 0; i < 3; ++i) {
        if (parts[i].empty() || parts[i].length() > 9 || !parts[i].IsNumber() || parts[i].Contains("-") ||
            parts[i].Contains("+"))
            return stored;
        value[i] = static_cast<int64_t>(StringToUInt64(parts[i]));
    }
    if (value[1] > 59 || value[2] > 59)
        return stored;
    return ShownDuration(value[0] * 3600 + value[1] * 60 + value[2]);
}

wxString NumberToString(uint64_t value)
{
    return wxString::Format("%llu", static_cast<unsigned long long>(value));
}

uint64_t StringToUInt64(const wxString& text)
{
    auto it = text.begin();
    const auto end = text.end();
    auto isSpace = [](wxUniChar c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    while (it != end && isSpace(*it))
        ++it;
    bool negative = false;
    if (it != end && (*it == '+' || *it == '-')) {
        negative = *it == '-';
        ++it;
    }
    uint64_t value = 0;
    bool anyDigit = false;
    for (; it != end && *it >= '0' && *it <= '9'; ++it) {
        const unsigned digit = static_cast<unsigned>((*it).GetValue() - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return 0;
        value = value * 10 + digit;
        anyDigit = true;
    }
    if (!anyDigit)
        return 0;
    return negative ? static_cast<uint64_t>(0) - value : value;
}

wxString BoolToString(bool value)
{
    return value ? "1" : "0";
}

bool StringToBool(const wxString& text)
{
    return !(text.empty() || text == "0");
}

wxString ReplaceSpacesAndColons(const wxString& text)
{
    wxString result = text;
    result.Replace(" ", "_");
    result.Replace(":", "_");
    return result;
}

bool ContainsInvalidNameChars(const wxString& name)
{
    return name.find_first_of("/:?*\"<>|") != wxString::npos;
}

wxString RandomLetters(int count)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz";
    wxString result;
    if (count <= 0)
        return result;
    result.reserve(static_cast<size_t>(count));
    RandomSource& random = RandomSource::Get();
    unsigned char buffer[64];
    size_t used = sizeof buffer;
    while (result.length() < static_cast<size_t>(count)) {
        if (used == sizeof buffer) {
            random.Fill(buffer, sizeof buffer);
            used = 0;
        }
        const unsigned char byte = buffer[used++];
        if (byte < 234)  // 9 * 26: larger bytes would favour the first letters
            result += kLetters[byte % 26];
    }
    return result;
}

std::vector<wxString> ParseExtensionList(const wxString& filter)
{
    std::vector<wxString> items;
    size_t dotFrom = 0;
    size_t commaFrom = 0;
    for (;;) {
        const size_t dot = dotFrom <= filter.length() ? filter.find('.', dotFrom) : wxString::npos;
        size_t comma = commaFrom <= filter.length() ? filter.find(',', commaFrom) : wxString::npos;
        if (dot == wxString::npos && comma == wxString::npos)
            break;
        if (dot == wxString::npos) {
            items.emplace_back();
            dotFrom = 0;
            commaFrom = comma + 1;
            continue;
        }
        if (comma == wxString::npos)
            comma = filter.length();
        items.push_back(comma > dot ? filter.Mid(dot, comma - dot) : filter.Mid(dot));
        dotFrom = dot + 1;
        commaFrom = comma + 1;
    }
    return items;
}

std::vector<int32_t> ParseNumberList(const wxString& text)
{
    std::vector<int32_t> numbers;
    size_t from = 0;
    for (;;) {
        const size_t comma = text.find(',', from);
        const wxString item = comma == wxString::npos ? text.Mid(from) : text.Mid(from, comma - from);
        numbers.push_back(static_cast<int32_t>(static_cast<uint32_t>(StringToUInt64(item))));
        if (comma == wxString::npos)
            break;
        from = comma + 1;
    }
    return numbers;
}

bool ExtensionInList(const wxString& path, const wxString& filter)
{
    const wxString name = GetLastPathComponent(path);
    const size_t dot = name.find_last_of('.');
    const wxString extension = dot == wxString::npos ? wxString() : name.Mid(dot);
    for (const wxString& item : ParseExtensionList(filter)) {
        if (item == extension)
            return true;
    }
    return false;
}
