#include "core/app/CommandDispatch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/backup/BackupEngine.h"
#include "core/common/DebugLog.h"
#include "core/common/Utf8.h"
#include "core/jobs/JobManager.h"
#include "core/restore/SnapshotEngine.h"

namespace {

bool IsSpace(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

struct VerbRow {
    const char* verb;
    CommandTarget target;
    bool keepsLeadingBlank;  // "/import" takes the rest as it is
};
const VerbRow kVerbs[] = {
    {"/viewsnapshots", CommandTarget::ViewSnapshots, false},
    {"/showavailablebackups", CommandTarget::ShowBackups, false},
    {"/createbackupjob", CommandTarget::CreateBackupJob, false},
    {"/import", CommandTarget::Import, true},
};

}  // namespace

ParsedCommand ParseCommandText(const wxString& text)
{
    ParsedCommand parsed;
    size_t start = 0;
    while (start < text.length() && IsSpace(text[start]))
        ++start;
    size_t end = start;
    while (end < text.length() && !IsSpace(text[end]))
        ++end;
    parsed.Verb = text.Mid(start, end - start);
    for (const VerbRow& row : kVerbs) {
        if (parsed.Verb != row.verb)
            continue;
        parsed.Target = row.target;
        // The character after the verb separates it from the argument.
        parsed.Argument = end + 1 <= text.length() ? text.Mid(end + 1) : wxString();
        if (!row.keepsLeadingBlank && parsed.Argument.StartsWith(" "))
            parsed.Argument.erase(0, 1);
        break;
    }
    return parsed;
}

UniqueFd OpenImportableFile(const wxString& path)
{
    if (path.empty())
        return UniqueFd();
    // Without blocking: a FIFO or a device must not stall the server before it is refused.
    UniqueFd file(::open(ToFsBytes(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.Valid())
        return UniqueFd();
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid())
        return UniqueFd();
    const int flags = ::fcntl(file.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return UniqueFd();
    return file;
}

CommandTarget DispatchCommandText(const wxString& text)
{
    const ParsedCommand command = ParseCommandText(text);
    HB_LOG_DEBUG(wxString::Format("Received command: %s, Full data: %s", command.Verb, text));
    switch (command.Target) {
    case CommandTarget::None:
        break;
    case CommandTarget::ViewSnapshots:
        HB_LOG_DEBUG(wxString::Format("Viewing snapshots of: \"%s\"", command.Argument));
        SnapshotEngine::Get().m_ViewSnapshotsQueue.Push(command.Argument);
        break;
    case CommandTarget::ShowBackups:
        HB_LOG_DEBUG(wxString::Format("Showing available backups of: \"%s\"", command.Argument));
        BackupEngine::Get().m_ShowBackupsQueue.Push(command.Argument);
        break;
    case CommandTarget::CreateBackupJob:
        HB_LOG_DEBUG(wxString::Format("Create backup job from source: \"%s\"", command.Argument));
        BackupEngine::Get().m_CreateJobQueue.Push(command.Argument);
        break;
    case CommandTarget::Import: {
        // A jobs bundle can carry commands that run with the next backup: only the user's
        // own files are taken.
        UniqueFd file = OpenImportableFile(command.Argument);
        if (!file.Valid()) {
            HB_LOG_DEBUG(wxString::Format("Refused to import jobs from: \"%s\" (not a file of this user)",
                                          command.Argument));
            return CommandTarget::None;
        }
        JobManager::Get().QueueImport({command.Argument, std::make_shared<const UniqueFd>(std::move(file))});
        break;
    }
    }
    return command.Target;
}
