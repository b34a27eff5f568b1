#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

#include "core/jobs/Job.h"

// The controller of the Tests page, without its windows: the job whose tests are on
// show, the pages of its test records, the date range, and the data side of the page's
// commands (test again, delete all). The windows layer reads the selections and shows
// the prompts and menus, then calls in here.
//
// Threads: the commands and the range on the GUI thread; Get, SetCurrentJob and
// GetTestPage also on the list refill's worker thread. m_IsRefreshing is atomic and the
// current job is written and copied under a lock of its own.
class TestManager {
public:
    // The program's instance, or the one a test installed with ScopedInstance<TestManager>.
    static TestManager& Get();
    TestManager() = default;  // a fresh instance for a test; the program uses Get()

    // One page of the job's test records, oldest first; pages are numbered from 1. Page 0,
    // a negative page and a page past the last are empty.
    BackupTestMap GetTestPage(const Job& job, int page) const;
    // The job's record count divided by the page size, rounded up, at least 1.
    int GetPageCount(const Job& job) const;
    int GetPageSize() const { return m_PageSize; }

    void SetCurrentJob(const Job& job);
    Job GetCurrentJob() const;

    // The refresh's data: with both bounds of the stored range valid, a copy of the job
    // keeping the records with start <= Began <= end, or nothing (the list stays as it is)
    // when start is not earlier than end; without a range, a copy with every record.
    std::optional<Job> ApplyDateFilter(const Job& job) const;
    // Stores the range and returns a copy of the job keeping the records with
    // start <= Began <= end, the bounds taken in the order passed.
    Job ShowTestsInRange(const Job& job, const wxDateTime& start, const wxDateTime& end);
    wxDateTime GetRangeStart() const;
    wxDateTime GetRangeEnd() const;
    // A copy of the job keeping the records with start <= Began <= end (to the millisecond).
    static Job NarrowToRange(const Job& job, const wxDateTime& start, const wxDateTime& end);

    // A record's test name or result as the list shows it: one of ours stored in English or
    // in the interface language, in the interface language; any other text as stored.
    static wxString ShownTestText(const wxString& stored);

    // "Test again" on one test: by its name ("Full Backup Test", "Differential Backup
    // Test", "Incremental Backup Test", in English or the interface language) the factory of
    // its kind with the backup the job's record of `reportPath` tested; a name from another
    // language by the kind of that backup among the job's. False when neither tells a kind.
    bool RerunTest(const Job& job, const wxString& reportPath, const wxString& testName);
    // "Test again" on several tests, given as (report path, test name): every tested
    // backup once, as one series. False when no row was given.
    bool RerunSelectedTests(const Job& job, const std::vector<std::pair<wxString, wxString>>& rows);
    // "Delete all": every report file and record of the stored job, then the job's folder
    // below the tests folder with the test list in it. Nothing for an empty title.
    void DeleteAllTestRecords(const Job& job);

    std::atomic<bool> m_IsRefreshing{false};

private:
    TestManager(const TestManager&) = delete;
    TestManager& operator=(const TestManager&) = delete;

    const std::int32_t m_PageSize = 10;
    mutable std::mutex m_Lock;  // guards the current job and the range
    Job m_CurrentJob;
    wxDateTime m_RangeStart;
    wxDateTime m_RangeEnd;
};
