#include "core/restore/RestoreStaging.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include <wx/intl.h>

#include "core/common/DebugLog.h"
#include "core/common/Formatting.h"
#include "core/common/Paths.h"
#include "core/common/Sha1.h"
#include "core/common/TreeWalk.h"
#include "core/common/Utf8.h"
#include "core/restore/RestorePrompts.h"
#include "core/restore/RestoreSteps.h"

namespace fs = std::filesystem;

namespace restore_steps {

namespace {

constexpr int kFolderLetters = 12;
constexpr std::size_t kTagDigits = 16;  // 64 bits of the path's SHA-1: two destinations never share one

const char* Prefix(LeftoverKind kind)
{
    return kind == LeftoverKind::Staging ? ".harbell-restore-" : ".harbell-replaced-";
}

wxString Tag(const wxString& destination)
{
    Sha1 sha;
    return wxString::FromUTF8(sha.HashText(ToFsBytes(WithoutTrailingSeparator(destination))).substr(0, kTagDigits));
}

wxString Reason(int error)
{
    return wxString::FromUTF8(std::strerror(error));
}

bool Exists(const wxString& path)
{
    struct stat entry {};
    return ::lstat(ToFsBytes(WithoutTrailingSeparator(path)).c_str(), &entry) == 0;
}

// An exclusive lock on a folder itself (never through a link), held while the result lives.
// Nothing when the folder cannot be opened or, with `wait` false, someone else holds it.
UniqueFd LockFolder(const wxString& path, bool wait)
{
    UniqueFd fd(::open(ToFsBytes(WithoutTrailingSeparator(path)).c_str(),
                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid())
        return fd;
    int result;
    do {
        result = ::flock(fd.Get(), LOCK_EX | (wait ? 0 : LOCK_NB));
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        fd.Reset();
        errno = error;
    }
    return fd;
}

// Serialises, among restores, looking for leftovers in a chosen folder with creating a
// staging folder there and swapping one in: a staging folder is locked before anyone can
// take it for a leftover, and no recovery runs between the two renames of the fallback swap.
UniqueFd LockChosenFolder(const wxString& chosenFolder)
{
    return LockFolder(chosenFolder, true);
}

struct Leftover {
    LeftoverKind kind;
    wxString path;
    UniqueFd lock;
};

// The unlocked leftovers of `destination` in the chosen folder, each locked now.
std::vector<Leftover> FindLeftovers(const wxString& chosenFolder, const wxString& destination)
{
    std::vector<Leftover> found;
    const wxString tag = Tag(destination);
    DIR* folder = ::opendir(ToFsBytes(WithoutTrailingSeparator(chosenFolder)).c_str());
    if (!folder)
        return found;
    while (const dirent* entry = ::readdir(folder)) {
        const wxString name = FromFsBytes(entry->d_name);
        for (const LeftoverKind kind : {LeftoverKind::Staging, LeftoverKind::Replaced}) {
            const wxString start = wxString(Prefix(kind)) + tag + "-";
            if (!name.StartsWith(start) || name.length() != start.length() + kFolderLetters)
                continue;
            bool letters = true;
            for (std::size_t i = start.length(); i < name.length(); ++i)
                letters = letters && name[i] >= 'a' && name[i] <= 'z';
            const wxString path = chosenFolder + name;
            struct stat info {};
            if (!letters || ::lstat(ToFsBytes(path).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
                continue;
            UniqueFd lock = LockFolder(path, false);
            if (lock.Valid())
                found.push_back({kind, path, std::move(lock)});
        }
    }
    ::closedir(folder);
    return found;
}

}  // namespace

wxString LeftoverName(const wxString& chosenFolder, const wxString& destination, LeftoverKind kind,
                      const wxString& letters)
{
    return WithTrailingSeparator(chosenFolder) + Prefix(kind) + Tag(destination) + "-" + letters;
}

void RecoverInterruptedRestore(const Job& job, const wxString& chosenFolder, const wxString& destination)
{
    const wxString chosen = WithTrailingSeparator(chosenFolder);
    const wxString target = WithoutTrailingSeparator(destination);
    const UniqueFd guard = LockChosenFolder(chosen);
    if (!guard.Valid())
        return;
    std::vector<Leftover> leftovers = FindLeftovers(chosen, target);
    std::size_t replaced = 0;
    for (const Leftover& leftover : leftovers)
        replaced += leftover.kind == LeftoverKind::Replaced ? 1 : 0;

    // Killed between the two renames of the fallback swap: the old folder is the user's.
    if (!Exists(target) && replaced == 1) {
        for (Leftover& leftover : leftovers) {
            if (leftover.kind != LeftoverKind::Replaced)
                continue;
            if (::rename(ToFsBytes(leftover.path).c_str(), ToFsBytes(target).c_str()) == 0) {
                Line(job, wxString::Format(wxGetTranslation("The folder \"%s\" was put back from \"%s\", where an "
                                                            "interrupted restore had left it."),
                                           target, leftover.path));
                leftover.path.clear();
            } else {
                Line(job, wxString::Format(wxGetTranslation("The folder \"%s\" could not be put back from \"%s\", "
                                                            "where an interrupted restore had left it: %s"),
                                           target, leftover.path, Reason(errno)));
            }
        }
    }
    for (const Leftover& leftover : leftovers) {
        if (leftover.path.empty())
            continue;
        // While the destination is missing, a replaced folder may be the only copy of it.
        if (leftover.kind == LeftoverKind::Replaced && !Exists(target)) {
            Line(job, wxString::Format(wxGetTranslation("An interrupted restore left an earlier \"%s\" as \"%s\"."),
                                       target, leftover.path));
            continue;
        }
        if (wxString reason; RemoveTree(leftover.path, &reason))
            Line(job, wxString::Format(wxGetTranslation("\"%s\", left by an interrupted restore, was removed."),
                                       leftover.path));
        else
            Line(job, wxString::Format(wxGetTranslation("\"%s\", left by an interrupted restore, could not be "
                                                        "removed: %s"),
                                       leftover.path, reason));
    }
}

bool StagingFolder::Create(const wxString& chosenFolder, const wxString& destination, wxString& reason)
{
    const wxString chosen = WithTrailingSeparator(chosenFolder);
    std::error_code ec;
    fs::create_directories(ToFsPath(WithoutTrailingSeparator(chosen)), ec);
    if (ec) {
        reason = wxString::FromUTF8(ec.message());
        return false;
    }
    const UniqueFd guard = LockChosenFolder(chosen);
    for (int attempt = 0; attempt < 10; ++attempt) {
        const wxString path = LeftoverName(chosen, destination, LeftoverKind::Staging, RandomLetters(kFolderLetters));
        // 0777 less the umask, as any new folder: renamed into place, it is the user's folder.
        if (::mkdir(ToFsBytes(path).c_str(), 0777) != 0) {
            if (errno == EEXIST)
                continue;
            reason = Reason(errno);
            return false;
        }
        m_Lock = LockFolder(path, false);
        m_Path = WithTrailingSeparator(path);
        m_ChosenFolder = chosen;
        return true;
    }
    reason = Reason(EEXIST);
    return false;
}

void StagingFolder::Released()
{
    m_Path.clear();
    m_Lock.Reset();
}

bool StagingFolder::Remove()
{
    bool removed = true;
    if (!m_Path.empty())
        removed = RemoveTree(m_Path, &m_RemoveFailure);
    if (removed)
        Released();
    return removed;
}

namespace {

// Moves what the staging folder holds into an existing folder, replacing files of the
// same names and keeping everything else. Nothing is moved when something of another
// kind, or a link, stands where the backup has a folder or a file; `moved` tells whether
// a failure came after files were moved.
bool MergeInto(const Job& job, const wxString& staging, const wxString& destination, bool& moved)
{
    moved = false;
    const fs::path from = ToFsPath(WithoutTrailingSeparator(staging));
    const fs::path to = ToFsPath(WithoutTrailingSeparator(destination));
    std::vector<fs::path> folders;
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // A link, even to a folder, is moved as it is: the walk never enters it, and its
        // name is taken as written (fs::relative would resolve it).
        (fs::is_directory(it->symlink_status(ec)) ? folders : files).push_back(it->path().lexically_relative(from));
    }
    if (ec) {
        HB_LOG_DEBUG(wxString::Format("Cannot list \"%s\": %s", staging, wxString::FromUTF8(ec.message())));
        return false;
    }
    bool clear = true;
    for (const fs::path& folder : folders) {
        const fs::file_status status = fs::symlink_status(to / folder, ec);
        if (fs::exists(status) && !fs::is_directory(status)) {
            Line(job, wxString::Format(wxGetTranslation("\"%s\" stands where the backup has a folder."),
                                       FromFsPath(to / folder)));
            clear = false;
        }
    }
    for (const fs::path& file : files) {
        if (fs::is_directory(fs::symlink_status(to / file, ec))) {
            Line(job, wxString::Format(wxGetTranslation("\"%s\" stands where the backup has a file."),
                                       FromFsPath(to / file)));
            clear = false;
        }
    }
    if (!clear)
        return false;
    // Parents are listed before what they hold.
    for (const fs::path& folder : folders) {
        fs::create_directory(to / folder, ec);
        if (ec) {
            Line(job, wxString::Format(wxGetTranslation("The folder \"%s\" could not be created: %s"),
                                       FromFsPath(to / folder), wxString::FromUTF8(ec.message())));
            return false;
        }
        moved = true;
    }
    for (const fs::path& file : files) {
        fs::rename(from / file, to / file, ec);
        if (ec) {
            Line(job, wxString::Format(wxGetTranslation("The file \"%s\" could not be written: %s"),
                                       FromFsPath(to / file), wxString::FromUTF8(ec.message())));
            return false;
        }
        moved = true;
    }
    return true;
}

// Replaces the destination folder by the staging folder. After an exchange the staging
// name holds the old tree, which is then removed with the staging folder.
bool Swap(const Job& job, StagingFolder& staging, const wxString& shown)
{
    const wxString from = WithoutTrailingSeparator(staging.Path());
    // Locked until it is gone, so that no other restore takes it for a leftover meanwhile.
    // A folder that cannot be opened (no read permission) is replaced all the same.
    const UniqueFd oldTree = LockFolder(shown, false);
    if (!oldTree.Valid() && errno == EWOULDBLOCK) {
        Line(job, wxString::Format(wxGetTranslation("The folder \"%s\" could not be replaced: %s"), shown,
                                   wxGetTranslation("another restore is replacing it.")));
        return false;
    }
    {
        const UniqueFd guard = LockChosenFolder(staging.ChosenFolder());
        if (::renameat2(AT_FDCWD, ToFsBytes(from).c_str(), AT_FDCWD, ToFsBytes(shown).c_str(), RENAME_EXCHANGE) != 0) {
            const int error = errno;
            if (error != EINVAL && error != ENOSYS) {
                Line(job, wxString::Format(wxGetTranslation("The folder \"%s\" could not be replaced: %s"), shown,
                                           Reason(error)));
                return false;
            }
            // The file system cannot exchange two names in one step (some network and FUSE
            // file systems do not). Two renames leave a moment without the destination; a
            // process killed in it leaves the old tree under a replaced name, which the
            // next restore of this destination puts back (RecoverInterruptedRestore).
            const wxString replaced = LeftoverName(staging.ChosenFolder(), shown,
                                                   LeftoverKind::Replaced, RandomLetters(kFolderLetters));
            if (::rename(ToFsBytes(shown).c_str(), ToFsBytes(replaced).c_str()) != 0) {
                Line(job, wxString::Format(wxGetTranslation("The folder \"%s\" could not be replaced: %s"), shown,
                                           Reason(errno)));
                return false;
            }
            if (::rename(ToFsBytes(from).c_str(), ToFsBytes(shown).c_str()) != 0) {
                const wxString reason = Reason(errno);
                ::rename(ToFsBytes(replaced).c_str(), ToFsBytes(shown).c_str());
                Line(job, wxString::Format(wxGetTranslation("The folder \"%s\" could not be replaced: %s"), shown,
                                           reason));
                return false;
            }
            staging.Released();
            if (wxString reason; !RemoveTree(replaced, &reason))
                Line(job, wxString::Format(wxGetTranslation("The replaced folder could not be removed (%s); it was "
                                                            "kept as \"%s\"."),
                                           reason, replaced));
            return true;
        }
    }
    if (!staging.Remove()) {
        Line(job, wxString::Format(wxGetTranslation("The replaced folder could not be removed (%s); it was kept as "
                                                    "\"%s\"."),
                                   staging.RemoveFailure(), from));
        staging.Released();
    }
    return true;
}

// The files below `folder` (links counted as files, never entered) that have nothing of
// the same name, other than a folder, below `tree`.
int CountFilesNotIn(const wxString& folder, const wxString& tree)
{
    const std::string from = ToFsBytes(WithoutTrailingSeparator(folder));
    const std::string in = ToFsBytes(WithTrailingSeparator(tree));
    int count = 0;
    WalkFiles(from, false, [&](const std::string& path, int64_t) {
        struct stat info {};
        const std::string kept = in + path.substr(from.size() + 1);
        if (::lstat(kept.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
            ++count;
    });
    return count;
}

}  // namespace

PlaceResult PutInPlace(const Job& job, StagingFolder& staging, const wxString& destination, bool overwrite,
                       ReplacedFolder* replaced)
{
    const wxString shown = WithoutTrailingSeparator(destination);
    struct stat info {};
    if (::lstat(ToFsBytes(shown).c_str(), &info) != 0) {
        // Never over a folder that appeared meanwhile, even an empty one.
        const std::string from = ToFsBytes(WithoutTrailingSeparator(staging.Path()));
        int renamed = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, ToFsBytes(shown).c_str(), RENAME_NOREPLACE);
        if (renamed != 0 && (errno == EINVAL || errno == ENOSYS))
            renamed = ::rename(from.c_str(), ToFsBytes(shown).c_str());
        if (renamed != 0) {
            Line(job, wxString::Format(wxGetTranslation("The folder \"%s\" could not be created: %s"), shown,
                                       Reason(errno)));
            return PlaceResult::Untouched;
        }
        staging.Released();
        return PlaceResult::Placed;
    }
    if (!S_ISDIR(info.st_mode)) {
        Line(job, wxString::Format(wxGetTranslation("\"%s\" exists and is not a folder."), shown));
        return PlaceResult::Untouched;
    }
    if (overwrite) {
        const int notHeld = CountFilesNotIn(shown, staging.Path());
        if (!Swap(job, staging, shown))
            return PlaceResult::Untouched;
        Line(job, wxString::Format(wxGetTranslation("The existing folder \"%s\" was replaced by the restored backup."),
                                   shown));
        Line(job, wxString::Format(wxGetTranslation("Files of the replaced folder that the backup did not hold: %d."),
                                   notHeld));
        if (replaced)
            *replaced = {shown, notHeld};
        return PlaceResult::Placed;
    }
    bool moved = false;
    if (MergeInto(job, staging.Path(), destination, moved))
        return PlaceResult::Placed;
    return moved ? PlaceResult::Partly : PlaceResult::Untouched;
}

PlaceResult PutPartialInPlace(const Job& job, StagingFolder& staging, const RestoreDestination& place,
                              wxString& folder)
{
    folder = place.destination;
    if (place.overwrite) {
        folder = place.keptDestination;
        RecoverInterruptedRestore(job, place.chosenFolder, folder);
        Line(job, wxString::Format(wxGetTranslation("The folder \"%s\" was left unchanged, as the backup is damaged."),
                                   WithoutTrailingSeparator(place.destination)));
    }
    return PutInPlace(job, staging, folder, false);
}

void CloseFailedRestore(const Job& job, StagingFolder& staging, const wxString& destination, bool destinationExisted,
                        PlaceResult placed)
{
    const wxString shown = WithoutTrailingSeparator(destination);
    const wxString left = WithoutTrailingSeparator(staging.Path());
    if (!staging.Remove()) {
        Line(job, wxString::Format(wxGetTranslation("The files restored so far could not be removed (%s); they were "
                                                    "left in \"%s\"."),
                                   staging.RemoveFailure(), left));
        staging.Released();
    } else if (!left.empty() && !destinationExisted) {
        Line(job, wxString::Format(wxGetTranslation("The files restored so far were removed; \"%s\" was not created."),
                                   shown));
    }
    if (!destinationExisted)
        return;
    if (placed == PlaceResult::Partly)
        Line(job, wxString::Format(wxGetTranslation("Some restored files were already moved into \"%s\"; they were "
                                                    "left there."),
                                   shown));
    else
        Line(job, wxString::Format(wxGetTranslation("The folder \"%s\" was left unchanged."), shown));
}

namespace {

// Removes what the restore wrote so far; says where it stays when it cannot.
void RemoveRestoredSoFar(const Job& job, StagingFolder& staging)
{
    if (!staging.Remove()) {
        Line(job, wxString::Format(wxGetTranslation("The files restored so far could not be removed (%s); they were "
                                                    "left in \"%s\"."),
                                   staging.RemoveFailure(), WithoutTrailingSeparator(staging.Path())));
        staging.Released();
    }
}

}  // namespace

void CloseCanceledRestore(const Job& job, StagingFolder& staging, const wxString& destination, bool destinationExisted)
{
    if (!staging.Path().empty() && !destinationExisted && !RestorePrompts::Get().AskDeletePartialFiles(destination)) {
        // The user keeps what was restored so far, where it was asked for.
        if (::rename(ToFsBytes(WithoutTrailingSeparator(staging.Path())).c_str(),
                     ToFsBytes(WithoutTrailingSeparator(destination)).c_str()) == 0) {
            staging.Released();
            return;
        }
        const wxString reason = Reason(errno);
        Line(job, wxString::Format(wxGetTranslation("The files restored so far could not be moved to \"%s\" (%s); "
                                                    "they were left in \"%s\"."),
                                   WithoutTrailingSeparator(destination), reason,
                                   WithoutTrailingSeparator(staging.Path())));
        staging.Released();
        return;
    }
    RemoveRestoredSoFar(job, staging);
}

void CloseCanceledChainRestore(const Job& job, StagingFolder& staging, const RestoreDestination& place,
                               bool destinationExisted, const wxString& heading)
{
    const bool remove = RestorePrompts::Get().AskDeleteCanceledChain(place.destination, heading);
    if (!remove && !staging.Path().empty()) {
        // Kept where the restore would have put it, except that a folder the user chose
        // to replace stays as it was and the files go where keeping it puts a restore.
        const bool aside = destinationExisted && place.overwrite;
        const wxString target = aside ? place.keptDestination : place.destination;
        if (aside)
            RecoverInterruptedRestore(job, place.chosenFolder, target);
        if (PutInPlace(job, staging, target, false) == PlaceResult::Placed) {
            if (aside)
                Line(job, wxString::Format(wxGetTranslation("The folder \"%s\" was left unchanged; the files restored "
                                                            "so far were put in \"%s\"."),
                                           WithoutTrailingSeparator(place.destination),
                                           WithoutTrailingSeparator(target)));
            return;
        }
    }
    // Only what this restore wrote goes: a folder that was there before stays as it was.
    RemoveRestoredSoFar(job, staging);
}

}  // namespace restore_steps
