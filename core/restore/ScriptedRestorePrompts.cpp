#include "core/restore/ScriptedRestorePrompts.h"

void ScriptedRestorePrompts::SetScript(const Script& script)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Script = script;
}

std::vector<wxString> ScriptedRestorePrompts::GetQuestions() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Questions;
}

std::optional<wxString> ScriptedRestorePrompts::ChooseRestoreDestination(const Job&)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Questions.push_back("destination");
    return m_Script.destination;
}

bool ScriptedRestorePrompts::AskOverwriteFolder(const wxString& folder)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Questions.push_back("overwrite " + folder);
    return m_Script.overwrite;
}

bool ScriptedRestorePrompts::AskDeletePartialFiles(const wxString& folder)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Questions.push_back("delete " + folder);
    return m_Script.deletePartialFiles;
}
