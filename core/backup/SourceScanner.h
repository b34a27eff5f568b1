#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <sys/types.h>

#include <wx/string.h>

#include "core/common/zip/ZipEntryFacts.h"

class FolderReadAhead;
class Job;
class Run;

// What kind of special file a source entry is; None for files and folders.
enum class SpecialFile { None, Pipe, Socket, Device };

// One starting point of a backup walk.
struct ScanRoot {
    wxString path;     // as the job stores it; a folder ends with '/'
    wxString name;     // where it lands in the backup: empty for the folder of a single-folder job
                       // (its contents sit at the backup's root), else the source's last component
    bool isFolder = true;
};

// The roots of a job's walk: the folder of a single-folder job, or every File and Folder
// source in source order, each below its own name (the layout of a copy of all sources
// in one folder, without making the copy). Nothing when a single-folder job has no
// folder source.
std::optional<std::vector<ScanRoot>> GetScanRoots(const Job& job);

// The walk of a full or mirror backup: every file below the roots, depth first in the
// file system's order, through the job's filters in a fixed order (size thresholds,
// included and excluded extensions, excluded files; excluded folders are not entered).
// Accepted files go to AcceptFile with their path relative to the backup's root ('/'
// between components). Exclusions are full paths and match whole paths, never a
// trailing part of one. Nothing in the sources is written or deleted.
//
// Harbell's own folders are never walked wherever they lie in the sources: every job's
// archive folder (which holds the archive being written and the partial files of
// earlier runs) and Harbell's temp folder, known by device and inode. A source root
// that is one of them is walked only when it is another job's archive folder, named
// as a source on purpose. The first one met is a shown line, the others detail lines.
//
// Files and folders that cannot be read are reported as they are met (a shown line and
// a count), never dropped silently. A symbolic link met in the walk (or named as a file
// source) is a file of its own, stored as a link: it is never followed. A folder named
// as a source is entered even when it is reached through a link. Pipes, sockets and devices that pass the
// filters are reported as not stored; they are never opened.
//
// One thread (folders may be read ahead on others, see ReadFoldersAhead). Progress lines
// and the gauge go to `run`, the backup run the walk serves.
class SourceScanner {
public:
    SourceScanner(const Job& job, Run& run, std::vector<ScanRoot> roots);
    virtual ~SourceScanner();
    SourceScanner(const SourceScanner&) = delete;
    SourceScanner& operator=(const SourceScanner&) = delete;

    // Walks every root in order.
    void Scan();
    // Walks one folder (ending with '/') whose place in the backup is `relative` (empty,
    // or ending with '/') and its accepted subfolders.
    void SearchDirectory(const wxString& folder, const wxString& relative);
    // False, with a "Folder excluded" line, when the folder (ending with '/') is excluded.
    bool IsFolderIncluded(const wxString& folder, const wxString& relative);
    // Filters one file; `size` is -1 when it could not be read.
    void AddFile(const wxString& path, const wxString& relative, int64_t size);

    int GetExaminedCount() const { return m_Examined; }
    // Files handed to AcceptFile.
    int GetTakenCount() const { return m_Taken; }
    // Files and folders reported as not stored, in the order met (relative paths).
    const std::vector<wxString>& GetProblems() const { return m_Problems; }

protected:
    // The run's bar follows the walk: it counts the files handed to AcceptFile, of about
    // `expected`, and ends full when the walk ends. Without it the walk leaves the bar alone.
    void ShowProgress(int expected);
    // A file that passed every filter.
    virtual void AcceptFile(const wxString& path, const wxString& relative, int64_t size) = 0;
    // While AcceptFile runs for a file met in a folder's listing, or AcceptFolder for a
    // folder met in its parent's: its mode and time as the walk read them (the entry
    // itself, a link not followed); nothing otherwise (a root, say).
    const std::optional<ZipEntryFacts>& WalkFacts() const { return m_WalkFacts; }
    // A folder that is walked (relative to the backup's root, ending with '/'; `path` is
    // the folder itself, ending with '/'), before what it holds.
    virtual void AcceptFolder(const wxString& relative, const wxString& path) {}
    // Every folder of the tree that is not excluded (relative, no trailing '/'), found
    // before it is read, so also one that cannot be read; the unnamed root is not one.
    virtual void FolderFound(const wxString& relative) {}
    // The shown line for a file that could not be stored ("%s" path, "%s" reason).
    virtual wxString ProblemFormat() const = 0;
    // Reports a file that is not stored: a shown line, and it counts.
    void ReportFileProblem(const wxString& relative, const wxString& reason);
    // Scan reads the folders it enters on several threads ahead of the walk; the walk,
    // its order, its calls and its lines stay the same.
    // `threads` read ahead (0: one per core, at most 8), holding the entries of at most
    // `items` listings not yet walked (0: see FolderReadAhead).
    void ReadFoldersAhead(unsigned threads = 0, std::size_t items = 0)
    {
        m_ReadAhead = true;
        m_AheadThreads = threads;
        m_AheadItems = items;
    }

    const Job& m_Job;
    Run& m_Run;

private:
    bool PassesFilters(const wxString& path, const wxString& relative, int64_t size);
    void AddSpecialFile(const wxString& path, const wxString& relative, int64_t size, SpecialFile kind);
    void ReportFolderProblem(const wxString& relative, const wxString& reason);
    // True, with its line, when the folder is one of Harbell's own.
    bool IsOwnFolder(dev_t device, ino_t inode, const wxString& shown);

    std::vector<ScanRoot> m_Roots;
    int m_Examined = 0;
    int m_Taken = 0;
    bool m_Gauge = false;
    int m_GaugeRange = 0;
    std::vector<wxString> m_Problems;
    uint64_t m_LessThan = 0;     // bytes; 0: off
    uint64_t m_GreaterThan = 0;  // bytes; 0: off
    std::vector<wxString> m_Included;
    std::vector<wxString> m_Excluded;
    std::set<wxString> m_ExcludedFiles;
    std::set<wxString> m_ExcludedFolders;  // each ending with '/'
    std::vector<std::pair<dev_t, ino_t>> m_WalkPath;  // folders being walked, for link loops
    std::optional<ZipEntryFacts> m_WalkFacts;  // see WalkFacts
    std::optional<ZipEntryFacts> m_EnteredFacts;  // of the folder SearchDirectory enters next, from its parent's listing
    std::vector<std::pair<dev_t, ino_t>> m_OwnFolders;  // Harbell's own: archive folders, temp folder
    std::vector<std::pair<dev_t, ino_t>> m_NeverRoots;  // this job's archive folder, the temp folder
    bool m_OwnFolderShown = false;
    bool m_ReadAhead = false;
    unsigned m_AheadThreads = 0;
    std::size_t m_AheadItems = 0;
    std::unique_ptr<FolderReadAhead> m_Ahead;  // during Scan, with m_ReadAhead
};
