#pragma once

#include <cstdint>

#include <wx/arrstr.h>
#include <wx/string.h>

// File and folder helpers shared by the engines and the job list. Paths are '/'-separated
// UTF-8 file names. Files are streamed in 1 MiB blocks. Every function is reentrant and
// may be called from any thread; work on the same files from two threads is not
// coordinated here. Unpacking ZIP archives lives with the ZIP reader.

// Number of files below `folder` (ending with '/'), cut to 32 bits like the old counter.
int CountFilesInFolder(const wxString& folder);

// Total size in bytes of the files below `folder`; `fileCount` grows by their number.
// Silent: unreadable folders count as empty.
uint64_t GetFolderSize(const wxString& folder, uint64_t& fileCount);

// Size of a regular file that can be opened for reading; -1 for the empty path, a
// missing file, a folder, a special file or a file that cannot be opened.
int64_t GetFileSize(const wxString& path);

// Copies `source` to `target`, creating the target's folder with its missing parents and
// replacing an existing target. The copy is written beside the target and renamed over
// it, so a failed copy leaves the old target (or none) and never a partial file.
// Permissions and modification time go with the content. False on any failure.
bool CopySingleFile(const wxString& source, const wxString& target);
// Copies the data of open file `in` to `out` from its start, each hole left a hole, and
// gives `out` its length; false with errno set.
bool CopyFileData(int in, int out);

struct FolderCopyResult {
    bool sourceFound = false;  // false: the source is not an existing folder; nothing was copied
    wxArrayString failed;      // files below the source that could not be copied
    bool Ok() const { return sourceFound && failed.empty(); }
};

// Copies every file below `source` into the same relative place below `target` (both
// folders, '/' at the end optional). The target folder is created even when the source
// is missing; empty sub-folders are not reproduced and nothing is deleted from the target.
FolderCopyResult CopyFolder(const wxString& source, const wxString& target);

// True when both are readable files of the same size with the same bytes; stops at the
// first differing block. Any read problem answers false.
bool FilesAreIdentical(const wxString& first, const wxString& second);

// Creates the folder that holds `path` (GetFolderOfFile) with its missing parents.
// True when that folder exists afterwards.
bool CreateParentFolder(const wxString& path);

// Creates a new empty file named by 10 random letters in `folder` (ending with '/') and
// returns its path; an existing file is never reused. Empty when no file could be made.
wxString CreateRandomEmptyFile(const wxString& folder);

// Appends the first `count` bytes of `source` to `target` (created when missing). False
// when the source is shorter or a read or write fails; the target is then cut back to
// its former length, so it never holds bytes that were not read.
bool AppendFileHead(const wxString& target, const wxString& source, int64_t count);

// Atomically renames `replacement` over `target`: afterwards the target is either the old
// file or the replacement, never missing. False when the rename failed (nothing changed).
bool ReplaceFile(const wxString& target, const wxString& replacement);

// Truncates or extends (with zero bytes) a regular file in place to `size` bytes. The same
// size leaves the file untouched. False for a missing or unwritable file or a negative size.
bool ResizeFile(const wxString& path, int64_t size);
