#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include <wx/string.h>

#include "core/restore/RestorePrompts.h"

// Answers a restore's questions from a script, for the headless driver and tests, and
// records every question asked in order ("destination", "overwrite <folder>",
// "delete <folder>"). Any thread.
class ScriptedRestorePrompts final : public RestorePrompts {
public:
    struct Script {
        std::optional<wxString> destination;  // nothing: the chooser is cancelled
        bool overwrite = false;
        bool deletePartialFiles = false;
    };

    ScriptedRestorePrompts() = default;
    explicit ScriptedRestorePrompts(Script script) : m_Script(std::move(script)) {}

    void SetScript(const Script& script);
    std::vector<wxString> GetQuestions() const;

    std::optional<wxString> ChooseRestoreDestination(const Job& job) override;
    bool AskOverwriteFolder(const wxString& folder) override;
    bool AskDeletePartialFiles(const wxString& folder) override;

private:
    mutable std::mutex m_Lock;
    Script m_Script;
    std::vector<wxString> m_Questions;
};
