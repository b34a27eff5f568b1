#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/common/Utf8.h"
#include "core/foundation/RecentLogs.h"
#include "core/reports/ReportBuilder.h"
#include "core/reports/ReportManager.h"
#include "core/settings/ConfigManager.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestPaths.h"

namespace {

class FolderView : public ReportView {
public:
    void LoadReportFile(const wxString& path) override { shown = path; }
    void LoadReportHtml(const wxString& html) override { ADD_FAILURE() << "error page: " << html.utf8_str().data(); }
    wxString shown;
};

wxDateTime Day(int year, int month, int day, int hour)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year,
                      static_cast<wxDateTime::wxDateTime_t>(hour));
}

// A clean home and settings; the report viewer shows every date and writes each page into
// its folder, where the browser checks open it.
class ReportPagesBrowserTest : public ::testing::Test {
protected:
    // With logs, the run logs the duration page reads are kept under the clean home too.
    void Start(bool withLogs)
    {
        ConfigManager::Get().Clear();
        if (withLogs)
            ConfigManager::Get().SetSetting(SettingKey::LogsFolder, FromFsBytes((m_home.Home() / "logs").string() + "/"));
        m_manager.Reset();
        m_manager.SetDateRange(wxDateTime(), wxDateTime());
        m_manager.SetView(&m_view);
    }
    void TearDown() override
    {
        m_manager.SetView(nullptr);
        m_manager.Reset();
        ConfigManager::Get().Clear();
    }

    SandboxHome m_home;
    ReportManager& m_manager = ReportManager::Get();
    FolderView m_view;
};

// Every report and each no-data page, written by the viewer into its folder, opened from
// there in headless Chromium: charts drawn, no console error, no request outside file://.
TEST_F(ReportPagesBrowserTest, EveryPageRendersFromTheReportFolderWithoutLeavingIt)
{
    Start(true);

    const wxString hostile = wxString::FromUTF8("Bob's \"best\" </script><b>x</b> \\ line\nbreak");
    std::vector<Job> jobs(3);
    const char* types[] = {"Full", "Incremental", "Differential", "Mirror"};
    for (size_t j = 0; j < jobs.size(); ++j) {
        jobs[j].Title = j == 0 ? hostile : wxString::Format("Job %zu", j);
        jobs[j].SourceSize = static_cast<std::int64_t>(j + 1) * 3'000'000;
        for (int i = 0; i < 6; ++i) {
            const fs::path file = m_home.Home() / "backups" / (std::to_string(j) + "-" + std::to_string(i) + ".zip");
            WriteFile(file, std::string(100 * (i + 1), 'x'));
            BackupEntry entry{FromFsBytes(file.string()), types[i % 4]};
            entry.Size = 100000 * (i + 1);
            jobs[j].Backups[Day(2024, 9, 3 + i * 2 + static_cast<int>(j), 10)] = entry;
            jobs[j].BackupTests[Day(2024, 9, 4 + i * 3, 9)].Began = Day(2024, 9, 4 + i * 3, 9);
        }
        jobs[j].FailedBackups = {{"Full Backup Creation", "2024-09-05-08:00:00"}};
        if (j > 0) {
            for (const char* duration : {"00:02:05", "01:10:00"}) {
                RecentLogEntry entry{jobs[j].Title, "2024-09-05-08:00:00", "Full Backup Creation", duration, "Done"};
                ASSERT_TRUE(RecentLogs::Append(RecentLogs::GetBackupsFilePath(jobs[j].Title), entry, false));
            }
        }
    }
    const ReportBuilder builder(jobs, hostile);
    const ReportBuilder empty({}, "No jobs");
    const std::map<std::string, wxString> pages = {
        {"activity", builder.BuildActivityReport()},
        {"backup-coverage", builder.BuildBackupCoverageReport()},
        {"test-coverage", builder.BuildTestCoverageReport()},
        {"size", builder.BuildSizeReport()},
        {"duration", builder.BuildDurationReport()},
        {"no-backup-data", empty.BuildActivityReport()},
        {"no-test-data", empty.BuildTestCoverageReport()},
    };
    std::vector<std::string> argv = {"node", ProjectBinaryDir() + "/browser-checks/check-pages.js",
                                     "--screenshots", ProjectBinaryDir() + "/browser-screenshots"};
    fs::create_directories(argv.back());
    for (const auto& [name, page] : pages) {
        ASSERT_TRUE(m_manager.ShowReport(page)) << name;
        // Keep each page beside the assets under its own name; the viewer replaces its page.
        const fs::path kept = ToFsPath(m_view.shown).parent_path() / (name + ".html");
        fs::copy_file(ToFsPath(m_view.shown), kept, fs::copy_options::overwrite_existing);
        argv.push_back(kept.string());
    }
    m_manager.SetView(nullptr);

    const ToolResult result = RunTool(argv);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    size_t checked = 0;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] != '{')
            continue;
        ++checked;
        SCOPED_TRACE(line.substr(0, 300));
        EXPECT_NE(line.find("\"outside\":[]"), std::string::npos);
        EXPECT_NE(line.find("\"errors\":[]"), std::string::npos);
        const bool noData = line.find("no-backup-data") != std::string::npos ||
                            line.find("no-test-data") != std::string::npos;
        if (noData) {
            EXPECT_NE(line.find("{\"src\":\"no_data.png\",\"loaded\":true}"), std::string::npos);
            EXPECT_NE(line.find("No Data Available"), std::string::npos);
        } else {
            // Every canvas shows a drawing; the size page has two.
            const size_t canvases = line.find("\"canvases\":");
            const size_t painted = line.find("\"painted\":");
            ASSERT_NE(canvases, std::string::npos);
            ASSERT_NE(painted, std::string::npos);
            const int canvasCount = std::stoi(line.substr(canvases + 11));
            EXPECT_GE(canvasCount, 1);
            EXPECT_EQ(std::stoi(line.substr(painted + 10)), canvasCount);
        }
        if (line.find("/size.html") != std::string::npos) {  // ticks apart show different sizes
            EXPECT_NE(line.find(R"("sizeLabels":["1 MB","1.25 MB","1.5 MB","1.75 MB","2 MB"])"), std::string::npos);
        }
        if (line.find("/activity.html") != std::string::npos) {  // the title is text in the heading
            EXPECT_NE(line.find(R"(Bob's \"best\" </script><b>x</b> \\ line)"), std::string::npos);
        }
    }
    EXPECT_EQ(checked, pages.size());
}

// The mouse passes over every chart: a title that holds markup shows as text in the
// tooltips, and none of its markup runs.
TEST_F(ReportPagesBrowserTest, ChartTooltipsShowAHostileTitleAsText)
{
    Start(false);

    const std::string title = R"(Bob "><img src=x onerror="window.hbInjected=1"> & <b>co</b>)";
    std::vector<Job> jobs(2);
    for (size_t j = 0; j < jobs.size(); ++j) {
        jobs[j].Title = j == 0 ? wxString::FromUTF8(title) : wxString("Job 1");
        for (int i = 0; i < 3; ++i) {
            const fs::path file = m_home.Home() / "backups" / (std::to_string(j) + "-" + std::to_string(i) + ".zip");
            WriteFile(file, "x");
            BackupEntry entry{FromFsBytes(file.string()), i == 0 ? "Full" : "Incremental"};
            jobs[j].Backups[Day(2024, 9, 3 + i * 2 + static_cast<int>(j), 10)] = entry;
            const wxDateTime tested = Day(2024, 9, 4 + i * 3 + static_cast<int>(j), 9);
            jobs[j].BackupTests[tested].Began = tested;
        }
    }
    const ReportBuilder builder(jobs, "Hover");
    const std::map<std::string, wxString> pages = {
        {"hover-activity", builder.BuildActivityReport()},
        {"hover-backup-coverage", builder.BuildBackupCoverageReport()},
        {"hover-test-coverage", builder.BuildTestCoverageReport()},
    };
    std::vector<std::string> argv = {"node", ProjectBinaryDir() + "/browser-checks/check-pages.js", "--hover"};
    for (const auto& [name, page] : pages) {
        ASSERT_TRUE(m_manager.ShowReport(page)) << name;
        const fs::path kept = ToFsPath(m_view.shown).parent_path() / (name + ".html");
        fs::copy_file(ToFsPath(m_view.shown), kept, fs::copy_options::overwrite_existing);
        argv.push_back(kept.string());
    }
    m_manager.SetView(nullptr);

    const ToolResult result = RunTool(argv);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    size_t checked = 0;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] != '{')
            continue;
        ++checked;
        SCOPED_TRACE(line.substr(0, 300));
        EXPECT_NE(line.find("\"errors\":[]"), std::string::npos);
        EXPECT_NE(line.find("\"injected\":false"), std::string::npos);
        EXPECT_NE(line.find("\"tooltipElements\":0"), std::string::npos);
        EXPECT_EQ(line.find("\"tooltips\":[]"), std::string::npos) << "no tooltip was shown";
        if (line.find("coverage.html") != std::string::npos) {  // the title as JSON text
            EXPECT_NE(line.find(R"(Bob \"><img src=x onerror=\"window.hbInjected=1\"> & <b>co</b> - )"),
                      std::string::npos);
        }
    }
    EXPECT_EQ(checked, pages.size());
}

// Jobs with as many backups on the same day: their markers share the spot, and its tooltip
// names every job there, each with the spot's own day, on an axis of that one day and on
// one of several.
TEST_F(ReportPagesBrowserTest, CoverageMarkersSharingASpotCanEachBePointedAt)
{
    Start(false);

    struct Case {
        const char* name;
        std::vector<int> days;  // of September 2024, one backup at 10:00 and one at 11:00 on each
    } cases[] = {{"one-day", {12}}, {"several-days", {3, 12}}};
    std::vector<std::string> argv = {"node", ProjectBinaryDir() + "/browser-checks/check-pages.js", "--hover"};
    for (const Case& c : cases) {
        std::vector<Job> jobs(3);
        for (size_t j = 0; j < jobs.size(); ++j) {
            jobs[j].Title = wxString::Format("Job %zu", j);
            for (const int day : c.days)
                for (const int hour : {10, 11}) {
                    const fs::path file = m_home.Home() / "backups" / wxString::Format("%s-%zu-%d-%d.zip", c.name, j, day, hour).ToStdString();
                    WriteFile(file, "x");
                    jobs[j].Backups[Day(2024, 9, day, hour)] = BackupEntry{FromFsBytes(file.string()), "Full"};
                }
        }
        ASSERT_TRUE(m_manager.ShowReport(ReportBuilder(jobs, "Spots").BuildBackupCoverageReport())) << c.name;
        const fs::path kept = ToFsPath(m_view.shown).parent_path() / (std::string("spots-") + c.name + ".html");
        fs::copy_file(ToFsPath(m_view.shown), kept, fs::copy_options::overwrite_existing);
        argv.push_back(kept.string());
    }
    m_manager.SetView(nullptr);

    const ToolResult result = RunTool(argv);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    size_t checked = 0;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] != '{')
            continue;
        const Case& c = cases[checked++];
        SCOPED_TRACE(line.substr(0, 300));
        EXPECT_NE(line.find("\"errors\":[]"), std::string::npos);
        for (const char* job : {"Job 0", "Job 1", "Job 2"})
            for (const int day : c.days)
                EXPECT_NE(line.find(wxString::Format("%s - %02d/09/2024:2", job, day).ToStdString()), std::string::npos)
                    << job << " on " << day;
        // One tooltip for each day, not one for each job.
        EXPECT_NE(line.find("\"tooltips\":[\"Job 0 - " + wxString::Format("%02d", c.days[0]).ToStdString() + "/09/2024:2\\nJob 1 - "),
                  std::string::npos);
    }
    EXPECT_EQ(checked, std::size(cases));
}

// The activity, size and duration pages in views the size of the report pane on a wide
// screen and on a laptop screen: nothing reaches past the view, the activity ring stands
// beside its table, the three duration rings stand in one row with gutters between them,
// one size of inner text and titles of a readable size, and no line of a job name starts
// with its dash; in English and with German's longer words.
TEST_F(ReportPagesBrowserTest, ChartPagesFitTheReportPaneOfAWideAndALaptopScreen)
{
    Start(true);

    const char* titles[] = {"Documents", "Family Photos", "Music", "Documents - Duplicate"};
    const char* types[] = {"Full", "Incremental", "Differential", "Mirror"};
    const char* durations[] = {"00:00:01", "00:00:03", "00:00:02", "00:00:01"};
    std::vector<Job> jobs(std::size(titles));
    for (size_t j = 0; j < jobs.size(); ++j) {
        jobs[j].Title = titles[j];
        jobs[j].SourceSize = j == 2 ? 0 : static_cast<std::int64_t>(33 + j * 650'000);  // Music: no size known
        for (size_t i = 0; i <= j % 3; ++i) {
            const fs::path file = m_home.Home() / "backups" / (std::to_string(j) + "-" + std::to_string(i) + ".zip");
            WriteFile(file, std::string(1200 * (j + 1), 'x'));
            BackupEntry entry{FromFsBytes(file.string()), types[(i + j) % 4]};
            entry.Size = 1200 * (j + 1) * (j + 1) * (j + 1);
            jobs[j].Backups[Day(2026, 12, 25, 8 + static_cast<int>(i))] = entry;
        }
        RecentLogEntry entry{jobs[j].Title, "2026-12-25-08:00:00", "Full Backup Creation", durations[j], "Done"};
        ASSERT_TRUE(RecentLogs::Append(RecentLogs::GetBackupsFilePath(jobs[j].Title), entry, false));
    }
    jobs[1].FailedBackups = {{"Full Backup Creation", "2026-12-25-09:30:00"}};
    std::map<std::string, wxString> pages;
    const auto build = [&](const std::string& language) {
        const ReportBuilder builder(jobs, "\"Report\" - Several Jobs");
        pages["fit-activity-" + language] = builder.BuildActivityReport();
        pages["fit-size-" + language] = builder.BuildSizeReport();
        pages["fit-duration-" + language] = builder.BuildDurationReport();
    };
    build("en");
    {
        // German's longer words, as the catalogue has them.
        ScopedTranslations german({
            {"", "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: nplurals=2; plural=(n != 1);\n"},
            {"Shortest Job Duration", "K\xC3\xBCrzeste Auftragsdauer"},
            {"Longest  Job Duration", "L\xC3\xA4ngste Auftragsdauer"},
            {"Average Job Duration", "Durchschnittliche Auftragsdauer"},
            {"All Jobs", "Alle Auftr\xC3\xA4ge"},
            {"Job Size", "Auftragsgr\xC3\xB6\xC3\x9F" "e"},
            {"Backup Collection Size", "Gr\xC3\xB6\xC3\x9F" "e aller Sicherungen"},
            {"Activity", "Aktivit\xC3\xA4t"},
            {"Completed", "Abgeschlossen"},
            {"Success Rate (%)", "Erfolgsquote (%)"},
            {"Completed (%)", "Anteil (%)"},
            {std::string("backup\0backups", 15), std::string("Sicherung\0Sicherungen", 22)},
        });
        build("de");
    }
    std::vector<std::string> files;
    for (const auto& [name, page] : pages) {
        ASSERT_TRUE(m_manager.ShowReport(page)) << name;
        const fs::path kept = ToFsPath(m_view.shown).parent_path() / (name + ".html");
        fs::copy_file(ToFsPath(m_view.shown), kept, fs::copy_options::overwrite_existing);
        files.push_back(kept.string());
    }
    // The pages with their assets, to open by hand (the folder's parent may not be made yet).
    fs::create_directories(ProjectBinaryDir() + "/browser-screenshots");
    fs::copy(ToFsPath(m_view.shown).parent_path(), ProjectBinaryDir() + "/browser-screenshots/pages",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    m_manager.SetView(nullptr);

    for (const char* viewport : {"890x680", "685x460"}) {
        SCOPED_TRACE(viewport);
        const std::string shots = ProjectBinaryDir() + "/browser-screenshots/" + viewport;
        fs::create_directories(shots);
        std::vector<std::string> argv = {"node", ProjectBinaryDir() + "/browser-checks/check-pages.js", "--screenshots", shots,
                                         "--viewport", viewport};
        argv.insert(argv.end(), files.begin(), files.end());
        const ToolResult result = RunTool(argv);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        size_t checked = 0;
        std::istringstream lines(result.output);
        for (std::string line; std::getline(lines, line);) {
            if (line.empty() || line[0] != '{')
                continue;
            ++checked;
            const std::string layout = line.substr(line.find("\"layout\":"));
            SCOPED_TRACE(layout.substr(0, 400));
            EXPECT_NE(line.find("\"errors\":[]"), std::string::npos);
            EXPECT_NE(layout.find("\"below\":0,\"beyond\":0"), std::string::npos);
            if (line.find("fit-activity-") != std::string::npos) {
                EXPECT_NE(layout.find("\"ringBesideTable\":true,\"ringOverTable\":false"), std::string::npos);
            } else if (line.find("fit-duration-") != std::string::npos) {
                const size_t sizes = layout.find("\"ringTextSizes\":[");
                ASSERT_NE(sizes, std::string::npos);
                const int first = std::stoi(layout.substr(sizes + 17));
                EXPECT_NE(layout.find("\"ringTextSizes\":[" + std::to_string(first) + "," + std::to_string(first) + "," +
                                      std::to_string(first) + "]"),
                          std::string::npos);
                EXPECT_NE(layout.find("\"ringsInARow\":true"), std::string::npos);
                const size_t gap = layout.find("\"ringGap\":");
                ASSERT_NE(gap, std::string::npos);
                EXPECT_GE(std::stod(layout.substr(gap + 10)), 24.0);
                const size_t title = layout.find("\"ringTitleSize\":");
                ASSERT_NE(title, std::string::npos);
                EXPECT_GE(std::stoi(layout.substr(title + 16)), 13) << "titles shrunk past reading";
            } else {
                ASSERT_NE(layout.find("\"jobNames\":["), std::string::npos);
                EXPECT_EQ(layout.find("\\n-"), std::string::npos) << "a name's line starting with its dash";
            }
        }
        EXPECT_EQ(checked, pages.size());
    }
}

}  // namespace
