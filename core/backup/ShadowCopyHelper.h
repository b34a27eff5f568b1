#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <wx/string.h>

#include "core/jobs/Job.h"

struct ProcessResult;

// The outside shadow-copy helper program. It is started by absolute path from the
// program's folder with an argument vector (never a shell, never a search path):
//   create: <helper> -c <root of the job's first source>
//   delete: <helper> -d <identifier>
// A successful create writes a line "CREATED <x> <identifier>" on its standard output.
// No helper ships for Linux: when none is installed, shadow-copy jobs read their
// sources directly.
namespace ShadowCopyHelper {

// "hbVss_64" on 64-bit systems, else "hbVss".
wxString HelperFileName();
// GetProgramFolder() + HelperFileName().
wxString HelperPath();
// True when the helper is an executable file in the program folder.
bool IsInstalled();

std::vector<std::string> CreateArguments(const wxString& sourceRoot);  // {"-c", root}
std::vector<std::string> DeleteArguments(const wxString& id);          // {"-d", id}
// The command lines as text, for debug lines only: "%s -c %s", "%s -d %s".
wxString ShadowCopyCreateCommand(const wxString& sourceRoot);
wxString ShadowCopyDeleteCommand(const wxString& id);

// The first three blank- or tab-separated tokens of one output line.
struct ShadowCopyStatusLine {
    wxString Status;
    wxString Second;
    wxString Id;  // empty when the line has fewer than three tokens
};
ShadowCopyStatusLine ParseStatusLine(const wxString& line);

// What a create run came to.
struct CreateOutcome {
    bool Created = false;  // a "CREATED" line (exact case), the helper ended in time with exit code 0
    wxString Id;           // of the first "CREATED" line; may be set even when Created is false
    wxString Problem;      // for the debug line: not started, timed out, exit code, no status line
};
CreateOutcome ReadCreateOutput(const ProcessResult& result);

// How long a create may run before the run fails.
constexpr std::chrono::minutes kCreateTimeLimit{10};

}  // namespace ShadowCopyHelper

// One create run of the helper for a backup run: the run's own job copy, the helper's
// arguments and the activity that waits for it. Run on the engine's shadow-copy thread.
class ShadowCopyCreateProcess {
public:
    ShadowCopyCreateProcess(const Job& job, const wxString& sourceRoot, const wxString& activityName,
                            std::chrono::milliseconds limit = ShadowCopyHelper::kCreateTimeLimit);

    // Runs the helper (Launcher::Run) and reads its output.
    ShadowCopyHelper::CreateOutcome Run() const;

    const Job& GetJob() const { return m_Job; }
    const wxString& GetActivityName() const { return m_ActivityName; }
    const wxString& GetSourceRoot() const { return m_SourceRoot; }
    wxString GetCommandLine() const { return ShadowCopyHelper::ShadowCopyCreateCommand(m_SourceRoot); }

private:
    Job m_Job;
    wxString m_SourceRoot;
    wxString m_ActivityName;
    std::chrono::milliseconds m_Limit;
};
