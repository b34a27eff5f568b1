#pragma once

#include <wx/string.h>

// Outcome of making, reading or applying a block patch, and of replaying a change list.
enum class PatchError {
    None = 0,
    // Making a patch.
    OldFileUnreadable,   // the parent's version cannot be opened, sized or read to its end
    NewFileUnreadable,   // the current version cannot be opened, sized or read to its end
    NothingToPatch,      // both versions are empty
    StagingWriteFailed,  // a patch file cannot be written into the staging folder
    // Reading a patch information file.
    InfoUnreadable,   // missing, not well-formed XML, or its root is not PatchInfo
    UnknownPatchType, // no PatchType names one of the five types
    MalformedInfo,    // an element the type needs is missing, or given twice with different values
    BadNumber,        // pos, size or FinalFileSize is not an unsigned 64-bit decimal
    UnsafePath,       // a stored path is absolute, climbs with "..", has empty parts, or crosses a link
    BlockOutOfRange,  // pos + size beyond the final size, or blocks out of order or overlapping
    // Applying a patch or replaying a change list.
    TargetMissing,        // the file to patch is not there (or is not a regular file)
    WrongTargetSize,      // the target's size does not fit the patch: it is not the parent's version
    WrongTargetChecksum,  // the target's CRC-32 differs from the one expected
    DataMissing,          // the patch data file is not there
    ShortData,            // the patch data file holds fewer bytes than the patch needs
    ExcessData,           // the patch data file holds more bytes than the patch names
    SourceMissing,        // an added file's staged copy is not in the work folder
    NoSpace,              // the target's disk has too little free space for the file's growth
    IoError,              // reading, writing, resizing, creating or removing failed
};

const char* PatchErrorName(PatchError error);

struct PatchStatus {
    PatchError code = PatchError::None;
    wxString detail;             // for the log: what failed, with the path
    bool targetChanged = false;  // the target was written before the failure: discard it

    bool Ok() const { return code == PatchError::None; }
    static PatchStatus Failure(PatchError code, const wxString& detail) { return {code, detail, false}; }
};

template <class T>
struct PatchResult {
    PatchStatus status;
    T value{};

    bool Ok() const { return status.Ok(); }
};
