#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include <wx/string.h>

#include "core/restore/SnapshotPrompts.h"

// Answers a snapshot's questions from a script, for the headless driver and tests, and
// records every question in order ("create job <path>", "select job", "choose job",
// "attention", "choose snapshot <title>", "save <default file>", "missing",
// "restored <destination>"). Any thread.
class ScriptedSnapshotPrompts final : public SnapshotPrompts {
public:
    struct Script {
        bool createJob = false;
        bool selectJob = false;
        std::optional<wxString> job;  // nothing: the job choice is cancelled
        // Picks the version; unset or returning nothing: the chooser is cancelled.
        std::function<std::optional<SnapshotEntry>(const SnapshotMap&)> snapshot;
        std::optional<wxString> saveLocation;  // nothing: the save dialog is cancelled
    };

    ScriptedSnapshotPrompts() = default;
    explicit ScriptedSnapshotPrompts(Script script) : m_Script(std::move(script)) {}

    // A new script; the questions and texts recorded so far are forgotten.
    void SetScript(const Script& script);
    std::vector<wxString> GetQuestions() const;
    // The versions offered by the last chooser, and the save dialog's texts.
    SnapshotMap GetOfferedVersions() const;
    wxString GetSaveMessage() const;
    wxString GetSaveWildcard() const;
    wxString GetSaveFolder() const;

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

private:
    mutable std::mutex m_Lock;
    Script m_Script;
    std::vector<wxString> m_Questions;
    SnapshotMap m_Offered;
    wxString m_SaveMessage;
    wxString m_SaveWildcard;
    wxString m_SaveFolder;
};
