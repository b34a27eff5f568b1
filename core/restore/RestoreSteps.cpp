#include "core/restore/RestoreSteps.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <wx/intl.h>

#include "core/common/DebugLog.h"
#include "core/common/Paths.h"
#include "core/common/SafeJoin.h"
#include "core/common/ScratchFolders.h"
#include "core/common/Sha1.h"
#include "core/common/Utf8.h"
#include "core/foundation/Logger.h"
#include "core/restore/RestoreObserver.h"
#include "core/restore/RestorePrompts.h"
#include "core/restore/RestoreStaging.h"

namespace fs = std::filesystem;

namespace restore_steps {

void Line(const Job& job, const wxString& text, bool show)
{
    RestoreObserver::Get().OnLine(job, text, show);
}

void SummaryText(const Job& job, const wxString& text, SummaryKind kind)
{
    RestoreObserver::Get().OnSummaryText(job, text, kind);
}

void VerificationSummary(const Job& job, const RestoreVerification& result)
{
    SummaryText(
        job,
        wxString::Format(wxGetTranslation("Number of files restored and integrity verified: %d."), result.verified),
        SummaryKind::Count);
    SummaryText(job,
                wxString::Format(
                    wxGetTranslation("Number of files restored but integrity not verified ( possibly corrupt ): %d."),
                    result.notVerified),
                SummaryKind::Count);
    SummaryText(job,
                wxString::Format(wxGetTranslation("Number of recorded files missing from the restored backup: %d."),
                                 result.missing),
                SummaryKind::Count);
}

wxString WithoutTrailingSeparator(const wxString& path)
{
    wxString result = path;
    while (result.length() > 1 && result.Last() == kPathSeparator)
        result.RemoveLast();
    return result;
}

bool IsFolder(const wxString& path)
{
    std::error_code ec;
    return fs::is_directory(ToFsPath(WithoutTrailingSeparator(path)), ec);
}

bool IsRegularFile(const wxString& path)
{
    std::error_code ec;
    return fs::is_regular_file(ToFsPath(path), ec);
}

bool RemoveTree(const wxString& path, wxString* reason)
{
    std::error_code ec;
    fs::remove_all(ToFsPath(WithoutTrailingSeparator(path)), ec);
    if (ec) {
        HB_LOG_DEBUG(wxString::Format("Cannot remove \"%s\": %s", path, wxString::FromUTF8(ec.message())));
        if (reason)
            *reason = wxString::FromUTF8(ec.message());
    }
    return !ec;
}

TargetLock::~TargetLock()
{
    if (m_Fd < 0)
        return;
    // Removed while still locked: whoever opened it meanwhile sees another file under
    // the name once it gets the lock, and tries again.
    ::unlink(m_Path.c_str());
    ::close(m_Fd);
}

TargetLock::Result TargetLock::Lock(const wxString& target, wxString& reason)
{
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(ToFsPath(WithoutTrailingSeparator(target)), ec);
    if (ec)
        canonical = ToFsPath(WithoutTrailingSeparator(target));
    const wxString folder = GetHarbellTempFolder();
    if (!PrepareOwnFolder(folder)) {
        reason = wxString::Format(wxGetTranslation("the folder \"%s\" cannot be used"), folder);
        return Result::Failed;
    }
    Sha1 sha;
    const std::string path = ToFsBytes(folder) + "restore-" + sha.HashText(canonical.native()).substr(0, 16) + ".lock";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            reason = wxString::FromUTF8(std::strerror(errno));
            return Result::Failed;
        }
        int locked;
        do {
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return Result::Busy;
            reason = wxString::FromUTF8(std::strerror(error));
            return Result::Failed;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            m_Fd = fd;
            m_Path = path;
            return Result::Locked;
        }
        ::close(fd);  // its holder removed it before letting go: a fresh one stands there now
    }
    reason = wxString::FromUTF8(std::strerror(EAGAIN));
    return Result::Failed;
}

wxString ReportPartialRestore(const Job& job, int restored, int lost, const wxString& folder)
{
    if (lost == 0) {
        const wxString text = wxString::Format(wxGetTranslation("All %d files were restored into \"%s\", but the backup "
                                                                "has damaged entries."),
                                               restored, WithoutTrailingSeparator(folder));
        Line(job, text);
        return text;
    }
    const wxString text = wxString::Format(wxGetTranslation("%d of %d files were restored into \"%s\"; %d could "
                                                            "not be restored because the backup is damaged."),
                                           restored, restored + lost, WithoutTrailingSeparator(folder), lost);
    Line(job, text);
    return text;
}

std::optional<RestoreDestination> ChooseDestination(const Job& job, OperationStatus& status)
{
    RestorePrompts& prompts = RestorePrompts::Get();
    const std::optional<wxString> chosen = prompts.ChooseRestoreDestination(job);
    if (!chosen || chosen->empty()) {
        RestoreObserver::Get().OnNoDestination(job);
        status = OperationStatus::Canceled;
        return std::nullopt;
    }
    RestoreDestination result;
    result.chosenFolder = WithTrailingSeparator(*chosen);
    const std::optional<wxString> named = SafeJoin(result.chosenFolder, job.Title);
    if (!named) {
        Line(job, wxString::Format(wxGetTranslation("The job's title cannot name a folder in \"%s\". Restore failed."),
                                   result.chosenFolder));
        status = OperationStatus::Failed;
        return std::nullopt;
    }
    result.destination = WithTrailingSeparator(*named);
    result.keptDestination = result.chosenFolder + job.Title + "_2" + kPathSeparator;
    // Held before the destination is looked at: another restore may be about to create it.
    result.lock = std::make_shared<TargetLock>();
    wxString reason;
    switch (result.lock->Lock(result.destination, reason)) {
    case TargetLock::Result::Locked:
        break;
    case TargetLock::Result::Busy:
        Line(job, wxString::Format(wxGetTranslation("Another restore is writing into \"%s\". Restore failed."),
                                   WithoutTrailingSeparator(result.destination)));
        status = OperationStatus::Failed;
        return std::nullopt;
    case TargetLock::Result::Failed:
        Line(job, wxString::Format(wxGetTranslation("\"%s\" could not be reserved for this restore: %s. Restore "
                                                    "failed."),
                                   WithoutTrailingSeparator(result.destination), reason));
        status = OperationStatus::Failed;
        return std::nullopt;
    }
    // What an interrupted restore left is put right before the destination is looked at.
    RecoverInterruptedRestore(job, result.chosenFolder, result.destination);
    // Overwriting never removes the user's folder up front: the restore goes into a new
    // folder beside it, which replaces it only once the restore is known to be good.
    if (IsFolder(result.destination)) {
        if (prompts.AskOverwriteFolder(result.destination)) {
            result.overwrite = true;
        } else {
            result.destination = result.keptDestination;
            RecoverInterruptedRestore(job, result.chosenFolder, result.destination);
        }
    }
    return result;
}

}  // namespace restore_steps
