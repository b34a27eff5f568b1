#pragma once

#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "core/backup/patch/PatchFormat.h"
#include "core/backup/patch/PatchStatus.h"

// What CreatePatch wrote into the staging folder. The files there have short names of
// their own; the entry names are where they go in the archive.
struct CreatedPatch {
    PatchType type = PatchType::Constant;
    wxString patchInfoStoredPath;  // ".patchdata\" + rel + ".hbpinf": the FileToBePatched patchdata text
    wxString patchInfoFile;        // full path of the ".hbpinf" file
    wxString patchInfoEntry;       // ".patchdata/" + rel + ".hbpinf"
    wxString dataFile;             // full path of the block data or appended-bytes file; empty for ReductionEqual
    wxString dataEntry;            // ".patchdata/" + rel + the data file's letters; empty with dataFile
    std::uint64_t finalSize = 0;
    std::uint64_t changedBlocks = 0;
    std::uint64_t dataBytes = 0;
};

// Writes the block patch of one modified file into the staging folder's
// ".patchdata" folder, flat: no folder per folder of the job's tree. Both versions are read once, side by side, through two
// 1 MiB buffers owned by the writer; the patch information is built in memory
// and saved once. Used by one thread at a time; writers of several threads share a
// staging folder when each has its own `namePrefix` for the files it writes there.
class BlockPatchWriter {
public:
    // stagingFolder ends with a separator.
    explicit BlockPatchWriter(const wxString& stagingFolder, const wxString& namePrefix = wxString());

    // oldFile: the parent's version; newFile: the current version; relative: the
    // new file's path below the base folder, '/' between parts. On failure nothing
    // of this patch is left in the staging folder and the caller stores the file
    // whole. Fails with UnsafePath (relative cannot be stored), OldFileUnreadable,
    // NewFileUnreadable (also when a file shrinks while it is read), NothingToPatch
    // (both empty) or StagingWriteFailed.
    PatchResult<CreatedPatch> CreatePatch(const wxString& oldFile, const wxString& newFile,
                                          const wxString& relative);

    // The writer's two buffers of kPatchBlockSize bytes, free for its thread's other
    // work between patches.
    char* OldBlock() { return m_OldBlock.data(); }
    char* NewBlock() { return m_NewBlock.data(); }

private:
    wxString m_PatchFolder;
    wxString m_NamePrefix;
    std::uint64_t m_Written = 0;  // names the next patch's files
    std::vector<char> m_OldBlock;
    std::vector<char> m_NewBlock;
};
