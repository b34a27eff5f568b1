#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/string.h>

#include "core/backup/MirrorFileCollector.h"

class BackupInfoWriter;
class Job;
class Run;
class EarlyComparison;

struct MirrorOptions {
    bool onlyChanges = false;   // keep "Mirror Backup - Only Changes/" and update it in place
    bool keepMultiple = false;  // a new "Mirror Backup - <timestamp>/" at every run
};

struct MirrorCopyResult {
    wxString folder;                 // the last mirror folder written, ending with '/'; empty when none
    int copied = 0;                  // files written into mirror folders (the information file included)
    int filesInMirror = 0;           // source files the first folder holds now (copied or already equal)
    std::vector<wxString> failed;    // relative paths of files that could not be mirrored, each once
    bool infoFileSaved = true;       // false: the information file could not be written
    bool complete = true;            // false: a mirror folder could not be finished; the one before stays
    wxString error;                  // why it could not be finished, for the user
};

// Copies a mirror backup's files into the mirror folders below the job's backup folder.
//
// A folder that is written whole (the basic mirror, a timestamped mirror, a first "Only
// Changes" mirror) is built beside its final name and takes that name only once every
// file is in it, so the previous mirror stays intact until the new one is complete; a
// failure to write into it discards the new folder. The "Only Changes" mirror is updated
// in place, each file replaced atomically, and only when its bytes differ.
//
// No link inside a mirror folder is ever followed: a link where a folder or a file of
// the mirror belongs is replaced by the real folder or file, so a link planted in the
// destination cannot lead a write outside it.
//
// Every file is read once per folder: while copying, or while comparing with its mirror
// copy, its CRC-32 is computed for its File element in the information file. A source
// that cannot be read is reported (a shown line) and listed in the result.
// Files are read, compared and written on several threads; lines and the gauge go to
// the job's backup run from the calling thread, in the files' order.
class MirrorCopier {
public:
    MirrorCopier(const Job& job, Run& run, const wxString& backupFolder, const MirrorOptions& options);
    ~MirrorCopier();
    MirrorCopier(const MirrorCopier&) = delete;
    MirrorCopier& operator=(const MirrorCopier&) = delete;

    // With "only changes" and its mirror folder there: each file given to CompareEarly
    // from now on is compared with its mirror copy, and copied again when they differ,
    // on several threads while the caller still lists the files; CopyMirrorFiles takes
    // what was done and reports it. The files come in the order of the list later given
    // to CopyMirrorFiles; one whose mirror folder is missing or has a link on its way is
    // left to it (folders are made in the files' order).
    void StartComparing();
    void CompareEarly(const MirrorFile& file);

    // The folders of the options' table in order. The first folder's pass adds the File
    // elements to `info` and closes it; `copyInfoFile`: the closed information file is
    // copied to each folder's root as ".harbellinfo". Each of `folders` (walked, parents
    // first) that a mirror folder holds gets its source's time and mode, never less than
    // the owner's full access, so that the next run can still update or replace it.
    MirrorCopyResult CopyMirrorFiles(const MirrorFiles& files, BackupInfoWriter& info, bool copyInfoFile,
                                     const MirrorFiles* folders = nullptr);

    static constexpr const char* kBasicMirror = "Mirror Backup - Basic Mirror";
    static constexpr const char* kOnlyChanges = "Mirror Backup - Only Changes";
    static constexpr const char* kTimestampedPrefix = "Mirror Backup - ";

private:
    // Writes every file into a new folder beside `finalFolder` and swaps it in.
    bool FullCopy(const wxString& finalFolder, const MirrorFiles& files, BackupInfoWriter* info,
                  bool copyInfoFile, MirrorCopyResult& result);
    // False when the folder cannot be opened; a file that cannot be written is reported.
    bool UpdateInPlace(const wxString& folder, const MirrorFiles& files, BackupInfoWriter* info,
                       bool copyInfoFile, MirrorCopyResult& result);
    void CloseInfo(BackupInfoWriter* info, MirrorCopyResult& result);
    void ReportFailure(const wxString& relative, const wxString& reason, MirrorCopyResult& result);

    const Job& m_Job;
    Run& m_Run;  // the backup run the copy serves: its lines and gauge
    wxString m_BackupFolder;
    MirrorOptions m_Options;
    const MirrorFiles* m_Folders = nullptr;  // during CopyMirrorFiles
    wxString m_InfoPath;
    std::unique_ptr<EarlyComparison> m_Early;  // from StartComparing until UpdateInPlace
};

// Outcome of copying or comparing one file.
enum class FileCopyError { None, Source, Target };
struct FileCopyOutcome {
    FileCopyError error = FileCopyError::None;
    wxString reason;     // system error text
    int errorNumber = 0;  // the errno it tells
    uint32_t crc = 0;    // of the bytes read from the source
    uint64_t size = 0;
    bool Ok() const { return error == FileCopyError::None; }
};

// The two below on a name in an open folder: the target's name is never followed when
// it is a link (the copy replaces the link; the comparison finds it different).
FileCopyOutcome CopyFileWithChecksumAt(const wxString& source, int folderFd, const std::string& name);
FileCopyOutcome CompareWithChecksumAt(const wxString& source, int folderFd, const std::string& name,
                                      bool& identical);
// Copies `source` to `target` in one read, computing the CRC-32 of what it copies. The
// copy is written beside the target and renamed over it; mode and modification time
// go with it. Missing parent folders of the target are created.
FileCopyOutcome CopyFileWithChecksum(const wxString& source, const wxString& target);
// Compares `source` with an existing `target` while computing the source's CRC-32.
// `identical` is set when both hold the same bytes; on a difference the comparison
// stops early (the CRC is then incomplete).
FileCopyOutcome CompareWithChecksum(const wxString& source, const wxString& target, bool& identical);
