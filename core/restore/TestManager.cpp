#include "core/restore/TestManager.h"

#include <filesystem>

#include <wx/translation.h>

#include "core/common/DebugLog.h"
#include "core/common/Paths.h"
#include "core/common/ShownWords.h"
#include "core/common/Utf8.h"
#include "core/foundation/RecentLogs.h"
#include "core/jobs/JobManager.h"
#include "core/jobs/Operation.h"
#include "core/restore/TestEngine.h"
#include "platform/Service.h"

namespace fs = std::filesystem;

namespace {

// A record keeps the test's name and result as the interface language gave them when the test
// ran: both the English and the current language's texts are recognised.
const char* const kTestNames[][2] = {{"Full Backup Test", "Full"},
                                     {"Differential Backup Test", "Differential"},
                                     {"Incremental Backup Test", "Incremental"}};
const char* const kShownTestNames[] = {kTestNames[0][0], kTestNames[1][0], kTestNames[2][0]};

// The kind of the test named `testName`; a name from another interface language by the kind of
// the backup it tested, which is the test's kind (the callers refuse a kind no test has).
wxString KindOfTest(const Job& job, const wxString& testName, const wxString& tested)
{
    for (const auto& [name, kind] : kTestNames)
        if (IsStoredText(testName, name))
            return kind;
    const wxDateTime created = job.GetBackupDate(tested);
    const auto backup = created.IsValid() ? job.Backups.find(created) : job.Backups.end();
    return backup != job.Backups.end() ? backup->second.Type : wxString();
}

}  // namespace

template <>
TestManager& Service<TestManager>::Default()
{
    static TestManager* instance = new TestManager();
    return *instance;
}

TestManager& TestManager::Get()
{
    return Service<TestManager>::Get();
}

wxString TestManager::ShownTestText(const wxString& stored)
{
    // A finished test's result is Operation::GetCompletionText's.
    const wxString name = ShownStoredText(stored, kShownTestNames);
    return name != stored ? name : Operation::ShownCompletionText(stored);
}

BackupTestMap TestManager::GetTestPage(const Job& job, int page) const
{
    BackupTestMap result;
    const std::int64_t first = static_cast<std::int64_t>(page) * m_PageSize - m_PageSize;
    const std::int64_t end = static_cast<std::int64_t>(page) * m_PageSize;
    std::int64_t index = 0;
    for (const auto& [began, record] : job.BackupTests) {
        if (index >= end)
            break;
        if (index >= first)
            result.emplace(began, record);
        ++index;
    }
    return result;
}

int TestManager::GetPageCount(const Job& job) const
{
    const auto count = static_cast<std::int64_t>(job.BackupTests.size());
    return static_cast<int>(std::max<std::int64_t>(1, (count + m_PageSize - 1) / m_PageSize));
}

void TestManager::SetCurrentJob(const Job& job)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_CurrentJob = job;
}

Job TestManager::GetCurrentJob() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_CurrentJob;
}

wxDateTime TestManager::GetRangeStart() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_RangeStart;
}

wxDateTime TestManager::GetRangeEnd() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_RangeEnd;
}

Job TestManager::NarrowToRange(const Job& job, const wxDateTime& start, const wxDateTime& end)
{
    Job copy = job;
    copy.BackupTests.clear();
    if (!start.IsValid() || !end.IsValid())
        return copy;
    for (const auto& [began, record] : job.BackupTests)
        if (began.IsValid() && began.GetValue() >= start.GetValue() && began.GetValue() <= end.GetValue())
            copy.BackupTests.emplace(began, record);
    return copy;
}

std::optional<Job> TestManager::ApplyDateFilter(const Job& job) const
{
    const wxDateTime start = GetRangeStart();
    const wxDateTime end = GetRangeEnd();
    if (!start.IsValid() || !end.IsValid())
        return job;
    if (start.GetValue() >= end.GetValue())
        return std::nullopt;
    return NarrowToRange(job, start, end);
}

Job TestManager::ShowTestsInRange(const Job& job, const wxDateTime& start, const wxDateTime& end)
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_RangeStart = start;
        m_RangeEnd = end;
    }
    return NarrowToRange(job, start, end);
}

bool TestManager::RerunTest(const Job& job, const wxString& reportPath, const wxString& testName)
{
    const wxString tested = job.GetTestedBackupFile(reportPath);
    TestEngine& engine = TestEngine::Get();
    const wxString kind = KindOfTest(job, testName, tested);
    if (kind == "Full")
        engine.TestFullBackup(job, tested, wxString(), TestEngine::MakeRun(job));
    else if (kind == "Differential")
        engine.TestDifferentialBackup(job, tested, wxString(), TestEngine::MakeRun(job));
    else if (kind == "Incremental")
        engine.TestIncrementalBackup(job, tested, wxString(), TestEngine::MakeRun(job));
    else
        return false;
    return true;
}

bool TestManager::RerunSelectedTests(const Job& job, const std::vector<std::pair<wxString, wxString>>& rows)
{
    BackupMap backups;
    for (const auto& [report, name] : rows) {
        const wxString tested = job.GetTestedBackupFile(report);
        BackupEntry entry;
        entry.Path = tested;
        entry.Type = KindOfTest(job, name, tested);
        backups[job.GetBackupDate(tested)] = entry;
    }
    if (backups.empty())
        return false;
    TestEngine::Get().PerformSelectedBackupsTest(backups, job);
    return true;
}

void TestManager::DeleteAllTestRecords(const Job& job)
{
    JobManager::Get().DeleteBackupTestFiles(job);
    if (job.Title.empty())
        return;
    const wxString list = RecentLogs::GetTestsFilePath(job.Title);
    if (list.empty())
        return;
    std::error_code error;
    fs::remove_all(ToFsPath(GetFolderOfFile(list)), error);
    if (error)
        HB_LOG_DEBUG(wxString::Format("Cannot remove the tests of \"%s\": %s", job.Title,
                                      wxString::FromUTF8(error.message())));
}
