#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "core/common/Formatting.h"
#include "platform/Clock.h"
#include "tests/support/TestSupport.h"

namespace {

wxDateTime At(int day, wxDateTime::Month month, int year, int hour, int minute, int second)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), month, year,
                      static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute),
                      static_cast<wxDateTime::wxDateTime_t>(second));
}

class FixedClock final : public Clock {
public:
    explicit FixedClock(const wxDateTime& now) : m_now(now) {}
    wxDateTime Now() const override { return m_now; }

private:
    wxDateTime m_now;
};

}  // namespace

TEST(Formatting, DateAndTimeForms)
{
    using F = wxString (*)(const wxDateTime&);
    const struct {
        const char* name;
        F format;
        wxDateTime time;
        const char* expected;
    } kCases[] = {
        {"date", FormatDate, At(5, wxDateTime::Mar, 2024, 14, 7, 9), "05/03/2024"},
        {"date, two-digit day", FormatDate, At(31, wxDateTime::Dec, 1999, 0, 0, 0), "31/12/1999"},
        {"time, no blank before PM", FormatTime, At(5, wxDateTime::Mar, 2024, 21, 4, 9), "09:04:09PM"},
        {"timestamp is 24-hour", FormatTimestamp, At(5, wxDateTime::Mar, 2024, 14, 7, 9), "05-03-2024-14-07-09"},
        {"timestamp pads the year", FormatTimestamp, At(1, wxDateTime::Jan, 999, 0, 0, 0), "01-01-0999-00-00-00"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.format(c.time), c.expected);
    }
}

// Every form with a clock, through the hours where a 12-hour clock goes wrong: the hour after
// midnight is 12 AM where shown, and stays 00 AM in the stored form that texts already on disk
// were written in; the German catalogue's forms keep the 24-hour clock.
TEST(Formatting, TwelveHourClockAroundMidnightAndNoon)
{
    using F = wxString (*)(const wxDateTime&);
    const struct {
        const char* form;
        F format;
        const char* expected[5];  // 00:07, 11:59, 12:30, 13:05, 23:59 (seconds 09)
    } kForms[] = {
        {"date-time", FormatDateTime,
         {"05/03/2024 - 12:07 AM", "05/03/2024 - 11:59 AM", "05/03/2024 - 12:30 PM", "05/03/2024 - 01:05 PM",
          "05/03/2024 - 11:59 PM"}},
        {"time", FormatTime, {"12:07:09AM", "11:59:09AM", "12:30:09PM", "01:05:09PM", "11:59:09PM"}},
        {"short time", ShownTime, {"12:07 AM", "11:59 AM", "12:30 PM", "01:05 PM", "11:59 PM"}},
        {"stored date-time", FormatStoredDateTime,
         {"05/03/2024 - 00:07 AM", "05/03/2024 - 11:59 AM", "05/03/2024 - 12:30 PM", "05/03/2024 - 01:05 PM",
          "05/03/2024 - 11:59 PM"}},
    };
    const int kHours[5][2] = {{0, 7}, {11, 59}, {12, 30}, {13, 5}, {23, 59}};
    const auto check = [&](const auto& forms) {
        for (const auto& form : forms)
            for (size_t i = 0; i < std::size(kHours); ++i) {
                SCOPED_TRACE(std::string(form.form) + " " + std::to_string(kHours[i][0]) + ":" + std::to_string(kHours[i][1]));
                EXPECT_EQ(form.format(At(5, wxDateTime::Mar, 2024, kHours[i][0], kHours[i][1], 9)), form.expected[i]);
            }
    };
    check(kForms);

    ScopedTranslations german(
        {{"%d/%m/%Y - %I:%M %p", "%d.%m.%Y, %H:%M"}, {"%I:%M:%S%p", "%H:%M:%S"}, {"%I:%M %p", "%H:%M"}});
    decltype(kForms) kGerman = {
        {"German date-time", FormatDateTime,
         {"05.03.2024, 00:07", "05.03.2024, 11:59", "05.03.2024, 12:30", "05.03.2024, 13:05", "05.03.2024, 23:59"}},
        {"German time", FormatTime, {"00:07:09", "11:59:09", "12:30:09", "13:05:09", "23:59:09"}},
        {"German short time", ShownTime, {"00:07", "11:59", "12:30", "13:05", "23:59"}},
        kForms[3],  // stored: one form in every language
    };
    check(kGerman);
}

// Times written before the hour after midnight became 12 AM read as they always did.
TEST(Formatting, StoredTimesOfEitherMidnightFormRead)
{
    const struct {
        const char* stored;
        const char* shown;
    } kCases[] = {
        {"00:05:09AM", "12:05 AM"}, {"12:05:09AM", "12:05 AM"}, {"11:59:00AM", "11:59 AM"},
        {"12:30:00PM", "12:30 PM"}, {"01:05:00PM", "01:05 PM"},
        {"00:05:09", "12:05 AM"},   {"23:59:00", "11:59 PM"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(ShownStoredTime(c.stored), c.shown) << c.stored;
}

// The shown date-times and times take the interface language's clock from its catalogue;
// the stored form stays the English one.
TEST(Formatting, ShownTimesFollowTheInterfaceLanguage)
{
    ScopedTranslations german({{"%d/%m/%Y - %I:%M %p", "%d.%m.%Y, %H:%M"}, {"%I:%M:%S%p", "%H:%M:%S Uhr"}});
    const wxDateTime evening = At(5, wxDateTime::Mar, 2024, 18, 34, 9);
    EXPECT_EQ(FormatDateTime(evening), "05.03.2024, 18:34");
    EXPECT_EQ(FormatDateTime(At(5, wxDateTime::Mar, 2024, 0, 7, 0)), "05.03.2024, 00:07");
    EXPECT_EQ(FormatStoredDateTime(At(5, wxDateTime::Mar, 2024, 0, 7, 0)), "05/03/2024 - 00:07 AM");
    EXPECT_EQ(FormatTime(evening), "18:34:09 Uhr");
    EXPECT_EQ(FormatStoredDateTime(evening), "05/03/2024 - 06:34 PM");
    EXPECT_EQ(FormatDate(evening), "05/03/2024");
}

TEST(Formatting, CurrentTimestampReadsTheClock)
{
    FixedClock clock(At(5, wxDateTime::Mar, 2024, 14, 7, 9));
    ScopedInstance<Clock> use{clock};
    EXPECT_EQ(CurrentTimestamp(), "05-03-2024-14-07-09");
}

TEST(Formatting, Durations)
{
    const struct {
        int32_t seconds;
        const char* expected;
    } kCases[] = {{0, "00:00:00"}, {59, "00:00:59"}, {3725, "01:02:05"}, {86399, "23:59:59"}, {360000, "100:00:00"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(FormatDuration(c.seconds), c.expected);
    }
}

TEST(Formatting, Sizes)
{
    const struct {
        int64_t bytes;
        const char* expected;
    } kCases[] = {
        {0, "0.00 KB"},
        {1023, "1.00 KB"},
        {1536, "1.50 KB"},
        {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"},
        {123456789, "117.74 MB"},
        {1073741823, "1024.00 MB"},
        {1073741824, "1.00 GB"},
        {5368709120, "5.00 GB"},
        {-2048, "-2.00 KB"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(FormatSize(c.bytes), c.expected);
    }
}

TEST(Formatting, NumbersAndBooleans)
{
    const struct {
        const char* text;
        uint64_t expected;
    } kNumbers[] = {
        {"42", 42},
        {" 42", 42},
        {"\t\n42", 42},
        {"+42", 42},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"- 1", 0},
        {"-1", 18446744073709551615ull},
        {"-0", 0},
        {"18446744073709551615", 18446744073709551615ull},
        {"18446744073709551616", 0},
        {"99999999999999999999", 0},
        {"00042", 42},
    };
    for (const auto& c : kNumbers) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringToUInt64(c.text), c.expected);
    }
    EXPECT_EQ(NumberToString(0), "0");
    EXPECT_EQ(NumberToString(18446744073709551615ull), "18446744073709551615");
    // A signed value widened to 64 bits round-trips through the stored form.
    EXPECT_EQ(static_cast<int32_t>(StringToUInt64(NumberToString(static_cast<uint64_t>(int64_t{-1})))), -1);

    EXPECT_EQ(BoolToString(true), "1");
    EXPECT_EQ(BoolToString(false), "0");
    const struct {
        const char* text;
        bool expected;
    } kBools[] = {{"1", true}, {"0", false}, {"", false}, {"false", true}, {"00", true}, {" 0", true}};
    for (const auto& c : kBools) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringToBool(c.text), c.expected);
    }
}

TEST(Formatting, NameTexts)
{
    EXPECT_EQ(ReplaceSpacesAndColons("05/03/2024 - 01:05 PM"), "05/03/2024_-_01_05_PM");
    const struct {
        const char* name;
        bool invalid;
    } kNames[] = {
        {"a:b", true}, {"a/b", true}, {"a?b", true}, {"a*b", true}, {"a\"b", true},
        {"a<b", true}, {"a>b", true}, {"a|b", true}, {"a\\b", false}, {"", false}, {"Übersicht données", false},
    };
    for (const auto& c : kNames) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ContainsInvalidNameChars(wxString::FromUTF8(c.name)), c.invalid);
    }
}

TEST(Formatting, RandomLettersAreLowerCaseAndDistinctAcrossThreads)
{
    EXPECT_EQ(RandomLetters(0), "");
    EXPECT_EQ(RandomLetters(-3), "");
    const wxString long_ = RandomLetters(5000);
    ASSERT_EQ(long_.length(), 5000u);
    std::set<wxUniChar::value_type> seen;
    for (wxUniChar c : long_) {
        ASSERT_TRUE(c >= 'a' && c <= 'z');
        seen.insert(c.GetValue());
    }
    EXPECT_EQ(seen.size(), 26u);

    constexpr int kThreads = 8;
    constexpr int kEach = 200;
    std::vector<std::vector<wxString>> names(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&names, t] {
            for (int i = 0; i < kEach; ++i)
                names[t].push_back(RandomLetters(10));
        });
    for (auto& thread : threads)
        thread.join();
    std::set<wxString> unique;
    for (const auto& list : names)
        unique.insert(list.begin(), list.end());
    EXPECT_EQ(unique.size(), static_cast<size_t>(kThreads * kEach));
}

TEST(Formatting, ExtensionLists)
{
    using List = std::vector<wxString>;
    const struct {
        const char* filter;
        List expected;
    } kLists[] = {
        {"*.jpg,*.png", {".jpg", ".png"}},
        {".jpg, .png", {".jpg", ".png"}},
        {"*.jpg", {".jpg"}},
        {"", {}},
        {"jpg", {}},
        {",", {""}},
        {"*.a,b,c", {".a", "", ".a,b,c"}},  // the dot search restarts at the first dot
        {"a.b,c,d", {".b", "", ".b,c,d"}},
        {"*.tar.gz", {".tar.gz", ".gz"}},
    };
    for (const auto& c : kLists) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(ParseExtensionList(c.filter), c.expected);
    }

    const struct {
        const char* path;
        const char* filter;
        bool expected;
    } kMatches[] = {
        {"/x/photo.jpg", "*.jpg,*.png", true},
        {"/x/photo.png", "*.jpg,*.png", true},
        {"/x/photo.JPG", "*.jpg,*.png", false},
        {"/x/archive.tar.gz", "*.gz", true},
        {"/x/README", "*.txt", false},
        {"/x.d/README", "*.d", false},
        {"/x/notes.", ".", true},
        {"/x/Übersicht données.txt", "*.txt", true},
    };
    for (const auto& c : kMatches) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExtensionInList(wxString::FromUTF8(c.path), c.filter), c.expected);
    }
}

TEST(Formatting, NumberLists)
{
    using List = std::vector<int32_t>;
    const struct {
        const char* text;
        List expected;
    } kCases[] = {
        {"1,2,3", {1, 2, 3}},
        {"1,2,", {1, 2, 0}},
        {"", {0}},
        {"x,7", {0, 7}},
        {" 5, 6", {5, 6}},
        {"4294967295", {-1}},
        {"-1", {-1}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseNumberList(c.text), c.expected);
    }
}

namespace {

// One value in every shown form, in the language a test has loaded.
struct ShownCase {
    const char* what;
    wxString (*show)();
    const char* expected;
};

wxDateTime Christmas(int hour, int minute)
{
    return At(24, wxDateTime::Dec, 2026, hour, minute, 0);
}

void ExpectShown(const std::vector<ShownCase>& cases)
{
    for (const ShownCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.show().utf8_string(), c.expected);
    }
}

// The cases both languages share, each language with its own expectations.
std::vector<ShownCase> ShownCases(const std::vector<const char*>& expected)
{
    const std::vector<std::pair<const char*, wxString (*)()>> values = {
        {"size 0", [] { return ShownSize(0); }},
        {"size 1", [] { return ShownSize(1); }},
        {"size 33", [] { return ShownSize(33); }},
        {"size 1023 stays in bytes", [] { return ShownSize(1023); }},
        {"size 1024", [] { return ShownSize(1024); }},
        {"size 1535 rounds to 1.5", [] { return ShownSize(1535); }},
        {"size 669,993", [] { return ShownSize(669993); }},
        {"size 1,048,575 rounds up into the next unit", [] { return ShownSize(1048575); }},
        {"size 1,048,576", [] { return ShownSize(1048576); }},
        {"size 123,456,789", [] { return ShownSize(123456789); }},
        {"size 5 GiB", [] { return ShownSize(5368709120); }},
        {"size 3 PiB stays in TB, grouped", [] { return ShownSize(int64_t{3} << 50); }},
        {"size negative is none", [] { return ShownSize(-2048); }},
        {"count 0", [] { return ShownCount(0); }},
        {"count 999", [] { return ShownCount(999); }},
        {"count 1000", [] { return ShownCount(1000); }},
        {"count 1,234,567", [] { return ShownCount(1234567); }},
        {"percent 0", [] { return ShownPercent(0); }},
        {"percent 0.04 is not nothing", [] { return ShownPercent(0.04); }},
        {"percent 37.5", [] { return ShownPercent(37.5); }},
        {"percent 83.33", [] { return ShownPercent(83.333); }},
        {"percent 99.96 is not all", [] { return ShownPercent(99.96); }},
        {"percent 100", [] { return ShownPercent(100); }},
        {"percent number 83.33", [] { return ShownPercentNumber(83.333); }},
        {"percent number 99.96 is not all", [] { return ShownPercentNumber(99.96); }},
        {"percent number 0.04 is not nothing", [] { return ShownPercentNumber(0.04); }},
        {"fixed 0", [] { return ShownFixed2(0); }},
        {"fixed 83.333 rounds", [] { return ShownFixed2(83.333); }},
        {"fixed 62.896 rounds up", [] { return ShownFixed2(62.896); }},
        {"fixed 1234.5 grouped", [] { return ShownFixed2(1234.5); }},
        {"fixed negative", [] { return ShownFixed2(-2.5); }},
        {"date", [] { return ShownDate(Christmas(18, 30)); }},
        {"time evening", [] { return ShownTime(Christmas(18, 30)); }},
        {"time just after midnight", [] { return ShownTime(Christmas(0, 5)); }},
        {"date-time", [] { return FormatDateTime(Christmas(18, 30)); }},
        {"range of one day", [] { return ShownDateRange(Christmas(0, 0), Christmas(23, 59)); }},
        {"range of days", [] { return ShownDateRange(At(24, wxDateTime::Nov, 2026, 0, 0, 0), Christmas(0, 0)); }},
        {"duration 0", [] { return ShownDuration(0); }},
        {"duration 1 s", [] { return ShownDuration(1); }},
        {"duration 59 s", [] { return ShownDuration(59); }},
        {"duration 60 s", [] { return ShownDuration(60); }},
        {"duration 65 s", [] { return ShownDuration(65); }},
        {"duration 1 h", [] { return ShownDuration(3600); }},
        {"duration 1 h 2 min 5 s drops the seconds", [] { return ShownDuration(3725); }},
        {"duration 1 day", [] { return ShownDuration(86400); }},
        {"duration 2 days 3 h", [] { return ShownDuration(2 * 86400 + 3 * 3600 + 59); }},
        {"stored duration", [] { return ShownStoredDuration("01:02:05"); }},
        {"stored duration of 100 hours", [] { return ShownStoredDuration("100:00:00"); }},
        {"stored text that is no duration", [] { return ShownStoredDuration("1:75:00"); }},
        {"stored evening time", [] { return ShownStoredTime("06:30:55PM"); }},
        {"stored time after midnight", [] { return ShownStoredTime("00:05:09AM"); }},
        {"stored noon", [] { return ShownStoredTime("12:00:00PM"); }},
        {"stored 24-hour time", [] { return ShownStoredTime("18:30:55"); }},
        {"stored text that is no time", [] { return ShownStoredTime("13:00:00PM"); }},
        {"countdown 60 s", [] { return ShownCountdown(60); }},
        {"countdown 59 s", [] { return ShownCountdown(59); }},
        {"countdown 0", [] { return ShownCountdown(0); }},
        {"countdown 1 h", [] { return ShownCountdown(3600); }},
    };
    std::vector<ShownCase> cases;
    for (size_t i = 0; i < values.size() && i < expected.size(); ++i)
        cases.push_back({values[i].first, values[i].second, expected[i]});
    EXPECT_EQ(values.size(), expected.size());
    return cases;
}

}  // namespace

TEST(Formatting, ShownFormsInEnglish)
{
    ExpectShown(ShownCases({
        "0 bytes", "1 byte", "33 bytes", "1023 bytes", "1.0 KB", "1.5 KB", "654.3 KB", "1.0 MB", "1.0 MB",
        "117.7 MB", "5.0 GB", "3,072.0 TB", "0 bytes",
        "0", "999", "1,000", "1,234,567",
        "0%", "0.1%", "38%", "83%", "99.9%", "100%", "83", "99.9", "0.1",
        "0.00", "83.33", "62.90", "1,234.50", "-2.50",
        "24/12/2026", "06:30 PM", "12:05 AM", "24/12/2026 - 06:30 PM", "24/12/2026",
        "24/11/2026 \xE2\x80\x93 24/12/2026",
        "under 1 s", "1 s", "59 s", "1 min", "1 min 5 s", "1 h", "1 h 2 min", "1 day", "2 days 3 h",
        "1 h 2 min", "4 days 4 h", "1:75:00",
        "06:30 PM", "12:05 AM", "12:00 PM", "06:30 PM", "13:00:00PM",
        "1:00", "0:59", "0:00", "1:00:00",
    }));
}

// The German catalogue's forms: decimal comma, grouping by full stops, the 24-hour clock.
TEST(Formatting, ShownFormsInGerman)
{
    ScopedTranslations german({
        {"", "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: nplurals=2; plural=(n != 1);\n"},
        {"%d/%m/%Y", "%d.%m.%Y"},
        {"%I:%M %p", "%H:%M"},
        {"%d/%m/%Y - %I:%M %p", "%d.%m.%Y, %H:%M"},
        {std::string("decimal sign") + '\x04' + ".", ","},
        {std::string("digit grouping") + '\x04' + ",", "."},
        {std::string("%ld byte\0%ld bytes", 18), std::string("%ld Byte\0%ld Bytes", 18)},
        {std::string("%ld day\0%ld days", 16), std::string("%ld Tag\0%ld Tage", 16)},
        {"%s%%", "%s\xC2\xA0%%"},
        {"under 1 s", "unter 1 s"},
    });
    ExpectShown(ShownCases({
        "0 Bytes", "1 Byte", "33 Bytes", "1023 Bytes", "1,0 KB", "1,5 KB", "654,3 KB", "1,0 MB", "1,0 MB",
        "117,7 MB", "5,0 GB", "3.072,0 TB", "0 Bytes",
        "0", "999", "1.000", "1.234.567",
        "0\xC2\xA0%", "0,1\xC2\xA0%", "38\xC2\xA0%", "83\xC2\xA0%", "99,9\xC2\xA0%", "100\xC2\xA0%", "83", "99,9", "0,1",
        "0,00", "83,33", "62,90", "1.234,50", "-2,50",
        "24.12.2026", "18:30", "00:05", "24.12.2026, 18:30", "24.12.2026",
        "24.11.2026 \xE2\x80\x93 24.12.2026",
        "unter 1 s", "1 s", "59 s", "1 min", "1 min 5 s", "1 h", "1 h 2 min", "1 Tag", "2 Tage 3 h",
        "1 h 2 min", "4 Tage 4 h", "1:75:00",
        "18:30", "00:05", "12:00", "18:30", "13:00:00PM",
        "1:00", "0:59", "0:00", "1:00:00",
    }));
}
