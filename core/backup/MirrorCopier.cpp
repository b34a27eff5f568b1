#include "core/backup/MirrorCopier.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include <wx/intl.h>

#include "core/backup/BackupInfoFile.h"
#include "core/backup/RunLog.h"
#include "core/backup/patch/PatchFormat.h"
#include "core/common/Crc32.h"
#include "core/common/DebugLog.h"
#include "core/common/Formatting.h"
#include "core/common/Paths.h"
#include "core/common/UniqueFd.h"
#include "core/common/Utf8.h"
#include "core/jobs/Job.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBlock = 1 << 20;  // one read of source and target per step

wxString ErrorText(int error)
{
    return wxString::FromUTF8(std::strerror(error));
}

FileCopyOutcome Failure(FileCopyError side, int error)
{
    FileCopyOutcome outcome;
    outcome.error = side;
    outcome.reason = ErrorText(error);
    return outcome;
}

bool Exists(const wxString& path)
{
    struct stat info {};
    return ::lstat(ToFsBytes(path).c_str(), &info) == 0;
}

void RemoveTree(const wxString& folder)
{
    std::error_code error;
    fs::remove_all(ToFsPath(folder), error);
    if (error)
        HB_LOG_DEBUG(wxString::Format("Cannot remove %s: %s", folder, wxString::FromUTF8(error.message())));
}

wxString WithoutSeparator(const wxString& folder)
{
    return folder.EndsWith("/") ? folder.Left(folder.length() - 1) : folder;
}

// Puts the finished folder `staging` at `finalFolder`, replacing what is there in one
// step where the file system allows it. The replaced folder is removed afterwards.
bool SwapIntoPlace(const wxString& staging, const wxString& finalFolder, wxString& error)
{
    const std::string from = ToFsBytes(WithoutSeparator(staging));
    const std::string to = ToFsBytes(WithoutSeparator(finalFolder));
    if (!Exists(finalFolder)) {
        if (::rename(from.c_str(), to.c_str()) == 0)
            return true;
        error = ErrorText(errno);
        return false;
    }
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
        RemoveTree(staging);  // now holds the previous mirror
        return true;
    }
    // Without an atomic exchange: move the old folder aside, put the new one in, and
    // move the old one back when that fails.
    const std::string aside = to + ".old-" + ToFsBytes(RandomLetters(8));
    if (::rename(to.c_str(), aside.c_str()) != 0) {
        error = ErrorText(errno);
        return false;
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        error = ErrorText(errno);
        ::rename(aside.c_str(), to.c_str());
        return false;
    }
    RemoveTree(FromFsBytes(aside));
    return true;
}

}  // namespace

FileCopyOutcome CopyFileWithChecksum(const wxString& source, const wxString& target)
{
    const std::string sourceBytes = ToFsBytes(source);
    UniqueFd in(::open(sourceBytes.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.Valid())
        return Failure(FileCopyError::Source, errno);
    struct stat info {};
    if (::fstat(in.Get(), &info) != 0)
        return Failure(FileCopyError::Source, errno);
    if (!S_ISREG(info.st_mode))
        return Failure(FileCopyError::Source, S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    ::posix_fadvise(in.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    const fs::path targetPath = ToFsPath(target);
    std::error_code created;
    fs::create_directories(targetPath.parent_path(), created);
    if (created)
        return Failure(FileCopyError::Target, created.value());
    std::string partial;
    UniqueFd out;
    for (int attempt = 0; attempt < 8 && !out.Valid(); ++attempt) {
        partial = targetPath.parent_path().native() + "/.hb-" + ToFsBytes(RandomLetters(12)) + ".part";
        out.Reset(::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!out.Valid() && errno != EEXIST)
            return Failure(FileCopyError::Target, errno);
    }
    if (!out.Valid())
        return Failure(FileCopyError::Target, EEXIST);

    const auto fail = [&](FileCopyError side, int error) {
        out.Close();
        ::unlink(partial.c_str());
        return Failure(side, error);
    };
    std::vector<unsigned char> buffer(kBlock);
    Crc32 crc;
    uint64_t size = 0;
    for (;;) {
        const ssize_t got = ReadFull(in.Get(), buffer.data(), buffer.size());
        if (got < 0)
            return fail(FileCopyError::Source, errno);
        if (got == 0)
            break;
        crc.Update(buffer.data(), static_cast<std::size_t>(got));
        if (!WriteFull(out.Get(), buffer.data(), static_cast<std::size_t>(got)))
            return fail(FileCopyError::Target, errno);
        size += static_cast<uint64_t>(got);
        if (static_cast<std::size_t>(got) < buffer.size())
            break;
    }
    const timespec times[2] = {info.st_atim, info.st_mtim};
    if (::fchmod(out.Get(), info.st_mode & 07777) != 0 || ::futimens(out.Get(), times) != 0)
        return fail(FileCopyError::Target, errno);
    if (!out.Close()) {
        const int error = errno;
        ::unlink(partial.c_str());
        return Failure(FileCopyError::Target, error);
    }
    if (::rename(partial.c_str(), targetPath.c_str()) != 0) {
        const int error = errno;
        ::unlink(partial.c_str());
        return Failure(FileCopyError::Target, error);
    }
    FileCopyOutcome outcome;
    outcome.crc = crc.GetValue();
    outcome.size = size;
    return outcome;
}

FileCopyOutcome CompareWithChecksum(const wxString& source, const wxString& target, bool& identical)
{
    identical = false;
    UniqueFd in(::open(ToFsBytes(source).c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.Valid())
        return Failure(FileCopyError::Source, errno);
    struct stat sourceInfo {};
    if (::fstat(in.Get(), &sourceInfo) != 0)
        return Failure(FileCopyError::Source, errno);
    if (!S_ISREG(sourceInfo.st_mode))
        return Failure(FileCopyError::Source, S_ISDIR(sourceInfo.st_mode) ? EISDIR : EINVAL);
    UniqueFd copy(::open(ToFsBytes(target).c_str(), O_RDONLY | O_CLOEXEC));
    struct stat targetInfo {};
    if (!copy.Valid() || ::fstat(copy.Get(), &targetInfo) != 0 || !S_ISREG(targetInfo.st_mode) ||
        targetInfo.st_size != sourceInfo.st_size)
        return {};  // differs, or cannot be read: copy it again

    std::vector<unsigned char> first(kBlock);
    std::vector<unsigned char> second(kBlock);
    Crc32 crc;
    uint64_t size = 0;
    for (;;) {
        const ssize_t got = ReadFull(in.Get(), first.data(), first.size());
        if (got < 0)
            return Failure(FileCopyError::Source, errno);
        const ssize_t other = ReadFull(copy.Get(), second.data(), second.size());
        if (other != got || std::memcmp(first.data(), second.data(), static_cast<std::size_t>(got)) != 0)
            return {};
        if (got == 0)
            break;
        crc.Update(first.data(), static_cast<std::size_t>(got));
        size += static_cast<uint64_t>(got);
    }
    identical = true;
    FileCopyOutcome outcome;
    outcome.crc = crc.GetValue();
    outcome.size = size;
    return outcome;
}

MirrorCopier::MirrorCopier(const Job& job, const wxString& backupFolder, const MirrorOptions& options)
    : m_Job(job), m_BackupFolder(WithTrailingSeparator(backupFolder)), m_Options(options)
{
}

MirrorCopyResult MirrorCopier::CopyMirrorFiles(const std::vector<MirrorFile>& files, BackupInfoWriter& info,
                                               bool copyInfoFile)
{
    MirrorCopyResult result;
    m_InfoPath = info.GetPath();
    BackupInfoWriter* first = &info;

    if (m_Options.onlyChanges) {
        const wxString folder = m_BackupFolder + kOnlyChanges + kPathSeparator;
        if (!Exists(folder)) {
            BackupLine(m_Job, _("Base mirror doesn't exist, creating it."), true);
            if (!FullCopy(folder, files, first, copyInfoFile, result))
                return result;
        } else {
            UpdateInPlace(folder, files, first, copyInfoFile, result);
        }
        first = nullptr;
        result.folder = folder;
    }
    if (m_Options.keepMultiple || !m_Options.onlyChanges) {
        const wxString folder = m_Options.keepMultiple
                                    ? m_BackupFolder + kTimestampedPrefix + CurrentTimestamp() + kPathSeparator
                                    : m_BackupFolder + kBasicMirror + kPathSeparator;
        if (!FullCopy(folder, files, first, copyInfoFile, result))
            return result;
        result.folder = folder;
    }
    return result;
}

bool MirrorCopier::FullCopy(const wxString& finalFolder, const std::vector<MirrorFile>& files, BackupInfoWriter* info,
                            bool copyInfoFile, MirrorCopyResult& result)
{
    const wxString staging =
        WithoutSeparator(finalFolder) + ".partial-" + RandomLetters(8) + kPathSeparator;
    const auto abandon = [&](const wxString& why) {
        RemoveTree(staging);
        result.complete = false;
        result.error = why;
        if (info && info->IsOpen())
            CloseInfo(info, result);
        return false;
    };
    std::error_code created;
    fs::create_directories(ToFsPath(staging), created);
    if (created)
        return abandon(wxString::FromUTF8(created.message()));

    BackupRange(m_Job, static_cast<int>(files.size()));
    int handled = 0;
    for (const MirrorFile& file : files) {
        const FileCopyOutcome outcome = CopyFileWithChecksum(file.path, staging + file.relative);
        if (outcome.error == FileCopyError::Target)
            return abandon(wxString::Format(_("\"%s\" could not be written: %s"), file.relative, outcome.reason));
        if (outcome.error == FileCopyError::Source) {
            ReportFailure(file.relative, outcome.reason, result);
        } else {
            ++result.copied;
            if (info) {
                info->AddFile(file.relative, outcome.crc, outcome.size);
                ++result.filesInMirror;
            }
            BackupLine(m_Job, wxString::Format(_("File mirrored: %s"), file.relative), false);
        }
        BackupProgress(m_Job, ++handled);
    }
    if (info)
        CloseInfo(info, result);
    if (copyInfoFile && result.infoFileSaved) {
        const FileCopyOutcome outcome = CopyFileWithChecksum(m_InfoPath, staging + kInfoFileName);
        if (!outcome.Ok())
            return abandon(wxString::Format(_("\"%s\" could not be written: %s"), kInfoFileName, outcome.reason));
        ++result.copied;
        BackupLine(m_Job, wxString::Format(_("File mirrored: %s"), kInfoFileName), false);
    }
    wxString error;
    if (!SwapIntoPlace(staging, finalFolder, error))
        return abandon(error);
    return true;
}

void MirrorCopier::UpdateInPlace(const wxString& folder, const std::vector<MirrorFile>& files, BackupInfoWriter* info,
                                 bool copyInfoFile, MirrorCopyResult& result)
{
    BackupRange(m_Job, static_cast<int>(files.size()));
    int handled = 0;
    int copied = 0;
    for (const MirrorFile& file : files) {
        const wxString target = folder + file.relative;
        bool identical = false;
        FileCopyOutcome outcome = CompareWithChecksum(file.path, target, identical);
        if (outcome.Ok() && !identical) {
            outcome = CopyFileWithChecksum(file.path, target);
            if (outcome.Ok()) {
                ++copied;
                BackupLine(m_Job, wxString::Format(_("File mirrored: %s"), file.relative), false);
            }
        }
        if (outcome.Ok()) {
            if (info) {
                info->AddFile(file.relative, outcome.crc, outcome.size);
                ++result.filesInMirror;
            }
        } else {
            ReportFailure(file.relative, outcome.reason, result);
        }
        BackupProgress(m_Job, ++handled);
    }
    if (info)
        CloseInfo(info, result);
    if (copyInfoFile && result.infoFileSaved) {
        const FileCopyOutcome outcome = CopyFileWithChecksum(m_InfoPath, folder + kInfoFileName);
        if (outcome.Ok()) {
            ++copied;
            BackupLine(m_Job, wxString::Format(_("File mirrored: %s"), kInfoFileName), false);
        } else {
            ReportFailure(kInfoFileName, outcome.reason, result);
        }
    }
    result.copied += copied;
    if (copied == 0)
        BackupLine(m_Job, _("No changes to files to mirror."), true);
}

void MirrorCopier::CloseInfo(BackupInfoWriter* info, MirrorCopyResult& result)
{
    if (!info->IsOpen() || !info->Close()) {
        result.infoFileSaved = false;
        BackupLine(m_Job, _("Warning: The backup information file could not be saved."), true);
    }
}

void MirrorCopier::ReportFailure(const wxString& relative, const wxString& reason, MirrorCopyResult& result)
{
    if (std::find(result.failed.begin(), result.failed.end(), relative) == result.failed.end())
        result.failed.push_back(relative);
    BackupLine(m_Job, wxString::Format(_("Warning: File not mirrored: \"%s\". %s"), relative, reason), true);
}
