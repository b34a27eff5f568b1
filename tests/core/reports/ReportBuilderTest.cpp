#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/common/Utf8.h"
#include "core/foundation/RecentLogs.h"
#include "core/reports/ReportBuilder.h"
#include "core/reports/ReportManager.h"
#include "core/settings/ConfigManager.h"
#include "tests/support/FreshManagers.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

// A title that would end a script, a string or a line if it were not escaped.
const wxString kHostileTitle = wxString::FromUTF8("Bob's \"best\" </script><b>x</b> \\ line\nbreak");

struct BackupSpec {
    wxDateTime when;
    const char* type;
    std::uint64_t size;
};

wxDateTime At(int year, int month, int day, int hour = 12, int minute = 0)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year,
                      static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute));
}

std::string Normalised(const wxString& page)
{
    // Random chart colours differ from run to run.
    static const std::regex colour(R"(rgba\(\d+, \d+, \d+, 0\.7\))");
    return std::regex_replace(std::string(page.utf8_str()), colour, "rgba(R, G, B, 0.7)");
}

class ReportBuilderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ConfigManager::Get().SetSetting(SettingKey::LogsFolder, FromFsBytes((m_home.Home() / "logs").string() + "/"));
        ReportManager::Get().SetDateRange(wxDateTime(), wxDateTime());
    }
    void TearDown() override
    {
        ReportManager::Get().SetDateRange(wxDateTime(), wxDateTime());
    }

    Job MakeJob(const wxString& title, const std::vector<BackupSpec>& backups)
    {
        Job job;
        job.Title = title;
        int n = 0;
        for (const BackupSpec& spec : backups) {
            BackupEntry entry;
            entry.Type = spec.type;
            entry.Size = spec.size;
            const fs::path file = m_home.Home() / "backups" / (std::to_string(m_files++) + ".zip");
            WriteFile(file, "x");
            entry.Path = FromFsBytes(file.string());
            job.Backups[spec.when] = entry;
            ++n;
        }
        return job;
    }

    void RecordRun(const wxString& title, const wxString& duration, const wxString& listTitle = {})
    {
        RecentLogEntry entry;
        entry.JobTitle = listTitle.empty() ? title : listTitle;
        entry.Began = "2024-03-05-14:07:09";
        entry.Execution = "Full Backup Creation";
        entry.Duration = duration;
        entry.Status = "Completed";
        ASSERT_TRUE(RecentLogs::Append(RecentLogs::GetBackupsFilePath(title), entry, false));
    }

    // Three jobs: two with backups, failures and tests, and one without any backup.
    std::vector<Job> FixedJobs()
    {
        Job first = MakeJob("Photos", {{At(2024, 9, 9, 10), "Full", 1000},
                                       {At(2024, 9, 9, 18), "Incremental", 200},
                                       {At(2024, 9, 12), "Differential", 300},
                                       {At(2024, 10, 1), "Mirror", 5000}});
        first.SourceSize = 7340032;
        first.FailedBackups = {{"Full Backup Creation", "2024-09-10-08:00:00"},
                               {"Incremental Backup Creation", "2024-01-01-08:00:00"}};
        first.BackupTests[At(2024, 9, 11)].Began = At(2024, 9, 11);
        Job second = MakeJob(kHostileTitle, {{At(2024, 9, 9, 11), "Full", 2048}, {At(2024, 9, 13), "Full", 2048}});
        second.SourceSize = -1;  // still being computed
        second.BackupTests[At(2024, 9, 13)].Began = At(2024, 9, 13);
        Job third = MakeJob("Empty", {});
        third.SourceSize = 10;
        // A title holding a '/' has no recent-logs list of its own.
        RecordRun("Photos", "00:01:05");
        RecordRun("Photos", "00:00:10");
        RecordRun("Empty", "123:00:00");
        return {first, second, third};
    }

    void ExpectGolden(const std::string& name, const wxString& page)
    {
        const fs::path golden = fs::path(ProjectSourceDir()) / "tests/core/reports/golden" / (name + ".html");
        const std::string actual = Normalised(page);
        if (std::getenv("HARBELL_UPDATE_GOLDEN")) {
            WriteFile(golden, actual);
            return;
        }
        ASSERT_TRUE(fs::exists(golden)) << golden;
        EXPECT_EQ(actual, ReadFile(golden)) << name;
    }

    SandboxHome m_home;
    int m_files = 0;
    FreshManagers<ConfigManager> m_managers;
};

TEST_F(ReportBuilderTest, EachReportOfTheFixedRecordsMatchesItsGoldenPage)
{
    ConfigManager::Get().SetSetting(SettingKey::ReportsUseRandomColors, false);
    const ReportBuilder builder(FixedJobs(), "\"Photos\" - \"Backups\"");
    ExpectGolden("activity", builder.BuildActivityReport());
    ExpectGolden("backup-coverage", builder.BuildBackupCoverageReport());
    ExpectGolden("test-coverage", builder.BuildTestCoverageReport());
    ExpectGolden("size", builder.BuildSizeReport());
    ExpectGolden("duration", builder.BuildDurationReport());

    const ReportBuilder empty({}, "Nothing");
    ExpectGolden("no-backup-data", empty.BuildActivityReport());
    ExpectGolden("no-test-data", empty.BuildTestCoverageReport());
}

// In German the charts' titles, their sizes and durations and the size axis read German:
// the fixed records' pages hold the German words and decimal commas the charts show.
TEST_F(ReportBuilderTest, ChartsInGermanShowGermanTitlesSizesAndDurations)
{
    ScopedTranslations german({
        {"", "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: nplurals=2; plural=(n != 1);\n"},
        {"Job Size", "Gr\xC3\xB6\xC3\x9F" "e der Auftr\xC3\xA4ge"},
        {"Longest  Job Duration", "L\xC3\xA4ngste Laufzeit"},
        {"Backup Coverage", "Sicherungsabdeckung"},
        {"All Jobs", "Alle Auftr\xC3\xA4ge"},
        {std::string("decimal sign") + '\x04' + ".", ","},
        {std::string("%ld byte\0%ld bytes", 18), std::string("%ld Byte\0%ld Bytes", 18)},
        {std::string("%ld day\0%ld days", 16), std::string("%ld Tag\0%ld Tage", 16)},
    });
    const ReportBuilder builder(FixedJobs(), "\"Photos\" - \"Backups\"");
    const std::string size = builder.BuildSizeReport().utf8_string();
    const std::string duration = builder.BuildDurationReport().utf8_string();
    const std::string coverage = builder.BuildBackupCoverageReport().utf8_string();
    const struct {
        const char* what;
        const std::string& page;
        const char* fragment;
    } cases[] = {
        {"size title", size, "graphTitle : \"Gr\xC3\xB6\xC3\x9F" "e der Auftr\xC3\xA4ge\""},
        {"sizes on the bars", size, "{\"10\":\"10 Bytes\",\"1500\":\"1,5 KB\",\"4096\":\"4,0 KB\",\"7340032\":\"7,0 MB\"}"},
        {"decimal comma on the axis", size, ".replace('.', ',')"},
        {"duration title", duration, "graphTitle : \"L\xC3\xA4ngste Laufzeit\""},
        {"durations in the rings", duration, "\"442800\":\"5 Tage 3 h\""},
        {"the average of several jobs", duration, "labels : [\"Alle Auftr\xC3\xA4ge\"]"},
        {"coverage title", coverage, "graphTitle : \"Sicherungsabdeckung\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NE(c.page.find(c.fragment), std::string::npos) << c.fragment;
    }
}

TEST_F(ReportBuilderTest, TitlesReachPagesOnlyEscaped)
{
    const ReportBuilder builder(FixedJobs(), kHostileTitle);
    for (const wxString& page : {builder.BuildActivityReport(), builder.BuildBackupCoverageReport(),
                                 builder.BuildTestCoverageReport(), builder.BuildSizeReport(),
                                 builder.BuildDurationReport()}) {
        const std::string text(page.utf8_str());
        EXPECT_EQ(text.find("</script><b>"), std::string::npos);
        // Inside scripts the line break is escaped; in element text it is only white space.
        for (size_t at = text.find("<script>"); at != std::string::npos; at = text.find("<script>", at + 1)) {
            const size_t end = text.find("</script>", at);
            ASSERT_NE(end, std::string::npos);
            EXPECT_EQ(text.substr(at, end - at).find("line\nbreak"), std::string::npos);
        }
    }
    const std::string coverage(builder.BuildBackupCoverageReport().utf8_str());
    EXPECT_NE(coverage.find(R"(title : "Bob\'s \"best\" \u003C/script\u003E\u003Cb\u003Ex\u003C/b\u003E \\ line\nbreak")"),
              std::string::npos);
    EXPECT_NE(coverage.find("<title>Bob&#39;s &quot;best&quot; &lt;/script&gt;&lt;b&gt;x&lt;/b&gt;"), std::string::npos);
}

TEST_F(ReportBuilderTest, ActivityCountsSuccessRatesAndShares)
{
    ConfigManager::Get().SetSetting(SettingKey::ReportsUseRandomColors, false);
    struct Case {
        const char* name;
        wxDateTime from, to;
        const char* fullRow;  // count, success rate, share
    };
    // Photos: 1 Full, 1 Incremental, 1 Differential, 1 Mirror; hostile: 2 Full. Failures: one Full
    // on 10 Sep, one Incremental on 1 Jan.
    const Case cases[] = {
        {"no range", wxDateTime(), wxDateTime(), "3</td>\n    <td class='text-right' nowrap>75</td>\n    <td class='text-right' nowrap>50"},
        {"only the start set", At(2024, 9, 12), wxDateTime(), "3</td>\n    <td class='text-right' nowrap>75</td>\n    <td class='text-right' nowrap>50"},
        {"September's first days", At(2024, 9, 9, 0), At(2024, 9, 11, 0), "2</td>\n    <td class='text-right' nowrap>67</td>\n    <td class='text-right' nowrap>67"},
        {"range before the failure", At(2024, 9, 12, 0), At(2024, 9, 30, 0), "1</td>\n    <td class='text-right' nowrap>100</td>\n    <td class='text-right' nowrap>50"},
        {"nothing in range", At(2023, 1, 1), At(2023, 2, 1), "0</td>\n    <td class='text-right' nowrap>0</td>\n    <td class='text-right' nowrap>0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportManager::Get().SetDateRange(c.from, c.to);
        const std::string page(ReportBuilder(FixedJobs(), "A").BuildActivityReport().utf8_str());
        EXPECT_NE(page.find(std::string("<td class='text-left'>Full</td>\n    <td class='text-right' nowrap>") + c.fullRow),
                  std::string::npos);
        EXPECT_EQ(page.find("No Data Available"), std::string::npos);
    }
}

TEST_F(ReportBuilderTest, ActivityDetails)
{
    ConfigManager::Get().SetSetting(SettingKey::ReportsUseRandomColors, false);
    // Failures of a job without backups count like any other; Full and Mirror share one colour.
    Job failing = MakeJob("Failing", {});
    failing.FailedBackups = {{"Full Backup Creation", "2024-09-10-08:00:00"}};
    const std::string page(ReportBuilder({MakeJob("J", {{At(2024, 1, 1), "Full", 1}}), failing}, "A")
                               .BuildActivityReport()
                               .utf8_str());
    EXPECT_NE(page.find("Full</td>\n    <td class='text-right' nowrap>1</td>\n    <td class='text-right' nowrap>50"),
              std::string::npos);
    EXPECT_NE(page.find("value : 1.00,\ncolor : 'rgba(0, 121, 234, 0.7)',\ntitle : 'Full'"), std::string::npos);
    EXPECT_NE(page.find("value : 0.00,\ncolor : 'rgba(0, 121, 234, 0.7)',\ntitle : 'Mirror'"), std::string::npos);
    EXPECT_NE(page.find("body { font-size: 120%; }"), std::string::npos);
}

// Every ticked job's failed runs count against its kind, also those of a job whose only
// run failed; a job left unticked counts nothing.
TEST_F(ReportBuilderTest, FailuresOfEveryTickedJobCount)
{
    Job good = MakeJob("Good", {{At(2024, 1, 1), "Full", 1},
                                {At(2024, 1, 2), "Full", 1},
                                {At(2024, 1, 3), "Full", 1},
                                {At(2024, 1, 4), "Full", 1}});
    good.FailedBackups = {{"Full Backup Creation", "2024-01-05-08:00:00"}};
    Job failedOnce = MakeJob("Disk full", {});
    failedOnce.FailedBackups = {{"Full Backup Creation", "2024-01-06-08:00:00"}};
    const struct {
        std::vector<Job> ticked;
        const char* fullRow;
    } cases[] = {
        {{good, failedOnce}, "4</td>\n    <td class='text-right' nowrap>67</td>"},
        {{good}, "4</td>\n    <td class='text-right' nowrap>80</td>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticked.size());
        const std::string page(ReportBuilder(c.ticked, "A").BuildActivityReport().utf8_str());
        EXPECT_NE(page.find(std::string("<td class='text-left'>Full</td>\n    <td class='text-right' nowrap>") + c.fullRow),
                  std::string::npos)
            << page;
    }
}

// A failed run is stored under its name in the interface language of its day; in German
// each such name still counts against its kind, which the table names in German. The
// table shows whole percentages; the chart's data keeps its full stop.
TEST_F(ReportBuilderTest, FailuresStoredInGermanCountAgainstTheirKind)
{
    ConfigManager::Get().SetSetting(SettingKey::ReportsUseRandomColors, false);
    ScopedTranslations german({{"%s Creation", "Erstellung: %s"},
                               {"Full Backup", "Vollsicherung"},
                               {std::string("backup kind") + '\x04' + "Full", "Voll"},
                               {std::string("decimal sign") + '\x04' + ".", ","}});
    for (const char* stored : {"Full Backup Creation", "Erstellung: Full Backup", "Erstellung: Vollsicherung"}) {
        SCOPED_TRACE(stored);
        Job job = MakeJob("J", {{At(2024, 1, 1), "Full", 1}});
        job.FailedBackups = {{stored, "2024-01-01-08:00:00"}};
        const std::string page(ReportBuilder({job}, "A").BuildActivityReport().utf8_str());
        EXPECT_NE(page.find("Voll</td>\n    <td class='text-right' nowrap>1</td>\n    <td class='text-right' nowrap>50"
                            "</td>\n    <td class='text-right' nowrap>100</td>"),
                  std::string::npos)
            << page;
        EXPECT_NE(page.find("value : 1.00,"), std::string::npos);
    }
}

TEST_F(ReportBuilderTest, CoverageDatasets)
{
    // Two backups of one day make one point of 2; a job with nothing in range keeps a dataset.
    Job early = MakeJob("Early", {{At(2023, 5, 1), "Full", 1}});
    Job busy = MakeJob("Busy", {{At(2024, 9, 9, 8), "Full", 1}, {At(2024, 9, 9, 20), "Incremental", 1}});
    ReportManager::Get().SetDateRange(At(2024, 1, 1), At(2024, 12, 31));
    const std::string page(ReportBuilder({early, busy}, "C").BuildBackupCoverageReport().utf8_str());
    EXPECT_NE(page.find("data : [],\n            xPos : [0],\n            spotTicks : [0],\n            title : \"Early\""),
              std::string::npos);
    // A lone day sits between its neighbours on the axis, its point on the middle tick.
    EXPECT_NE(page.find("data : [2],\n            xPos : [1],"), std::string::npos);
    EXPECT_NE(page.find("labels : [new Date(2024,08,08),new Date(2024,08,09),new Date(2024,08,10)],\n"
                        "    xBegin : 0,\n    xEnd : 2,"),
              std::string::npos);

    ReportManager::Get().SetDateRange(At(2022, 1, 1), At(2022, 12, 31));
    EXPECT_NE(ReportBuilder({early, busy}, "C").BuildBackupCoverageReport().Find("No Data Available"), wxNOT_FOUND);
    // The test coverage ignores the range and has its own no-data page.
    EXPECT_NE(ReportBuilder({early, busy}, "C").BuildTestCoverageReport().Find("more backup tests..."), wxNOT_FOUND);
}

// The colour of each job's series, as the coverage page names it.
std::map<std::string, std::string> SeriesColours(const wxString& page)
{
    static const std::regex series(R"re(fillColor : "([^"]+)",[^}]*title : "([^"]+)")re");
    std::map<std::string, std::string> colours;
    const std::string text(page.utf8_str());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), series); it != std::sregex_iterator(); ++it)
        colours[(*it)[2]] = (*it)[1];
    return colours;
}

// A job's series keeps its colour from one report to the next, whatever order the jobs
// come in, and each job of a report has a colour of its own; the legend shows each
// series' line with its marker.
TEST_F(ReportBuilderTest, CoverageColoursStayWithTheirJob)
{
    std::vector<Job> jobs;
    for (const char* title : {"Photos", "Documents", "Music", "Mail", "Projects"})
        jobs.push_back(MakeJob(title, {{At(2024, 9, 9), "Full", 1}}));
    const std::map<std::string, std::string> first = SeriesColours(ReportBuilder(jobs, "C").BuildBackupCoverageReport());
    ASSERT_EQ(first.size(), jobs.size());
    std::set<std::string> distinct;
    for (const auto& [title, colour] : first)
        distinct.insert(colour);
    EXPECT_EQ(distinct.size(), jobs.size()) << "one colour per job";
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(SeriesColours(ReportBuilder(jobs, "C").BuildBackupCoverageReport()), first);
    std::vector<Job> reversed(jobs.rbegin(), jobs.rend());
    EXPECT_EQ(SeriesColours(ReportBuilder(reversed, "C").BuildBackupCoverageReport()), first);
    EXPECT_NE(ReportBuilder(jobs, "C").BuildBackupCoverageReport().Find("datasetFill : false,"), wxNOT_FOUND)
        << "series drawn as lines with markers, in the legend too";
}

// The colour of each kind's slice on the activity page.
std::map<std::string, std::string> SliceColours(const wxString& page)
{
    static const std::regex slice(R"re(color : '([^']+)',\ntitle : '([^']+)')re");
    std::map<std::string, std::string> colours;
    const std::string text(page.utf8_str());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), slice); it != std::sregex_iterator(); ++it)
        colours[(*it)[2]] = (*it)[1];
    return colours;
}

struct Ring {
    std::string label;
    std::string seconds;
    std::string colour;
    std::string rest;  // the part of the ring the run did not fill, empty for a full ring
};

// The three rings of the duration page: shortest, longest, average.
std::vector<Ring> Rings(const wxString& page)
{
    static const std::regex ring(
        R"re(labels : \["([^"]+)"\],\n    datasets : \[\n        \{\n            data : \[(\d+)\],\n            fillColor : "([^"]+)",\n[^\n]*\n        \},(\n        \{\n            data : \[(\d+)\],)?)re");
    std::vector<Ring> rings;
    const std::string text(page.utf8_str());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), ring); it != std::sregex_iterator(); ++it)
        rings.push_back({(*it)[1], (*it)[2], (*it)[3], (*it)[5]});
    return rings;
}

// Charts keep their colours from run to run and from report to report: each kind of backup
// its own colour, each job the colour it has in the coverage chart, both size charts one.
// A duration ring fills the share of the longest run that its run took.
TEST_F(ReportBuilderTest, ChartColoursStayWithTheirKindAndJob)
{
    Job photos = MakeJob("Photos", {{At(2024, 9, 9), "Full", 1}, {At(2024, 9, 10), "Incremental", 1},
                                    {At(2024, 9, 11), "Differential", 1}, {At(2024, 9, 12), "Mirror", 1}});
    Job mail = MakeJob("Mail", {{At(2024, 9, 9), "Full", 1}});
    RecordRun("Photos", "00:00:30");
    RecordRun("Photos", "00:02:00");
    RecordRun("Mail", "00:00:10");
    const std::vector<Job> jobs = {photos, mail};

    const std::map<std::string, std::string> kinds = SliceColours(ReportBuilder(jobs, "A").BuildActivityReport());
    ASSERT_EQ(kinds.size(), 4u);
    std::set<std::string> distinct;
    for (const auto& [kind, colour] : kinds)
        distinct.insert(colour);
    EXPECT_EQ(distinct.size(), 4u) << "each kind a colour of its own";
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(SliceColours(ReportBuilder({mail}, "A").BuildActivityReport()), kinds);

    const std::map<std::string, std::string> coverage = SeriesColours(ReportBuilder(jobs, "C").BuildBackupCoverageReport());
    const std::vector<Ring> rings = Rings(ReportBuilder(jobs, "D").BuildDurationReport());
    ASSERT_EQ(rings.size(), 3u);
    struct Expected {
        const char* label;
        const char* seconds;
        const char* rest;
    };
    // Mail's 10 s is the shortest and Photos' 120 s the longest; (1 x 10 + 4 x 75) / 5 = 62.
    const Expected expected[] = {{"Mail", "10", "110"}, {"Photos", "120", ""}, {"All Jobs", "62", "58"}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].label);
        EXPECT_EQ(rings[i].label, expected[i].label);
        EXPECT_EQ(rings[i].seconds, expected[i].seconds);
        EXPECT_EQ(rings[i].rest, expected[i].rest);
    }
    EXPECT_NE(coverage.at("Mail"), coverage.at("Photos"));
    EXPECT_EQ(SeriesColours(ReportBuilder({mail, photos}, "C").BuildBackupCoverageReport()), coverage);

    const std::string size(ReportBuilder(jobs, "S").BuildSizeReport().utf8_str());
    static const std::regex bars(R"re(fillColor : "([^"]+)")re");
    std::set<std::string> barColours;
    for (auto it = std::sregex_iterator(size.begin(), size.end(), bars); it != std::sregex_iterator(); ++it)
        barColours.insert((*it)[1]);
    EXPECT_EQ(barColours.size(), 1u) << "both size charts in one colour";
    // The rings measure one thing, as the bars do: each in the bars' colour.
    for (const Ring& ring : rings)
        EXPECT_EQ(ring.colour, *barColours.begin());
}

// The labels are the date axis's ticks: each day once however many jobs have backups on
// it, in order, and a lone day between its neighbours; every job's series has its own
// colour for its line, points and legend.
TEST_F(ReportBuilderTest, CoverageTicksShowEachDayOnce)
{
    ReportManager::Get().SetDateRange(wxDateTime(), wxDateTime());
    const struct {
        const char* name;
        std::vector<Job> jobs;
        std::string labels;
    } cases[] = {
        {"three jobs on one day",
         {MakeJob("A", {{At(2026, 12, 18, 8), "Full", 1}}), MakeJob("B", {{At(2026, 12, 18, 9), "Full", 1}}),
          MakeJob("C", {{At(2026, 12, 18, 10), "Mirror", 1}})},
         "labels : [new Date(2026,11,17),new Date(2026,11,18),new Date(2026,11,19)],"},
        {"two jobs on two days",
         {MakeJob("A", {{At(2026, 12, 18, 8), "Full", 1}, {At(2026, 12, 20, 8), "Incremental", 1}}),
          MakeJob("B", {{At(2026, 12, 18, 9), "Full", 1}})},
         "labels : [new Date(2026,11,18),new Date(2026,11,20)],"},
        {"a month's turn",
         {MakeJob("A", {{At(2026, 12, 31, 8), "Full", 1}}), MakeJob("B", {{At(2027, 1, 1, 9), "Full", 1}})},
         "labels : [new Date(2026,11,31),new Date(2027,00,01)],"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string page(ReportBuilder(c.jobs, "C").BuildBackupCoverageReport().utf8_str());
        EXPECT_NE(page.find(c.labels), std::string::npos) << page;
        for (const Job& job : c.jobs) {
            const size_t title = page.find("title : \"" + std::string(job.Title.utf8_str()) + "\"");
            ASSERT_NE(title, std::string::npos);
            const size_t open = page.rfind("fillColor : \"", title);
            ASSERT_NE(open, std::string::npos);
            const std::string colour = page.substr(open + 13, page.find('"', open + 13) - open - 13);
            const std::string series = page.substr(open, title - open);
            for (const char* field : {"strokeColor", "pointColor"})
                EXPECT_NE(series.find(std::string(field) + " : \"" + colour + "\""), std::string::npos) << field;
            // The marker's outline in the same colour without its transparency.
            const std::string opaque = colour.substr(0, colour.rfind(',')) + ", 1)";
            EXPECT_NE(series.find("pointStrokeColor : \"" + opaque + "\""), std::string::npos) << series;
        }
    }
}

// Points stand by their day's tick, the ticks evenly apart whatever the days between
// them. Jobs with as many backups on the same day stand side by side round the tick in
// the list's order, none on another's spot, each with its own marker shape; a point no
// other job shares stands on its tick. The y axis says what it counts and reaches a step
// above the highest point.
TEST_F(ReportBuilderTest, CoverageMarkersOfOneDayAndCountNeverHideEachOther)
{
    ReportManager::Get().SetDateRange(wxDateTime(), wxDateTime());
    std::vector<Job> jobs = {MakeJob("Documents - Duplicate", {{At(2026, 12, 24, 18), "Full", 1}}),
                             MakeJob("Documents", {{At(2026, 12, 24, 9), "Full", 1}, {At(2026, 12, 31, 9), "Full", 1}}),
                             MakeJob("Music", {{At(2026, 12, 24, 8), "Full", 1}, {At(2026, 12, 24, 9), "Mirror", 1}}),
                             MakeJob("Photos", {{At(2026, 12, 24, 7), "Full", 1}})};
    const std::string page(ReportBuilder(jobs, "C").BuildBackupCoverageReport().utf8_str());
    EXPECT_NE(page.find("labels : [new Date(2026,11,24),new Date(2026,11,31)],\n    xBegin : 0,\n    xEnd : 1,"),
              std::string::npos);
    // The chart draws its datasets from the last: they come in the jobs' order reversed, so
    // that the legend built from the last reads as the list does.
    EXPECT_LT(page.find("title : \"Photos\""), page.find("title : \"Documents - Duplicate\""));
    // On the 24th, Documents - Duplicate, Documents and Photos have one backup each: three
    // markers 16 px apart on a plot of two ticks, left to right in the list's order.
    const struct {
        const char* title;
        const char* shape;
        const char* data;
    } series[] = {
        {"Documents", "cross", "data : [1,1],\n            xPos : [0,1],\n            spotTicks : [0,1],"},
        {"Documents - Duplicate", "circle", "data : [1],\n            xPos : [-0.0267],\n            spotTicks : [0],"},
        {"Music", "square", "data : [2],\n            xPos : [0],\n            spotTicks : [0],"},
        {"Photos", "diamond", "data : [1],\n            xPos : [0.0267],\n            spotTicks : [0],"},
    };
    for (const auto& s : series) {
        SCOPED_TRACE(s.title);
        const size_t title = page.find(std::string("title : \"") + s.title + "\"");
        ASSERT_NE(title, std::string::npos);
        const std::string dataset = page.substr(page.rfind("fillColor", title), title - page.rfind("fillColor", title));
        EXPECT_NE(dataset.find(std::string("markerShape : \"") + s.shape + "\","), std::string::npos) << dataset;
        EXPECT_NE(dataset.find(s.data), std::string::npos) << dataset;
    }
    EXPECT_NE(page.find("yAxisLabel : \"Backups per day\","), std::string::npos);
    EXPECT_NE(page.find("graphMax : 3,"), std::string::npos);
    // Two jobs on the tenth and on the last of twenty days: beside those ticks, apart.
    std::vector<BackupSpec> daily;
    for (int day = 1; day <= 20; ++day)
        daily.push_back({At(2026, 11, day, 9), "Full", 1});
    const std::vector<Job> far = {MakeJob("A", daily), MakeJob("B", {{At(2026, 11, 10, 10), "Full", 1}, {At(2026, 11, 20, 10), "Full", 1}})};
    const std::string wide(ReportBuilder(far, "C").BuildBackupCoverageReport().utf8_str());
    EXPECT_NE(wide.find("xPos : [0,1,2,3,4,5,6,7,8,8.75,10,11,12,13,14,15,16,17,18,18.75],"), std::string::npos) << wide;
    EXPECT_NE(wide.find("xPos : [9.25,19.25],"), std::string::npos);
    EXPECT_NE(wide.find("graphMax : 2,"), std::string::npos);
    EXPECT_NE(ReportBuilder(jobs, "C").BuildTestCoverageReport().Find("No Data Available"), wxNOT_FOUND);
    jobs[0].BackupTests[At(2026, 12, 24, 10)].Began = At(2026, 12, 24, 10);
    EXPECT_NE(ReportBuilder(jobs, "C").BuildTestCoverageReport().Find("yAxisLabel : \"Tests per day\","), wxNOT_FOUND);
}

// Markers sharing a spot: centred on their tick, evenly apart, as far apart on an axis of
// few days as on one of many until they would reach halfway to the next day's; then each
// takes an even share of its day.
TEST(CoverageDodgeTest, SharedMarkersStandSideBySideWithinTheirDay)
{
    const struct {
        const char* name;
        std::size_t sharing, ticks;
        std::vector<double> expected;  // in ticks
    } cases[] = {
        {"alone", 1, 3, {0}},
        {"two on a lone day's axis", 2, 3, {-16.0 / 600, 16.0 / 600}},
        {"three on two ticks", 3, 2, {-16.0 / 600, 0, 16.0 / 600}},
        {"two on twenty ticks: each half its day", 2, 20, {-0.25, 0.25}},
        {"four on many ticks: a quarter each", 4, 120, {-0.375, -0.125, 0.125, 0.375}},
        {"one tick", 2, 1, {-16.0 / 1200, 16.0 / 1200}},
        {"no ticks", 2, 0, {-16.0 / 1200, 16.0 / 1200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> got;
        for (std::size_t i = 0; i < c.sharing; ++i)
            got.push_back(CoverageDodge(i, c.sharing, c.ticks));
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1e-9) << i;
        if (c.sharing > 1) {
            EXPECT_LT(got.back() - got.front(), 1.0) << "a day's markers never reach the next day's";
        }
    }
}

TEST_F(ReportBuilderTest, SizeReportScalesAndHidesTheBackupChart)
{
    struct Case {
        std::uint64_t backupSize;
        const char* show;
        const char* interval;
    };
    const Case cases[] = {{0, "false", "0"}, {4, "false", "0"}, {5, "true", "1"}, {1000, "true", "200"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.backupSize);
        Job job = MakeJob("S", {{At(2024, 1, 1), "Full", c.backupSize}});
        job.SourceSize = 50;
        const std::string page(ReportBuilder({job}, "S").BuildSizeReport().utf8_str());
        EXPECT_NE(page.find(std::string("var ShowBackupsChart = ") + c.show + ";"), std::string::npos);
        EXPECT_NE(page.find(std::string("yAxisMinimumInterval : ") + c.interval + ","), std::string::npos);
        EXPECT_NE(page.find("labels : [\"S\"],"), std::string::npos);
        EXPECT_NE(page.find("yAxisMinimumInterval : 10,"), std::string::npos);
    }
    EXPECT_EQ(ReportBuilder({}, "S").BuildSizeReport(), wxString());
    EXPECT_EQ(ReportBuilder({}, "S").BuildDurationReport(), wxString());
}

// Beside a 654.3 KB job a 33-byte one still gets a bar: a thirtieth of the axis's 750 KB,
// and every bar says its own size, an unknown size "N/A".
TEST_F(ReportBuilderTest, SizeReportGivesSmallSizesAVisibleBarAndItsOwnText)
{
    Job small = MakeJob("Small", {{At(2024, 1, 1), "Full", 20}});
    small.SourceSize = 33;
    Job large = MakeJob("Large", {{At(2024, 1, 1), "Full", 670003}});
    large.SourceSize = 670003;
    Job unknown = MakeJob("Unknown", {});
    unknown.SourceSize = -1;
    const std::string page(ReportBuilder({small, large, unknown}, "S").BuildSizeReport().utf8_str());
    EXPECT_NE(page.find("data : [25600,670003,0]"), std::string::npos) << page;
    EXPECT_NE(page.find("var hbBarTexts1 = [\"33 bytes\",\"654.3 KB\",\"N/A\"];"), std::string::npos) << page;
    EXPECT_NE(page.find("var hbBarTexts2 = [\"20 bytes\",\"654.3 KB\",\"N/A\"];"), std::string::npos) << page;
    EXPECT_NE(page.find("inGraphDataTmpl : \"<%=hbBarTexts1[v12]%>\""), std::string::npos);
}

// Both size charts count on one axis, made for the larger of their largest values, so
// that bars of one length mean one size; with the backups chart left out the job sizes
// alone make the axis.
TEST_F(ReportBuilderTest, SizeChartsShareOneAxis)
{
    Job small = MakeJob("Small", {{At(2024, 1, 1), "Full", 1400000}});
    small.SourceSize = 33;
    const std::string page(ReportBuilder({small}, "S").BuildSizeReport().utf8_str());
    const auto count = [](const std::string& text, const std::string& part) {
        size_t found = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++found;
        return found;
    };
    EXPECT_EQ(count(page, "hbScaleSize(value, 1048576, 'MB')"), 2u) << page;
    EXPECT_EQ(count(page, "scaleStepWidth : 0.5 * 1048576,"), 2u);

    Job noBackups = MakeJob("None", {});
    noBackups.SourceSize = 33;
    const std::string alone(ReportBuilder({noBackups}, "S").BuildSizeReport().utf8_str());
    EXPECT_NE(alone.find("scaleStepWidth : 10 * 1,"), std::string::npos) << alone;
}

// Ticks at round steps in the unit of the largest value, the top one at or above it and
// below 1000 of its unit: no two read alike, and none in another unit.
TEST(SizeScaleTest, TicksAreRoundStepsInOneUnitUpToTheLargestValue)
{
    struct Case {
        std::uint64_t largest;
        const wchar_t* unit;
        const wchar_t* step;
        int steps;
    };
    const Case cases[] = {
        {0, L"Bytes", L"1", 1},
        {1, L"Bytes", L"1", 1},
        {3, L"Bytes", L"1", 3},
        {33, L"Bytes", L"10", 4},
        {670003, L"KB", L"250", 3},          // 654.3 KB: up to 750 KB, not 800 KB
        {1415577, L"MB", L"0.5", 3},         // 1.35 MB
        {1048576, L"MB", L"0.25", 4},        // exactly 1 MB
        {2100000, L"MB", L"0.5", 5},         // 2.00 MB and a little: the top tick above it
        {5368709120ULL, L"GB", L"1", 5},     // 5 GB
        {1023, L"KB", L"0.25", 4},           // not up to 1200 bytes: 1000 or more of a unit is the next one
        {1000000, L"MB", L"0.25", 4},        // 976.6 KB: up to 1 MB, not "1000 KB"
        {900 * 1024, L"MB", L"0.25", 4},
        {700 * 1024, L"KB", L"250", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.largest);
        const SizeScale scale = NiceSizeScale(c.largest);
        EXPECT_EQ(std::wstring(scale.UnitName), c.unit);
        EXPECT_EQ(scale.StepText(), c.step);
        EXPECT_EQ(scale.Steps, c.steps);
        // The top tick reaches the largest value; one step less would not.
        const std::uint64_t top = scale.StepHundredths * static_cast<std::uint64_t>(scale.Steps) * scale.UnitBytes;
        EXPECT_GE(top, c.largest * 100);
        if (scale.Steps > 1) {
            EXPECT_LT(top - scale.StepHundredths * scale.UnitBytes, c.largest * 100);
        }
        EXPECT_LE(scale.Steps, 6);
    }
}

TEST_F(ReportBuilderTest, DurationReportPicksShortestLongestAndWeightedAverage)
{
    Job a = MakeJob("A", {{At(2024, 1, 1), "Full", 1}, {At(2024, 1, 2), "Full", 1}, {At(2024, 1, 3), "Full", 1}});
    Job b = MakeJob("B", {{At(2024, 1, 4), "Full", 1}});
    Job c = MakeJob("C", {});
    RecordRun("A", "00:00:10");
    RecordRun("A", "00:00:20");
    RecordRun("B", "00:01:40");
    RecordRun("C", "00:00:10");
    RecordRun("C", "00:00:00", "c");  // another title in the list: not counted
    const std::string page(ReportBuilder({a, b, c}, "D").BuildDurationReport().utf8_str());
    EXPECT_NE(page.find("labels : [\"A\"],\n    datasets : [\n        {\n            data : [10],"), std::string::npos);
    EXPECT_NE(page.find("labels : [\"B\"],\n    datasets : [\n        {\n            data : [100],"), std::string::npos);
    // (3 x 15 + 1 x 100 + 0 x 10) / 4 = 36
    EXPECT_NE(page.find("labels : [\"All Jobs\"],\n    datasets : [\n        {\n            data : [36],"),
              std::string::npos);

    Job zero = MakeJob("Z", {});
    RecordRun("Z", "00:00:00");
    const std::string single(ReportBuilder({zero}, "D").BuildDurationReport().utf8_str());
    EXPECT_NE(single.find("labels : [\"Z\"],\n    datasets : [\n        {\n            data : [1],"), std::string::npos);
    EXPECT_NE(ReportBuilder({MakeJob("None", {})}, "D").BuildDurationReport().Find("No Data Available"), wxNOT_FOUND);
}

TEST_F(ReportBuilderTest, DurationTexts)
{
    struct Case {
        const char* text;
        std::int64_t seconds;
    };
    const Case cases[] = {{"00:01:05", 65}, {"123:00:00", 123 * 3600}, {"", 0}, {"ab:cd:ef", 0}, {"01:02", 3720}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReportBuilder::ParseDuration(c.text), c.seconds);
    }
}

TEST_F(ReportBuilderTest, LargeWeightedSumsDoNotOverflow)
{
    std::vector<BackupSpec> many;
    for (int i = 0; i < 60; ++i)
        many.push_back({At(2024, 1, 1) + wxTimeSpan::Minutes(i), "Full", 1});
    Job job = MakeJob("Long", many);
    RecordRun("Long", "9000000:00:00");  // 32.4e9 seconds per run, times 60 backups
    const std::string page(ReportBuilder({job}, "D").BuildDurationReport().utf8_str());
    EXPECT_NE(page.find("data : [32400000000],"), std::string::npos);
}

}  // namespace
