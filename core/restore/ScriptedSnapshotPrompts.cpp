#include "core/restore/ScriptedSnapshotPrompts.h"

void ScriptedSnapshotPrompts::SetScript(const Script& script)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Script = script;
    m_Questions.clear();
    m_Offered.clear();
    m_SaveMessage.clear();
    m_SaveWildcard.clear();
}

std::vector<wxString> ScriptedSnapshotPrompts::GetQuestions() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Questions;
}

SnapshotMap ScriptedSnapshotPrompts::GetOfferedVersions() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Offered;
}

wxString ScriptedSnapshotPrompts::GetSaveMessage() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_SaveMessage;
}

wxString ScriptedSnapshotPrompts::GetSaveWildcard() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_SaveWildcard;
}

wxString ScriptedSnapshotPrompts::GetSaveFolder() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_SaveFolder;
}

bool ScriptedSnapshotPrompts::AskCreateJobForFile(const wxString& filePath)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Questions.push_back("create job " + filePath);
    return m_Script.createJob;
}

bool ScriptedSnapshotPrompts::AskSelectJob()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Questions.push_back("select job");
    return m_Script.selectJob;
}

std::optional<wxString> ScriptedSnapshotPrompts::ChooseJob(const std::vector<wxString>&)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Questions.push_back("choose job");
    return m_Script.job;
}

void ScriptedSnapshotPrompts::RequestAttention()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Questions.push_back("attention");
}

std::optional<SnapshotEntry> ScriptedSnapshotPrompts::ChooseSnapshot(const wxString& title,
                                                                     const std::vector<wxDateTime>&,
                                                                     const SnapshotMap& versions)
{
    std::function<std::optional<SnapshotEntry>(const SnapshotMap&)> pick;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Questions.push_back("choose snapshot " + title);
        m_Offered = versions;
        pick = m_Script.snapshot;
    }
    return pick ? pick(versions) : std::nullopt;
}

std::optional<wxString> ScriptedSnapshotPrompts::AskSaveLocation(const wxString& message, const wxString& defaultFile,
                                                                 const wxString& wildcard, const wxString& folder)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Questions.push_back("save " + defaultFile);
    m_SaveMessage = message;
    m_SaveWildcard = wildcard;
    m_SaveFolder = folder;
    return m_Script.saveLocation;
}

void ScriptedSnapshotPrompts::ShowSnapshotMissing()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Questions.push_back("missing");
}

void ScriptedSnapshotPrompts::ShowSnapshotRestored(const wxString& destination)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Questions.push_back("restored " + destination);
}
