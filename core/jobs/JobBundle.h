#pragma once

#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "core/jobs/Job.h"

// A job file is some kilobytes; a long description or exclusion list takes it to a few
// MiB. Larger files are refused as damaged (as are files nested past kMaxXmlDepth).
constexpr std::uint64_t kJobFileLimit = std::uint64_t(32) << 20;
constexpr std::uint64_t kJobBundleLimit = std::uint64_t(64) << 20;

// Outcomes of a jobs-bundle export or import (SettingsFileParser::ExportJobs and
// ImportJobsFromFile). A bundle that cannot be written or read is a failure, never a
// success; the counts say what really happened.
enum class BundleOutcome {
    Done,       // the user confirmed the selection and the work was done
    Cancelled,  // the user cancelled the selection: nothing written or added
    Failed,     // the bundle could not be written, or read and parsed
};

struct BundleExportResult {
    BundleOutcome Outcome = BundleOutcome::Failed;
    int Exported = 0;
    wxString Error;  // for the user: why the file could not be written
};

struct BundleImportResult {
    BundleOutcome Outcome = BundleOutcome::Failed;
    int Read = 0;                 // Job elements read from the bundle
    int Imported = 0;             // added to the job list
    int Duplicates = 0;           // skipped: a job with that title is listed (or came earlier)
    int Unrepaired = 0;           // invalid and not repaired
    int CommandsSwitchedOff = 0;  // RunCommand actions the user did not let run
    int SaveFailures = 0;         // job files that could not be written afterwards
    wxString Error;               // for the user, when Failed: why the bundle was refused
};

// A bundle as read, before the user picks from it (SettingsFileParser::ReadJobsBundle).
struct BundleContents {
    bool Read = false;  // false: the bundle could not be read, Error says why
    wxString Error;
    std::vector<Job> Jobs;
};

// What loading one job file at start-up came to.
enum class JobLoadOutcome {
    Added,      // valid as read, listed
    Repaired,   // invalid, repaired in the editor, saved and listed
    Duplicate,  // valid, but a job with its title is listed already
    Invalid,    // invalid and not repaired: dropped, the file left as it is
    Unreadable, // not well-formed XML (or not readable): skipped
    SetAside,   // too large or nested too deep to be a job file: renamed aside, skipped
};
