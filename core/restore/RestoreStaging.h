#pragma once

#include <wx/string.h>

#include "core/common/UniqueFd.h"
#include "core/jobs/Job.h"
#include "core/restore/RestoreSteps.h"

// Where a restore builds its tree and how it puts it in place. Worker thread.
//
// The tree is built in a hidden staging folder beside the destination, in the folder the
// user chose, so that putting it in place is a rename on one file system. Staging folders
// and replaced folders carry a tag derived from the destination's path, so that a later
// restore of the same destination recognises what an interrupted one left there; nothing
// without that exact form of name is ever touched. A running restore holds a lock on its
// staging folder and on the folder it replaces, and leftovers are touched only when nobody
// holds their lock: a restore still running in this or another process is left alone.
namespace restore_steps {

enum class LeftoverKind {
    Staging,   // ".harbell-restore-<tag>-<letters>": a tree being built, or the old tree after the swap
    Replaced,  // ".harbell-replaced-<tag>-<letters>": the old tree while the fallback swap runs
};

// chosenFolder + the hidden name of that kind for the destination folder (its full path),
// without a trailing separator.
wxString LeftoverName(const wxString& chosenFolder, const wxString& destination, LeftoverKind kind,
                      const wxString& letters);

// Puts right what interrupted restores of `destination` (in chosenFolder) left behind:
// when the destination is missing and the folder it was while being replaced survives,
// that folder is put back; every other leftover of the destination is removed. Each step
// is a line of the job's restore log.
void RecoverInterruptedRestore(const Job& job, const wxString& chosenFolder, const wxString& destination);

// The staging folder of one restore; removed with what it holds unless it was put in place.
class StagingFolder {
public:
    StagingFolder() = default;
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    ~StagingFolder() { Remove(); }

    // Creates it (and the chosen folder when missing). False with `reason` set on failure.
    bool Create(const wxString& chosenFolder, const wxString& destination, wxString& reason);
    const wxString& Path() const { return m_Path; }  // ends with '/'; empty when none
    const wxString& ChosenFolder() const { return m_ChosenFolder; }
    void Released();
    // False when something could not be removed; it stays where Path() said, and
    // RemoveFailure() tells why.
    bool Remove();
    const wxString& RemoveFailure() const { return m_RemoveFailure; }

private:
    wxString m_Path;
    wxString m_ChosenFolder;
    wxString m_RemoveFailure;
    UniqueFd m_Lock;
};

// How putting the tree in place ended.
enum class PlaceResult {
    Placed,
    Untouched,  // failed; the destination is as it was
    Partly,     // failed after some files were moved into the existing destination
};

// What replacing an existing folder took away: set when one was replaced.
struct ReplacedFolder {
    wxString folder;               // empty when none was replaced
    int filesNotInBackup = 0;      // its files (links counted, never entered) the restored tree lacks
};

// Puts the finished tree in place: a new destination is the staging folder renamed; an
// existing one is replaced whole in one atomic exchange (overwrite) or merged into (the
// "_2" folder). Failures are lines of the job's restore log; so is a replacement, with
// the number of the replaced folder's files the restored tree does not hold, also given
// in `replaced`.
PlaceResult PutInPlace(const Job& job, StagingFolder& staging, const wxString& destination, bool overwrite,
                       ReplacedFolder* replaced = nullptr);

// Puts in place a tree that lacks what a damaged backup could not give, replacing nothing:
// into a new destination or merged into the "_2" folder as PutInPlace does, but where the
// user chose to replace an existing folder, that folder is kept and the tree goes where
// keeping it puts a restore (`place.keptDestination`). `folder` tells where it went.
PlaceResult PutPartialInPlace(const Job& job, StagingFolder& staging, const RestoreDestination& place,
                              wxString& folder);

// The closing lines of a failed restore: the staging folder is removed, and the log says
// what became of the destination and of what was restored so far, and where it is.
void CloseFailedRestore(const Job& job, StagingFolder& staging, const wxString& destination, bool destinationExisted,
                        PlaceResult placed = PlaceResult::Untouched);
// A cancelled restore into a new folder keeps what was restored so far there when the
// user does not want it deleted; otherwise (and always for an existing destination, which
// is left as it was) the staging folder is removed.
void CloseCanceledRestore(const Job& job, StagingFolder& staging, const wxString& destination,
                          bool destinationExisted);

// A cancelled chain restore asks under `heading` whether to delete the files restored so
// far. Yes removes them: only the staging folder, never what stood at the destination
// before. No keeps them where the restore would have put them (a new folder, or merged into
// the "_2" folder); a folder the user chose to replace stays as it was and they go into
// `place.keptDestination`.
void CloseCanceledChainRestore(const Job& job, StagingFolder& staging, const RestoreDestination& place,
                               bool destinationExisted, const wxString& heading);

}  // namespace restore_steps
