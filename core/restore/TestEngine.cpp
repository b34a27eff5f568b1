#include "core/restore/TestEngine.h"

#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include <wx/debug.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "core/backup/BackupEngine.h"
#include "core/backup/BackupOperation.h"
#include "core/backup/ChainRebuilder.h"
#include "core/common/DebugLog.h"
#include "core/common/DetachedThread.h"
#include "core/foundation/BackgroundOperation.h"
#include "core/foundation/RecentLogs.h"
#include "core/jobs/JobManager.h"
#include "core/jobs/RunWindowSeam.h"
#include "core/restore/BackupArchive.h"
#include "core/restore/TestObserver.h"
#include "core/settings/ConfigManager.h"
#include "core/settings/SavedBackupPassword.h"
#include "platform/Service.h"

namespace {

constexpr const char* kLoadingActivity = "Loading backup test info";

wxString StatusWord(OperationStatus status)
{
    switch (status) {
    case OperationStatus::Successful:
        return wxGetTranslation("Successful");
    case OperationStatus::Failed:
        return wxGetTranslation("Failed");
    case OperationStatus::Canceled:
        return wxGetTranslation("Canceled");
    }
    return wxString();
}

bool IsTestedType(const wxString& type)
{
    return type == "Full" || type == "Differential" || type == "Incremental";
}

// "2020-03-07-14:05:09" at the start of the text; whatever follows is ignored.
wxDateTime ParseBegan(const wxString& text)
{
    wxDateTime time;
    wxString::const_iterator end;
    if (!time.ParseFormat(text, "%Y-%m-%d-%H:%M:%S", &end))
        return wxDateTime();
    return time;
}

std::vector<BackupTestRecord> ReadTestRecords(const wxString& jobTitle)
{
    std::vector<BackupTestRecord> records;
    const wxString path = RecentLogs::GetTestsFilePath(jobTitle);
    if (path.empty())
        return records;
    const std::optional<std::vector<RecentLogEntry>> entries = RecentLogs::Load(path);
    if (!entries) {
        HB_LOG_DEBUG(wxString::Format("Failed to load \"%s\" file!", path));
        return records;
    }
    for (const RecentLogEntry& entry : *entries) {
        BackupTestRecord record;
        record.Began = ParseBegan(entry.Began);
        if (!record.Began.IsValid())
            continue;
        record.Execution = entry.Execution;
        record.Duration = entry.Duration;
        record.Status = entry.Status;
        record.File = entry.File;
        record.BackupFile = entry.BackupFile;
        records.push_back(record);
    }
    return records;
}

// The type of a stored backup: read from a plain archive; for an encrypted one, whose
// information file cannot be read without decrypting it, the job's catalogue entry.
wxString StoredBackupType(const Job& job, const wxString& path)
{
    BackupArchive archive(path);
    if (!archive.IsEncrypted()) {
        if (!archive.Open() || !archive.ReadInfo())
            return wxString();
        return archive.GetInfo().Type;
    }
    for (const auto& [created, entry] : job.Backups)
        if (entry.Path == path)
            return entry.Type;
    return wxString();
}

}  // namespace

template <>
TestEngine& Service<TestEngine>::Default()
{
    // Never destroyed: workers and log threads may still report while the program exits.
    static TestEngine* instance = new TestEngine();
    return *instance;
}

TestEngine& TestEngine::Get()
{
    return Service<TestEngine>::Get();
}

TestEngine::TestEngine() : m_ThreadFactory(std::make_shared<ThreadFactory>())
{
    wxASSERT_MSG(m_ThreadFactory, "m_ThreadFactory");
}

// ---- Entry points

void TestEngine::PerformBackupTest(const Job& job)
{
    if (IsTestRunning(job)) {
        HB_LOG_DEBUG(wxString::Format("Already testing a backup for job: '%s'", job.Title));
        return;
    }
    const TestSchedule schedule = job.GetActiveTestSchedule();
    if (schedule.TestMostRecentOnly)
        PerformLastBackupTest(job);
    if (schedule.TestAllAvailable)
        PerformAllBackupsTest(job);
}

void TestEngine::PerformLastBackupTest(const Job& job)
{
    const wxString path = BackupEngine::FindLastBackup(job, wxString(), true);
    if (path.empty()) {
        HB_LOG_DEBUG("Failed to perform backup test, LastBackup empty");
        return;
    }
    const wxString type = StoredBackupType(job, path);
    if (type.empty()) {
        HB_LOG_DEBUG("Failed to perform backup test, Type empty");
        return;
    }
    if (!IsTestedType(type))
        return;
    StartSeries({QueuedTest{type, path, wxString(), job}});
}

void TestEngine::PerformAllBackupsTest(const Job& job)
{
    const BackupMap backups = job.Backups;
    if (backups.empty()) {
        HB_LOG_DEBUG("Failed to perform all backup tests, Queue empty");
        return;
    }
    PerformSelectedBackupsTest(backups, job);
}

void TestEngine::PerformSelectedBackupsTest(const BackupMap& backups, const Job& job)
{
    if (backups.empty())
        return;
    const int count = static_cast<int>(backups.size());
    std::vector<QueuedTest> tests;
    int position = 0;
    for (const auto& [created, entry] : backups) {
        ++position;
        const wxString header =
            position == 1 ? wxString::Format(wxGetTranslation("| Testing backup : 1/%d"), count)
                          : wxString::Format(wxGetTranslation("| Testing backup : %d/%d"), position, count);
        if (IsTestedType(entry.Type))
            tests.push_back({entry.Type, entry.Path, header, job});
    }
    StartSeries(std::move(tests));
}

void TestEngine::StartSeries(std::vector<QueuedTest> tests)
{
    bool idle = false;
    {
        std::lock_guard<std::mutex> guard(m_TestQueueLock);
        idle = m_TestQueue.empty();
        for (QueuedTest& test : tests)
            if (!test.Type.empty() && !test.Path.empty())
                m_TestQueue.push_back(std::move(test));
    }
    // A series already running reaches these tests in turn.
    if (!idle)
        return;
    {
        std::lock_guard<std::mutex> guard(m_RunRequestsLock);
        if (!m_RunRequests.empty())
            m_RunRequests.pop_front();
    }
    RunQueuedTests();
}

// ---- Factories

std::shared_future<BackupTestResult> TestEngine::TestFullBackup(const Job& job, const wxString& path,
                                                                const wxString& header, std::shared_ptr<Run> run)
{
    return StartTest(Kind::Full, job, path, header, std::move(run));
}

std::shared_future<BackupTestResult> TestEngine::TestFullBackup(const Job& job, const wxString& path,
                                                                const wxString& header)
{
    return TestFullBackup(job, path, header, MakeRun(job));
}

std::shared_future<BackupTestResult> TestEngine::TestDifferentialBackup(const Job& job, const wxString& path,
                                                                        const wxString& header, std::shared_ptr<Run> run)
{
    return StartTest(Kind::Differential, job, path, header, std::move(run));
}

std::shared_future<BackupTestResult> TestEngine::TestDifferentialBackup(const Job& job, const wxString& path,
                                                                        const wxString& header)
{
    return TestDifferentialBackup(job, path, header, MakeRun(job));
}

std::shared_future<BackupTestResult> TestEngine::TestIncrementalBackup(const Job& job, const wxString& path,
                                                                       const wxString& header, std::shared_ptr<Run> run)
{
    return StartTest(Kind::Incremental, job, path, header, std::move(run));
}

std::shared_future<BackupTestResult> TestEngine::TestIncrementalBackup(const Job& job, const wxString& path,
                                                                       const wxString& header)
{
    return TestIncrementalBackup(job, path, header, MakeRun(job));
}

std::optional<TestEngine::Kind> TestEngine::KindOf(const wxString& type)
{
    if (type == "Full")
        return Kind::Full;
    if (type == "Differential")
        return Kind::Differential;
    if (type == "Incremental")
        return Kind::Incremental;
    return std::nullopt;
}

std::shared_ptr<Run> TestEngine::MakeRun(const Job& job)
{
    return WithWindows(std::make_shared<Run>(RunKind::Test, job.Title));
}

std::optional<BackupTestResult> TestEngine::RunTest(const wxString& type, const Job& job, const wxString& path,
                                                    std::shared_ptr<Run> run)
{
    const std::optional<Kind> kind = KindOf(type);
    if (!kind)
        return std::nullopt;
    return StartTest(*kind, job, path, wxString(), std::move(run), true).get();
}

std::optional<BackupTestResult> TestEngine::RunTest(const wxString& type, const Job& job, const wxString& path)
{
    if (!KindOf(type))
        return std::nullopt;
    return RunTest(type, job, path, MakeRun(job));
}

std::shared_future<BackupTestResult> TestEngine::StartTest(Kind kind, const Job& job, const wxString& path,
                                                           const wxString& header, std::shared_ptr<Run> run,
                                                           bool onThisThread)
{
    const wxString name = kind == Kind::Full           ? wxGetTranslation("Full Backup Test")
                          : kind == Kind::Differential ? wxGetTranslation("Differential Backup Test")
                                                       : wxGetTranslation("Incremental Backup Test");
    const wxString caption = wxString::Format("%s %s", name, header);
    const TestOperation operation(name, caption, job, path, run ? std::move(run) : MakeRun(job));
    {
        std::lock_guard<std::mutex> guard(m_OperationsLock);
        bool listed = false;
        for (const TestOperation& other : m_Operations)
            listed = listed || other == operation;
        if (!listed)
            m_Operations.push_back(operation);
    }

    auto promise = std::make_shared<std::promise<BackupTestResult>>();
    const std::shared_future<BackupTestResult> future = promise->get_future().share();
    if (onThisThread) {
        promise->set_value(RunWorker(kind, job, path));
        return future;
    }

    std::thread* thread = nullptr;
    try {
        thread = m_ThreadFactory->Start([this, kind, job, path, promise]() {
            // A worker that stops on anything but a result still answers its caller.
            BackupTestResult result;
            result.archive = path;
            try {
                result = RunWorker(kind, job, path);
            } catch (...) {
                promise->set_value(result);
                throw;
            }
            promise->set_value(result);
        });
    } catch (const std::system_error& error) {
        HB_LOG_DEBUG(wxString::Format("No test worker: %s", wxString::FromUTF8(error.what())));
        TestResultLine(job, wxGetTranslation("The test could not be started."), false);
        BackupTestResult failed;
        failed.archive = path;
        failed.message = wxGetTranslation("The test could not be started.");
        CompleteQueuedTest(job, failed);
        promise->set_value(failed);
        return future;
    }

    std::lock_guard<std::mutex> guard(m_OperationsLock);
    for (TestOperation& listed : m_Operations)
        if (listed == operation)
            listed.SetThread(thread);
    return future;
}

BackupTestResult TestEngine::RunWorker(Kind kind, Job job, wxString path)
{
    wxLogNull noToolkitMessages;
    // Read once: a password changed while the test runs does not reach it half way.
    SavedBackupPassword password = SavedBackupPassword::Read();
    BackupTestResult result;
    result.archive = path;
    OperationStatus status = OperationStatus::Failed;
    try {
        switch (kind) {
        case Kind::Full:
            status = TestFullBackupImpl(job, path, false, password.Text(), &result);
            break;
        case Kind::Differential:
            status = TestDifferentialBackupImpl(job, path, false, password.Text(), &result);
            break;
        case Kind::Incremental:
            status = TestIncrementalBackupImpl(job, path, password.Text(), &result);
            break;
        }
    } catch (const std::exception& error) {
        HB_LOG_DEBUG(wxString::Format("The backup test stopped: %s", wxString::FromUTF8(error.what())));
        TestResultLine(job, wxGetTranslation("The backup test stopped on an internal error."), false);
        status = OperationStatus::Failed;
    }
    password.Wipe();
    result.status = status;
    result.message = wxString::Format(wxGetTranslation("Completion Status: %s."), StatusWord(status));
    CompleteQueuedTest(job, result);
    return result;
}

// ---- Series

void TestEngine::QueueBackupTest(const wxString& type, const Job& job, const wxString& path, const wxString& header)
{
    if (type.empty() || path.empty())
        return;
    std::lock_guard<std::mutex> guard(m_TestQueueLock);
    m_TestQueue.push_back({type, path, header, job});
}

void TestEngine::CompleteQueuedTest(const Job& job, const BackupTestResult& result)
{
    const wxString& path = result.archive;
    // Only the series' own test advances it; a test started beside the series does not.
    bool advanced = false;
    {
        std::lock_guard<std::mutex> guard(m_TestQueueLock);
        if (!m_TestQueue.empty() && m_TestQueue.front().Job.Title == job.Title && m_TestQueue.front().Path == path) {
            m_TestQueue.pop_front();
            advanced = true;
        }
    }
    FinishTest(job, result);
    if (!advanced)
        return;
    std::optional<QueuedTest> next;
    {
        std::lock_guard<std::mutex> guard(m_TestQueueLock);
        if (!m_TestQueue.empty())
            next = m_TestQueue.front();
    }
    if (next) {
        std::lock_guard<std::mutex> guard(m_RunRequestsLock);
        m_RunRequests.push_back(*next);
    }
}

bool TestEngine::HasRunRequests() const
{
    std::lock_guard<std::mutex> guard(m_RunRequestsLock);
    return !m_RunRequests.empty();
}

void TestEngine::RunQueuedTests()
{
    {
        std::lock_guard<std::mutex> guard(m_RunRequestsLock);
        if (!m_RunRequests.empty())
            m_RunRequests.pop_front();
    }
    for (;;) {
        std::optional<QueuedTest> head;
        {
            std::lock_guard<std::mutex> guard(m_TestQueueLock);
            if (m_TestQueue.empty())
                return;
            head = m_TestQueue.front();
            // A head no worker tests would hold the series up for ever.
            if (!IsTestedType(head->Type)) {
                m_TestQueue.pop_front();
                continue;
            }
        }
        // The pump starts the series' next test: its run is made here, as a caller's.
        std::shared_ptr<Run> run = MakeRun(head->Job);
        if (head->Type == "Differential")
            TestDifferentialBackup(head->Job, head->Path, head->Header, std::move(run));
        else if (head->Type == "Incremental")
            TestIncrementalBackup(head->Job, head->Path, head->Header, std::move(run));
        else
            TestFullBackup(head->Job, head->Path, head->Header, std::move(run));
        return;
    }
}

void TestEngine::FinishTest(const Job& job, const BackupTestResult& result)
{
    const wxString& path = result.archive;
    const OperationStatus status = result.status;
    TestObserver::Get().OnSummaryText(
        job, wxString::Format(wxGetTranslation("Completion Status: %s."), StatusWord(status)), SummaryKind::Completion);
    // Told before the operation ends, so the end is known when the log saver says it is over.
    TestObserver::Get().OnFinished(job, result);

    // The operation of this test: the job's listed test of the same backup, else the
    // job's last listed test. Each listed operation is ended exactly once.
    std::optional<TestOperation> finished;
    {
        std::lock_guard<std::mutex> guard(m_OperationsLock);
        auto chosen = m_Operations.end();
        for (auto it = m_Operations.begin(); it != m_Operations.end(); ++it) {
            if (it->GetJob().Title != job.Title)
                continue;
            if (it->GetBackupFile() == path) {
                chosen = it;
                break;
            }
            chosen = it;
        }
        if (chosen != m_Operations.end()) {
            finished = *chosen;
            m_Operations.erase(chosen);
        }
    }
    if (finished)
        finished->EndOperation(status);
}

// ---- History

void TestEngine::LoadBackupTestsAsync()
{
    StartDetachedThread("The backup-test loader", [this] { LoadBackupTestsThread(); });
}

void TestEngine::LoadBackupTestsThread()
{
    wxLogNull noToolkitMessages;
    BackgroundOperation::Get().Add(kLoadingActivity);
    for (const wxString& title : JobManager::Get().GetJobTitles())
        for (const BackupTestRecord& record : ReadTestRecords(title))
            JobManager::Get().SetBackupTestRecord(title, record);
    BackgroundOperation::Get().Remove(kLoadingActivity);
}

void TestEngine::LoadBackupTests(Job& job)
{
    wxLogNull noToolkitMessages;
    for (const BackupTestRecord& record : ReadTestRecords(job.Title))
        job.SetBackupTestRecord(record);
}

void TestEngine::DeleteBackupTestRecord(const Job& job, const wxString& backupPath)
{
    wxLogNull noToolkitMessages;
    const wxString path = RecentLogs::GetTestsFilePath(job.Title);
    if (path.empty())
        return;
    if (!RecentLogs::RemoveFirstTestEntry(path, backupPath))
        HB_LOG_DEBUG(wxString::Format("No test of \"%s\" removed from \"%s\"", backupPath, path));
}

// ---- State

bool TestEngine::IsTestRunning(const Job& job) const
{
    std::lock_guard<std::mutex> guard(m_OperationsLock);
    for (const TestOperation& operation : m_Operations)
        if (operation.GetJob().Title == job.Title)
            return true;
    return false;
}

std::vector<TestOperation> TestEngine::GetOperations() const
{
    std::lock_guard<std::mutex> guard(m_OperationsLock);
    return {m_Operations.begin(), m_Operations.end()};
}

bool TestEngine::HasOperations() const
{
    std::lock_guard<std::mutex> guard(m_OperationsLock);
    return !m_Operations.empty();
}

std::vector<QueuedTest> TestEngine::GetTestQueue() const
{
    std::lock_guard<std::mutex> guard(m_TestQueueLock);
    return {m_TestQueue.begin(), m_TestQueue.end()};
}

std::size_t TestEngine::GetRunRequestCount() const
{
    std::lock_guard<std::mutex> guard(m_RunRequestsLock);
    return m_RunRequests.size();
}

void TestEngine::ResetForTesting()
{
    m_ThreadFactory->WaitForAll();
    BackupOperation::WaitForLogThreads();
    {
        std::lock_guard<std::mutex> guard(m_OperationsLock);
        m_Operations.clear();
    }
    {
        std::lock_guard<std::mutex> guard(m_TestQueueLock);
        m_TestQueue.clear();
    }
    std::lock_guard<std::mutex> guard(m_RunRequestsLock);
    m_RunRequests.clear();
}
