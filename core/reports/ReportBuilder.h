#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

#include "core/jobs/Job.h"

// Turns copies of jobs into the HTML text of one chart report: activity (backups of each
// kind and their success rates), backup and test coverage (backups or tests per job and
// day), size (source and backup sizes) and duration (shortest, longest and average run).
// A report never fails outward: without data it is the no-data page, and a template
// error makes the page the error's message.
//
// GUI thread (it reads the reports' date range of ReportManager); reads nothing but its
// own job copies, two settings and the jobs' recent-logs files.
// The value axis of a size chart: `Steps` ticks of StepHundredths / 100 `UnitName` apart
// from 0, the step 1, 2, 2.5 or 5 times a power of ten in the unit of the largest value,
// so the top tick reaches it and every tick reads differently.
struct SizeScale {
    std::uint64_t UnitBytes = 1;
    const wchar_t* UnitName = L"Bytes";
    std::uint64_t StepHundredths = 100;
    int Steps = 1;
    std::wstring StepText() const;  // "0.25", "2", "2.5"
};
SizeScale NiceSizeScale(std::uint64_t largest);

// Where the `index`th of `sharing` coverage markers of one day and count stands beside its
// day's tick, in ticks (left of it below 0), on an axis of `tickCount` ticks: the markers
// stand side by side, centred on the tick, and never reach halfway to the next day's.
double CoverageDodge(std::size_t index, std::size_t sharing, std::size_t tickCount);

class ReportBuilder {
public:
    ReportBuilder(std::vector<Job> jobs, const wxString& reportName);
    virtual ~ReportBuilder() = default;

    virtual wxString BuildActivityReport() const;
    virtual wxString BuildBackupCoverageReport() const;
    virtual wxString BuildTestCoverageReport() const;
    virtual wxString BuildSizeReport() const;
    virtual wxString BuildDurationReport() const;

    // The run times in seconds of the job's recorded backup and restore runs, in list
    // order; empty when its recent-logs list is missing or does not load.
    static std::vector<std::int64_t> LoadDurations(const Job& job);
    // Seconds of a duration text "h:mm:ss"; hours are everything before the first colon,
    // an empty or non-numeric part counts 0.
    static std::int64_t ParseDuration(const wxString& text);

private:
    wxString NoDataPage(const char* templateText) const;

    std::vector<Job> m_Jobs;
    wxString m_ReportName;
};
