#pragma once

#include <cstddef>
#include <deque>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <wx/string.h>

#include "core/backup/ThreadFactory.h"
#include "core/jobs/Job.h"
#include "core/jobs/Operation.h"
#include "core/restore/TestObserver.h"
#include "core/restore/TestOperation.h"

// One test waiting in a series, or running at its head.
struct QueuedTest {
    wxString Type;    // "Full", "Differential" or "Incremental"
    wxString Path;    // the backup archive (".zip", or ".aes" when encrypted)
    wxString Header;  // the series header, e.g. "| Testing backup : 2/5"; empty for a single test
    ::Job Job;
};

// The process-wide service that verifies backups a job has made. For every test it
// creates a TestOperation on the run its caller made (whose windows open as it starts) and starts a worker on a
// thread of its own ThreadFactory (never joined by the program) that checks one backup:
// a full backup entry by entry, a differential or incremental backup by rebuilding its
// tree through its chain of parents and checking every recorded file. When a worker
// ends, the engine ends and drops its operation and, when more tests of a series wait,
// leaves one run request for the main-thread pump, which starts the next one.
//
// A series runs one test at a time, in date order: all its tests are queued before the
// first starts; the head of the test queue is the running test. Tests started directly
// (Backups or Tests page) run beside a series without advancing it.
//
// Threads: the entry points, the factories and RunQueuedTests on the GUI thread; the
// workers, CompleteQueuedTest and FinishTest on worker threads; the history loader on a
// detached thread. The operation list, the test queue and the run requests each have a
// lock of their own, held only while they are searched, copied or changed; never while
// a thread is started, an operation ended or Logger called, and never two at once.
class TestEngine {
public:
    // The program's instance, or the one a test installed with ScopedInstance<TestEngine>.
    static TestEngine& Get();
    TestEngine();  // a fresh instance for a test; the program uses Get()

    // ---- Entry points (GUI thread)
    // The scheduled test: the newest backup and/or every backup, as the job's active test
    // schedule says. Refused silently (debug line) while a test of the job runs.
    void PerformBackupTest(const Job& job);
    // The job's newest backup (mirrors excluded). Its type is read from the archive; an
    // encrypted archive, whose information cannot be read before decryption, is taken
    // with the type its catalogue entry records.
    void PerformLastBackupTest(const Job& job);
    void PerformAllBackupsTest(const Job& job);
    // The given backups as one series, oldest first. Entries of other types are skipped.
    void PerformSelectedBackupsTest(const BackupMap& backups, const Job& job);

    // ---- Test factories: the operation, listed, and its worker started, reporting into
    // `run` (made by the caller, MakeRun). The result is ready once the test has ended: the
    // one its observer heard.
    std::shared_future<BackupTestResult> TestFullBackup(const Job& job, const wxString& path, const wxString& header,
                                                        std::shared_ptr<Run> run);
    std::shared_future<BackupTestResult> TestDifferentialBackup(const Job& job, const wxString& path,
                                                                const wxString& header, std::shared_ptr<Run> run);
    std::shared_future<BackupTestResult> TestIncrementalBackup(const Job& job, const wxString& path,
                                                               const wxString& header, std::shared_ptr<Run> run);
    // The same, each with a run from MakeRun.
    std::shared_future<BackupTestResult> TestFullBackup(const Job& job, const wxString& path, const wxString& header);
    std::shared_future<BackupTestResult> TestDifferentialBackup(const Job& job, const wxString& path,
                                                                const wxString& header);
    std::shared_future<BackupTestResult> TestIncrementalBackup(const Job& job, const wxString& path,
                                                               const wxString& header);
    // A test run of the job, its windows asked for (RunWindowSeam): what a caller passes
    // to a factory.
    static std::shared_ptr<Run> MakeRun(const Job& job);

    // Appends a test to the series queue; dropped when type or path is empty.
    void QueueBackupTest(const wxString& type, const Job& job, const wxString& path, const wxString& header);
    // A worker's last step (any thread) for the test of `result.archive`: drops the queue's
    // head when it is this test, ends the test (FinishTest), and leaves a run request when
    // more tests wait.
    void CompleteQueuedTest(const Job& job, const BackupTestResult& result);
    // The pump's step while run requests wait: starts the head of the test queue. Heads
    // of a type no worker tests are dropped.
    void RunQueuedTests();
    bool HasRunRequests() const;  // a start request waits for RunQueuedTests; any thread
    // "Completion Status: %s.", the observer's OnFinished with `result`, then the test's
    // operation ended and unlisted (its log saver starts once the end is known).
    void FinishTest(const Job& job, const BackupTestResult& result);

    // ---- Test history ("recent.hbr" under the tests folder)
    void LoadBackupTestsAsync();   // the loader on a detached thread; returns at once
    void LoadBackupTestsThread();  // every listed job's history into the stored jobs
    void LoadBackupTests(Job& job);
    void DeleteBackupTestRecord(const Job& job, const wxString& backupPath);

    // ---- Workers. Each reports through TestObserver and returns the
    // test's status: Failed at the first failure that stops it, and when any file is
    // invalid or missing; Successful otherwise. `nested`: run by the incremental test on
    // an ancestor, without its own start, progress and closing lines. `password`: the
    // saved backup password, read once when the test started. `counts`, when given,
    // receives the file counts of the test's summary.
    OperationStatus TestFullBackupImpl(const Job& job, const wxString& path, bool nested, const wxString& password,
                                       BackupTestResult* counts = nullptr);
    OperationStatus TestDifferentialBackupImpl(const Job& job, const wxString& path, bool nested,
                                               const wxString& password, BackupTestResult* counts = nullptr);
    OperationStatus TestIncrementalBackupImpl(const Job& job, const wxString& path, const wxString& password,
                                              BackupTestResult* counts = nullptr);

    // ---- State (any thread)
    bool IsTestRunning(const Job& job) const;  // a listed operation has the job's exact title
    std::vector<TestOperation> GetOperations() const;
    bool HasOperations() const;  // the close-window check
    std::vector<QueuedTest> GetTestQueue() const;
    std::size_t GetRunRequestCount() const;

    // A test as its factory runs it ("Full", "Differential" or "Incremental"), but on the
    // calling thread, for the command-line driver; returns how it ended once its operation
    // has ended. Nothing for another type.
    std::optional<BackupTestResult> RunTest(const wxString& type, const Job& job, const wxString& path,
                                            std::shared_ptr<Run> run);
    std::optional<BackupTestResult> RunTest(const wxString& type, const Job& job, const wxString& path);  // MakeRun's

    ThreadFactory& GetThreadFactory() { return *m_ThreadFactory; }
    // Tests and the driver: waits for every worker and log thread, then empties the list
    // and the queues.
    void ResetForTesting();

private:
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;

    enum class Kind { Full, Differential, Incremental };
    static std::optional<Kind> KindOf(const wxString& type);
    // Creates and lists the test's operation; its worker on a factory thread, or on the
    // calling thread when `onThisThread` (its status then returned).
    std::shared_future<BackupTestResult> StartTest(Kind kind, const Job& job, const wxString& path,
                                                   const wxString& header, std::shared_ptr<Run> run,
                                                   bool onThisThread = false);
    BackupTestResult RunWorker(Kind kind, Job job, wxString path);
    // Queues the tests and starts the first unless a series already runs.
    void StartSeries(std::vector<QueuedTest> tests);

    std::shared_ptr<ThreadFactory> m_ThreadFactory;
    mutable std::mutex m_OperationsLock;
    std::list<TestOperation> m_Operations;
    mutable std::mutex m_TestQueueLock;
    std::deque<QueuedTest> m_TestQueue;
    mutable std::mutex m_RunRequestsLock;
    std::deque<QueuedTest> m_RunRequests;
};
