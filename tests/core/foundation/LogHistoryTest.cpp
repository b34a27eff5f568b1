#include <gtest/gtest.h>

#include <sys/time.h>

#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/foundation/LogHistory.h"
#include "core/settings/ConfigManager.h"
#include "platform/fake/FakeClock.h"
#include "tests/support/TestSupport.h"

namespace {

const wxDateTime kNow(15, wxDateTime::Dec, 2026, 12, 0, 0);

class LogHistoryTest : public ::testing::Test {
protected:
    LogHistoryTest() : m_clock(kNow), m_useClock(m_clock) { ConfigManager::Get().Clear(); }
    ~LogHistoryTest() override { ConfigManager::Get().Clear(); }

    // A log file of `size` bytes last changed `minutesAgo` before now, listed under `began`.
    wxString AddLog(const std::string& name, const wxString& began, const wxString& title = "Docs",
                    std::size_t size = 10, long minutesAgo = 0)
    {
        const fs::path file = m_home.Home() / "logs" / (name + ".pdf");
        WriteFile(file, std::string(size, 'x'));
        const timeval times[2] = {{static_cast<time_t>(kNow.GetTicks() - minutesAgo * 60), 0},
                                  {static_cast<time_t>(kNow.GetTicks() - minutesAgo * 60), 0}};
        EXPECT_EQ(::utimes(file.c_str(), times), 0);
        RecentLogEntry entry{title, began, "Full Backup Creation", "00:00:01", "Completed Successfully",
                             FromFsPath(file), {}};
        EXPECT_TRUE(RecentLogs::Append(List(), entry, false));
        return FromFsPath(file);
    }
    static wxString List() { return RecentLogs::GetBackupsFilePath("Docs"); }
    static std::vector<std::string> Shown(const std::vector<LogHistoryRow>& rows)
    {
        std::vector<std::string> names;
        for (const LogHistoryRow& row : rows)
            names.push_back(ToFsPath(row.Entry.File).stem().string());
        return names;
    }
    static std::vector<std::string> Listed()
    {
        std::vector<std::string> names;
        for (const RecentLogEntry& entry : RecentLogs::Load(List()).value_or(std::vector<RecentLogEntry>{}))
            names.push_back(ToFsPath(entry.File).stem().string());
        return names;
    }

    SandboxHome m_home;
    FakeClock m_clock;
    ScopedInstance<Clock> m_useClock;
};

TEST_F(LogHistoryTest, ShowsTheJobsReadableEntriesInsideTheRange)
{
    LogHistory history("Docs");
    EXPECT_TRUE(history.Fill().empty()) << "no list yet";
    AddLog("first", "2026-12-14-00:00:00");
    AddLog("last", "2026-12-14-23:59:59");
    AddLog("before", "2026-12-13-23:59:59");
    AddLog("after", "2026-12-15-00:00:00");
    AddLog("other job", "2026-12-14-10:00:00", "docs");
    AddLog("iso", "2026-12-14T10:00:00");
    AddLog("trailing", "2026-12-14-10:00:00Z");
    const wxString gone = AddLog("gone", "2026-12-14-10:00:00");
    fs::remove(ToFsPath(gone));

    EXPECT_EQ(Shown(history.Fill()), (std::vector<std::string>{"first", "last", "before", "after"}));
    history.SetRange(wxDateTime(14, wxDateTime::Dec, 2026), wxDateTime(15, wxDateTime::Dec, 2026));
    EXPECT_EQ(Shown(history.Fill()), (std::vector<std::string>{"first", "last"}));
    EXPECT_EQ(Listed().size(), 8u) << "entries not shown stay in the list";
}

TEST_F(LogHistoryTest, CleanUpDeletesLogsOverTheLimitsAndTheirEntries)
{
    struct Case {
        const char* name;
        long olderThan;
        long largerThan;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"both off", 0, 0, {"young", "day old", "small", "large", "old and large"}},
        {"one day", 1, 0, {"young", "small", "large"}},
        {"two MiB", 0, 2, {"young", "day old", "small"}},
        {"both", 1, 2, {"young", "small"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(ToFsPath(GetFolderOfFile(List())));
        AddLog("young", "2026-12-14-10:00:00", "Docs", 10, 1439);
        AddLog("day old", "2026-12-14-10:00:00", "Docs", 10, 1440);
        AddLog("small", "2026-12-14-10:00:00", "Docs", 2097152);
        AddLog("large", "2026-12-14-10:00:00", "Docs", 2097153);
        AddLog("old and large", "2026-12-14-10:00:00", "Docs", 2097153, 5000);
        ConfigManager::Get().SetSetting(SettingKey::DeleteLogsOlderThan, c.olderThan);
        ConfigManager::Get().SetSetting(SettingKey::DeleteLogsLargerThan, c.largerThan);
        LogHistory history("Docs");
        EXPECT_EQ(Shown(history.Fill()), c.kept);
        EXPECT_EQ(Listed(), c.kept);
        for (const char* name : {"young", "day old", "small", "large", "old and large"}) {
            const bool kept = std::find(c.kept.begin(), c.kept.end(), name) != c.kept.end();
            EXPECT_EQ(fs::exists(m_home.Home() / "logs" / (std::string(name) + ".pdf")), kept) << name;
        }
    }
}

TEST_F(LogHistoryTest, DeletingActsOnlyOnTheShownLogs)
{
    const wxString today = AddLog("today", "2026-12-15-09:00:00");
    const wxString lastWeek = AddLog("last week", "2026-12-09-09:00:00");
    const wxString other = AddLog("other job", "2026-12-15-09:00:00", "Other");
    LogHistory history("Docs");
    history.SetRange(wxDateTime(9, wxDateTime::Dec, 2026), wxDateTime(16, wxDateTime::Dec, 2026));
    EXPECT_EQ(Shown(history.Fill()), (std::vector<std::string>{"today", "last week"}));

    // One log: the file goes, its entry stays and is no longer shown.
    EXPECT_TRUE(history.DeleteLog(lastWeek));
    EXPECT_FALSE(fs::exists(ToFsPath(lastWeek)));
    EXPECT_EQ(Shown(history.Rows()), (std::vector<std::string>{"today"}));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"today", "last week", "other job"}));

    // All: the shown log and its entry; logs outside the range, other jobs' and the list stay.
    const wxString yesterday = AddLog("yesterday", "2026-12-14-09:00:00");
    history.SetRange(wxDateTime(15, wxDateTime::Dec, 2026), wxDateTime(16, wxDateTime::Dec, 2026));
    EXPECT_EQ(Shown(history.Fill()), (std::vector<std::string>{"today"}));
    history.DeleteAll();
    EXPECT_TRUE(history.Rows().empty());
    EXPECT_FALSE(fs::exists(ToFsPath(today)));
    EXPECT_TRUE(fs::exists(ToFsPath(yesterday)));
    EXPECT_TRUE(fs::exists(ToFsPath(other)));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"last week", "other job", "yesterday"}));
}

}  // namespace
