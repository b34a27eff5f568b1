#pragma once

#include "core/backup/BackupPrompts.h"
#include "core/restore/RestorePrompts.h"
#include "core/restore/SnapshotPrompts.h"

// The program's answers to what a backup, a restore and a snapshot ask: the destination chooser, the
// version chooser and the message boxes, shown modally without a parent. Questions asked
// on a worker thread are handed to the GUI thread, and the worker waits for the answer; a
// question the GUI thread can no longer show (the program is closing) is answered as
// cancelled. The application installs them while its main window lives.
class WindowBackupPrompts : public BackupPrompts {
public:
    std::optional<DestinationChoice> SelectBackupDestination(const Job& job) override;
    bool AskCreateJobForFolder(const wxString& folder) override;
    bool AskSelectJob() override;
    std::optional<wxString> ChooseJob(const std::vector<wxString>& titles) override;
    void RequestAttention() override;
    void ShowJobBackups(const wxString& jobTitle) override;
};

class WindowSnapshotPrompts : public SnapshotPrompts {
public:
    bool AskCreateJobForFile(const wxString& filePath) override;
    bool AskSelectJob() override;
    std::optional<wxString> ChooseJob(const std::vector<wxString>& titles) override;
    void RequestAttention() override;
    std::optional<SnapshotEntry> ChooseSnapshot(const wxString& title, const std::vector<wxDateTime>& dates,
                                                const SnapshotMap& versions) override;
    std::optional<wxString> AskSaveLocation(const wxString& message, const wxString& defaultFile,
                                            const wxString& wildcard, const wxString& folder) override;
    void ShowSnapshotMissing() override;
    void ShowSnapshotRestored(const wxString& destination) override;
};

class WindowRestorePrompts : public RestorePrompts {
public:
    std::optional<wxString> ChooseRestoreDestination(const Job& job) override;
    bool AskOverwriteFolder(const wxString& folder) override;
    bool AskDeletePartialFiles(const wxString& folder) override;
    bool AskDeleteCanceledChain(const wxString& folder, const wxString& heading) override;
};

// Draws the user's eye to the program: the active window's attention request, made only
// while an event loop runs.
void RequestProgramAttention();
