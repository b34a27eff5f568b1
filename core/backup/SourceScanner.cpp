#include "core/backup/SourceScanner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include <wx/intl.h>

#include "core/backup/BackupInfoFile.h"
#include "core/backup/BackupObserver.h"
#include "core/backup/FolderReadAhead.h"
#include "core/backup/patch/PatchFormat.h"
#include "core/common/Formatting.h"
#include "core/common/Paths.h"
#include "core/common/ScratchFolders.h"
#include "core/common/Utf8.h"
#include "core/jobs/Job.h"
#include "core/jobs/JobManager.h"
#include "core/jobs/JobTitle.h"

namespace {

constexpr uint64_t kMiB = 1048576;

uint64_t Threshold(uint64_t mebibytes)
{
    if (mebibytes > std::numeric_limits<uint64_t>::max() / kMiB)
        return std::numeric_limits<uint64_t>::max();
    return mebibytes * kMiB;
}

wxString SpecialFileReason(SpecialFile kind)
{
    switch (kind) {
    case SpecialFile::Pipe:
        return _("It is a named pipe; special files are not backed up.");
    case SpecialFile::Socket:
        return _("It is a socket; special files are not backed up.");
    case SpecialFile::Device:
        return _("It is a device file; special files are not backed up.");
    case SpecialFile::None:
        break;
    }
    return wxString();
}

wxString SystemErrorText(int error)
{
    return wxString::FromUTF8(std::strerror(error));
}

std::vector<wxString> ExtensionItems(const wxString& filter)
{
    return filter.empty() ? std::vector<wxString>{} : ParseExtensionList(filter);
}

// "." and what follows the last dot of the name; empty without a dot.
wxString ExtensionOf(const wxString& relative)
{
    const wxString name = relative.AfterLast('/');
    const size_t dot = name.find_last_of('.');
    return dot == wxString::npos ? wxString() : name.Mid(dot);
}

bool InList(const std::vector<wxString>& items, const wxString& extension)
{
    return std::find(items.begin(), items.end(), extension) != items.end();
}

// The folder a job's backups are written into, without making it (Job::GetBackupFolder
// makes it); empty when the job has no destination or its title cannot name a folder.
wxString ArchiveFolderOf(const Job& job)
{
    if (job.GetBackupLocation().empty() || !IsValidJobTitle(job.Title))
        return wxString();
    return job.GetBackupLocation() + "Harbell" + kPathSeparator + job.Title + kPathSeparator;
}

std::optional<std::pair<dev_t, ino_t>> FolderIdentity(const wxString& folder)
{
    struct stat info {};
    if (folder.empty() || ::stat(ToFsBytes(folder).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return std::make_pair(info.st_dev, info.st_ino);
}

}  // namespace

std::optional<std::vector<ScanRoot>> GetScanRoots(const Job& job)
{
    std::vector<ScanRoot> roots;
    if (job.IsSingleFolderJob()) {
        const wxString folder = job.GetSingleFolderPath();
        if (folder.empty())
            return std::nullopt;
        roots.push_back({WithTrailingSeparator(folder), wxString(), true});
        return roots;
    }
    for (const SourceEntry& entry : job.BackupSources) {
        if (entry.Type == SourceKind::Folder)
            roots.push_back({WithTrailingSeparator(entry.Path), GetLastPathComponent(entry.Path), true});
        else if (entry.Type == SourceKind::File)
            roots.push_back({entry.Path, GetLastPathComponent(entry.Path), false});
    }
    return roots;
}

SourceScanner::SourceScanner(const Job& job, Run& run, std::vector<ScanRoot> roots)
    : m_Job(job), m_Run(run), m_Roots(std::move(roots))
{
    if (job.ExcludeFilesLessThanFilter > 0)
        m_LessThan = Threshold(job.ExcludeFilesLessThanFilter);
    if (job.ExcludeFilesGreaterThanFilter > 0)
        m_GreaterThan = Threshold(job.ExcludeFilesGreaterThanFilter);
    m_Included = ExtensionItems(job.IncludedFileFilter);
    m_Excluded = ExtensionItems(job.ExcludedFileFilter);
    for (const wxString& file : job.ExcludedFiles)
        if (!file.empty())
            m_ExcludedFiles.insert(file);
    for (const wxString& folder : job.ExcludedFolders)
        if (!folder.empty())
            m_ExcludedFolders.insert(WithTrailingSeparator(folder));

    // The run's own job first: its copy may carry a one-time destination.
    std::vector<wxString> own{ArchiveFolderOf(job), GetHarbellTempFolder()};
    for (const Job& other : JobManager::Get().GetJobs())
        own.push_back(ArchiveFolderOf(other));
    for (size_t i = 0; i < own.size(); ++i) {
        if (const auto identity = FolderIdentity(own[i])) {
            m_OwnFolders.push_back(*identity);
            if (i < 2)
                m_NeverRoots.push_back(*identity);
        }
    }
}

SourceScanner::~SourceScanner() = default;

bool SourceScanner::IsOwnFolder(dev_t device, ino_t inode, const wxString& shown)
{
    const std::pair<dev_t, ino_t> identity{device, inode};
    if (std::find(m_OwnFolders.begin(), m_OwnFolders.end(), identity) == m_OwnFolders.end())
        return false;
    if (!m_OwnFolderShown) {
        m_OwnFolderShown = true;
        BackupLine(m_Run,
                   wxString::Format(_("Harbell's own backup and temporary folders are left out of the backup: "
                                      "\"%s\"."),
                                    shown),
                   true);
    } else {
        BackupLine(m_Run, wxString::Format(_("Folder left out: \"%s\". It is one of Harbell's own."), shown), false);
    }
    return true;
}

void SourceScanner::Scan()
{
    if (m_ReadAhead) {
        // What SearchDirectory enters: the tests of IsOwnFolder and IsFolderIncluded, without their lines.
        m_Ahead = std::make_unique<FolderReadAhead>(
            [this](const FolderItem& item, const wxString& subfolder) {
                const std::pair<dev_t, ino_t> identity{item.device, item.inode};
                return std::find(m_OwnFolders.begin(), m_OwnFolders.end(), identity) == m_OwnFolders.end() &&
                       m_ExcludedFolders.count(subfolder) == 0;
            },
            m_AheadThreads, m_AheadItems);
    }
    for (const ScanRoot& root : m_Roots) {
        if (!root.isFolder) {
            struct stat info {};
            int64_t size = -1;
            SpecialFile special = SpecialFile::None;
            if (::lstat(ToFsBytes(root.path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
                size = static_cast<int64_t>(info.st_size);
                special = SpecialFileKind(info.st_mode);
            }
            if (special != SpecialFile::None)
                AddSpecialFile(root.path, root.name, size, special);
            else
                AddFile(root.path, root.name, size);
            continue;
        }
        const wxString relative = root.name.empty() ? wxString() : root.name + kPathSeparator;
        struct stat rootInfo {};
        if (::stat(ToFsBytes(root.path).c_str(), &rootInfo) == 0 && S_ISDIR(rootInfo.st_mode)) {
            const std::pair<dev_t, ino_t> identity{rootInfo.st_dev, rootInfo.st_ino};
            if (std::find(m_NeverRoots.begin(), m_NeverRoots.end(), identity) != m_NeverRoots.end() &&
                IsOwnFolder(identity.first, identity.second, root.path))
                continue;
        }
        if (!relative.empty()) {
            if (!IsFolderIncluded(root.path, relative))
                continue;
            struct stat info {};
            if (::stat(ToFsBytes(root.path).c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                FolderFound(root.name);
        }
        SearchDirectory(root.path, relative);
    }
    m_Ahead.reset();
    // Fewer files than expected: the bar ends where the walk did.
    if (m_Gauge && m_GaugeRange != m_Taken) {
        m_GaugeRange = m_Taken;
        BackupRange(m_Run, m_GaugeRange);
        BackupProgress(m_Run, m_Taken);
    }
}

void SourceScanner::SearchDirectory(const wxString& folder, const wxString& relative)
{
    const std::optional<ZipEntryFacts> facts = std::exchange(m_EnteredFacts, std::nullopt);
    std::vector<FolderItem> items;
    int error = 0;
    const std::string bytes = ToFsBytes(folder);
    const FolderRead read = m_Ahead ? m_Ahead->Read(folder, bytes, m_WalkPath, items, error)
                                    : ReadFolderItems(bytes, m_WalkPath, items, error);
    if (read == FolderRead::Loop)
        return;
    if (read == FolderRead::Failed) {
        ReportFolderProblem(relative.empty() ? folder : relative, SystemErrorText(error));
        return;
    }
    if (!relative.empty()) {
        m_WalkFacts = facts;
        AcceptFolder(relative, folder);
        m_WalkFacts.reset();
    }
    for (const FolderItem& item : items) {
        const wxString name = FromFsBytes(item.name);
        if (item.folder) {
            const wxString subfolder = folder + name + kPathSeparator;
            const wxString subRelative = relative + name + kPathSeparator;
            if (IsOwnFolder(item.device, item.inode, subfolder))
                continue;
            if (IsFolderIncluded(subfolder, subRelative)) {
                FolderFound(relative + name);
                m_EnteredFacts = item.facts;
                SearchDirectory(subfolder, subRelative);
            }
        } else if (item.special != SpecialFile::None) {
            AddSpecialFile(folder + name, relative + name, item.size, item.special);
        } else {
            m_WalkFacts = item.facts;
            AddFile(folder + name, relative + name, item.size);
            m_WalkFacts.reset();
        }
    }
    m_WalkPath.pop_back();
}

bool SourceScanner::IsFolderIncluded(const wxString& folder, const wxString& relative)
{
    if (m_ExcludedFolders.count(folder) == 0)
        return true;
    BackupLine(m_Run, wxString::Format(_("Folder excluded: \"%s\" ."), relative), false);
    return false;
}

void SourceScanner::AddFile(const wxString& path, const wxString& relative, int64_t size)
{
    if (!PassesFilters(path, relative, size))
        return;
    AcceptFile(path, relative, size);
    ++m_Taken;
    if (!m_Gauge)
        return;
    // The expected count was made without the filters, or before the sources changed:
    // the bar never runs past its end.
    if (m_Taken > m_GaugeRange) {
        m_GaugeRange = m_Taken;
        BackupRange(m_Run, m_GaugeRange);
    }
    BackupProgress(m_Run, m_Taken);
}

void SourceScanner::ShowProgress(int expected)
{
    m_Gauge = true;
    m_GaugeRange = std::max(expected, 0);
    BackupRange(m_Run, m_GaugeRange);
}

// Pipes, sockets and devices hold no data of their own to store; one the filters let
// through is reported, so that the run does not pass it over in silence.
void SourceScanner::AddSpecialFile(const wxString& path, const wxString& relative, int64_t size, SpecialFile kind)
{
    if (PassesFilters(path, relative, size))
        ReportFileProblem(relative, SpecialFileReason(kind));
}

bool SourceScanner::PassesFilters(const wxString& path, const wxString& relative, int64_t size)
{
    // A size that cannot be read passes the size filters: the file is then reported
    // when it fails to open, instead of vanishing as "too small".
    if (size >= 0) {
        const uint64_t bytes = static_cast<uint64_t>(size);
        if (m_LessThan > 0 && bytes < m_LessThan) {
            BackupLine(m_Run,
                       wxString::Format(_("File excluded: \"%s\". It's file size is less than set filter."), relative),
                       false);
            return false;
        }
        if (m_GreaterThan > 0 && bytes > m_GreaterThan) {
            BackupLine(m_Run,
                       wxString::Format(_("File excluded: \"%s\" . It's file size is greater than set filter."),
                                        relative),
                       false);
            return false;
        }
    }

    ++m_Examined;

    if (!m_Included.empty() && !InList(m_Included, ExtensionOf(relative))) {
        BackupLine(m_Run, wxString::Format(_("File excluded: \"%s\" . It's file extension is not included."), relative),
                   false);
        return false;
    }
    if (!m_Excluded.empty() && InList(m_Excluded, ExtensionOf(relative))) {
        BackupLine(m_Run, wxString::Format(_("File excluded: \"%s\" . It's file extension is excluded."), relative),
                   false);
        return false;
    }
    if (m_ExcludedFiles.count(path) != 0) {
        BackupLine(m_Run, wxString::Format(_("File excluded: \"%s\" ."), relative), false);
        return false;
    }

    // The information file takes this name at the backup's root.
    if (relative == kInfoFileName) {
        BackupLine(m_Run,
                   wxString::Format(_("File skipped: \"%s\". Its name is reserved for the backup information file."),
                                    relative),
                   true);
        return false;
    }
    return true;
}

void SourceScanner::ReportFileProblem(const wxString& relative, const wxString& reason)
{
    m_Problems.push_back(relative);
    BackupLine(m_Run, wxString::Format(ProblemFormat(), relative, reason), true);
}

void SourceScanner::ReportFolderProblem(const wxString& relative, const wxString& reason)
{
    m_Problems.push_back(relative);
    BackupLine(m_Run, wxString::Format(_("Warning: Folder could not be read: \"%s\". %s"), relative, reason), true);
}
