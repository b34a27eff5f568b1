#include "core/backup/ShadowCopyHelper.h"

#include <filesystem>
#include <system_error>

#include <unistd.h>

#include <wx/tokenzr.h>

#include "core/common/Utf8.h"
#include "platform/Launcher.h"
#include "platform/ProgramFolder.h"

namespace ShadowCopyHelper {

wxString HelperFileName()
{
    return sizeof(void*) == 8 ? "hbVss_64" : "hbVss";
}

wxString HelperPath()
{
    return FromFsBytes(GetProgramFolder()) + HelperFileName();
}

bool IsInstalled()
{
    const std::string path = ToFsBytes(HelperPath());
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> CreateArguments(const wxString& sourceRoot)
{
    return {"-c", ToFsBytes(sourceRoot)};
}

std::vector<std::string> DeleteArguments(const wxString& id)
{
    return {"-d", ToFsBytes(id)};
}

wxString ShadowCopyCreateCommand(const wxString& sourceRoot)
{
    return wxString::Format("%s -c %s", HelperPath(), sourceRoot);
}

wxString ShadowCopyDeleteCommand(const wxString& id)
{
    return wxString::Format("%s -d %s", HelperPath(), id);
}

ShadowCopyStatusLine ParseStatusLine(const wxString& line)
{
    ShadowCopyStatusLine parsed;
    wxStringTokenizer tokens(line, " \t\r", wxTOKEN_STRTOK);
    if (tokens.HasMoreTokens())
        parsed.Status = tokens.GetNextToken();
    if (tokens.HasMoreTokens())
        parsed.Second = tokens.GetNextToken();
    if (tokens.HasMoreTokens())
        parsed.Id = tokens.GetNextToken();
    return parsed;
}

CreateOutcome ReadCreateOutput(const ProcessResult& result)
{
    CreateOutcome outcome;
    bool found = false;
    wxStringTokenizer lines(wxString::FromUTF8(result.output), "\n", wxTOKEN_STRTOK);
    while (lines.HasMoreTokens()) {
        const ShadowCopyStatusLine line = ParseStatusLine(lines.GetNextToken());
        if (line.Status == "CREATED") {
            found = true;
            outcome.Id = line.Id;
            break;
        }
    }
    if (!result.started)
        outcome.Problem = "the helper could not be started";
    else if (result.timedOut)
        outcome.Problem = "the helper ran past its time limit";
    else if (result.exitCode != 0)
        outcome.Problem = wxString::Format("the helper ended with exit code %d", result.exitCode);
    else if (!found)
        outcome.Problem = "the helper ended without reporting a shadow copy";
    outcome.Created = found && outcome.Problem.empty();
    return outcome;
}

}  // namespace ShadowCopyHelper

ShadowCopyCreateProcess::ShadowCopyCreateProcess(const Job& job, const wxString& sourceRoot,
                                                 const wxString& activityName, std::chrono::milliseconds limit)
    : m_Job(job), m_SourceRoot(sourceRoot), m_ActivityName(activityName), m_Limit(limit)
{
}

ShadowCopyHelper::CreateOutcome ShadowCopyCreateProcess::Run() const
{
    const ProcessResult result = Launcher::Get().Run(ToFsBytes(ShadowCopyHelper::HelperPath()),
                                                     ShadowCopyHelper::CreateArguments(m_SourceRoot), m_Limit);
    return ShadowCopyHelper::ReadCreateOutput(result);
}
