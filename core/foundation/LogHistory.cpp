#include "core/foundation/LogHistory.h"

#include <sys/stat.h>

#include <set>
#include <system_error>

#include <filesystem>

#include "core/common/FileUtils.h"
#include "core/common/Paths.h"
#include "core/common/Utf8.h"
#include "core/settings/ConfigManager.h"
#include "platform/Clock.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kMebibyte = 1048576;
constexpr long kMinutesPerDay = 1440;

bool RegularFileExists(const wxString& path)
{
    std::error_code error;
    return !path.empty() && fs::is_regular_file(ToFsPath(path), error);
}

bool Remove(const wxString& path)
{
    std::error_code error;
    return fs::remove(ToFsPath(path), error);
}

// Whole days since the file was last changed, counted the way the clean-up setting reads:
// a log becomes one day old 24 hours after its last change.
long AgeInDays(const wxString& path, const wxDateTime& now)
{
    struct stat info {};
    if (::stat(ToFsPath(path).c_str(), &info) != 0)
        return 0;
    const long minutes = static_cast<long>((now.GetTicks() - info.st_mtime) / 60);
    return minutes / kMinutesPerDay + 1;
}

}  // namespace

LogHistory::LogHistory(const wxString& jobTitle) : m_Title(jobTitle) {}

void LogHistory::SetRange(const wxDateTime& start, const wxDateTime& end)
{
    m_Start = start;
    m_End = end;
}

wxString LogHistory::GetListPath() const
{
    return RecentLogs::GetBackupsFilePath(m_Title);
}

wxDateTime LogHistory::ParseBegan(const wxString& text)
{
    wxDateTime time;
    wxString::const_iterator end;
    if (!time.ParseFormat(text, "%Y-%m-%d-%H:%M:%S", wxDateTime(), &end) || end != text.end())
        return wxDateTime();
    return time;
}

bool LogHistory::InRange(const wxDateTime& began) const
{
    if (!m_Start.IsValid() || !m_End.IsValid())
        return true;
    return !began.IsEarlierThan(m_Start) && began.IsEarlierThan(m_End);
}

const std::vector<LogHistoryRow>& LogHistory::Fill()
{
    m_Rows.clear();
    ConfigManager& config = ConfigManager::Get();
    const long maxDays = config.GetLongSetting(SettingKey::DeleteLogsOlderThan, 0);
    const long maxMebibytes = config.GetLongSetting(SettingKey::DeleteLogsLargerThan, 0);
    const wxDateTime now = Clock::Get().Now();
    std::vector<LogHistoryRow> rows;
    const bool loaded = RecentLogs::RemoveEntries(GetListPath(), [&](const RecentLogEntry& entry) {
        if (entry.JobTitle != m_Title)
            return false;
        const wxDateTime began = ParseBegan(entry.Began);
        if (!began.IsValid() || !InRange(began) || !RegularFileExists(entry.File))
            return false;
        bool tooOld = maxDays != 0 && AgeInDays(entry.File, now) > maxDays;
        bool tooLarge = maxMebibytes != 0 && GetFileSize(entry.File) > static_cast<std::int64_t>(maxMebibytes) * kMebibyte;
        if (tooOld || tooLarge) {
            Remove(entry.File);
            return true;
        }
        rows.push_back({began, entry});
        return false;
    });
    if (loaded)
        m_Rows = std::move(rows);
    return m_Rows;
}

bool LogHistory::DeleteLog(const wxString& file)
{
    const bool removed = Remove(file);
    Fill();
    return removed;
}

void LogHistory::DeleteAll()
{
    std::set<wxString> shown;
    for (const LogHistoryRow& row : m_Rows)
        shown.insert(row.Entry.File);
    m_Rows.clear();
    if (shown.empty())
        return;
    RecentLogs::RemoveEntries(GetListPath(), [&](const RecentLogEntry& entry) {
        if (entry.JobTitle != m_Title || shown.count(entry.File) == 0)
            return false;
        Remove(entry.File);
        return true;
    });
}
