#include "core/foundation/RecentLogs.h"

#include <filesystem>
#include <system_error>

#include <wx/log.h>
#include <wx/xml/xml.h>

#include "core/common/DebugLog.h"
#include "core/common/Paths.h"
#include "core/common/PrivateFolder.h"
#include "core/common/Utf8.h"
#include "core/settings/AtomicFile.h"
#include "core/settings/ConfigManager.h"

namespace {

bool CanNameFolder(const wxString& title)
{
    return !title.empty() && title != "." && title != ".." && !title.Contains(wxString(kPathSeparator));
}

wxString ListPath(const wxString& folder, const wxString& jobTitle)
{
    if (!CanNameFolder(jobTitle))
        return wxString();
    return WithTrailingSeparator(folder) + jobTitle + kPathSeparator + RecentLogs::kFileName;
}

wxXmlNode* FindChild(wxXmlNode* parent, const wxString& name)
{
    for (wxXmlNode* child = parent ? parent->GetChildren() : nullptr; child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name)
            return child;
    return nullptr;
}

bool WriteEmptyList(const wxString& path)
{
    wxXmlDocument document;
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "RecentLogs");
    document.SetRoot(root);
    root->AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, "Logs"));
    return SaveXmlAtomically(document, path, 2);
}

bool FileExists(const wxString& path)
{
    std::error_code error;
    return std::filesystem::exists(ToFsPath(path), error);
}

}  // namespace

std::mutex& RecentLogs::Lock()
{
    static std::mutex lock;
    return lock;
}

wxString RecentLogs::GetBackupsFilePath(const wxString& jobTitle)
{
    wxString folder = ConfigManager::Get().GetStringSetting(SettingKey::LogsFolder, wxString());
    if (folder.empty())
        folder = GetLogsFolder();
    return ListPath(folder, jobTitle);
}

wxString RecentLogs::GetTestsFilePath(const wxString& jobTitle)
{
    return ListPath(GetBackupTestsFolder(), jobTitle);
}

bool RecentLogs::CreateEmptyFile(const wxString& path)
{
    std::lock_guard<std::mutex> guard(Lock());
    return WriteEmptyList(path);
}

bool RecentLogs::AppendBackupEntry(const RecentLogEntry& entry)
{
    return Append(GetBackupsFilePath(entry.JobTitle), entry, false);
}

bool RecentLogs::AppendTestEntry(const RecentLogEntry& entry)
{
    return Append(GetTestsFilePath(entry.JobTitle), entry, true);
}

bool RecentLogs::Append(const wxString& path, const RecentLogEntry& entry, bool withBackupFile)
{
    if (path.empty()) {
        HB_LOG_DEBUG(wxString::Format("No recent-logs list for job: \"%s\"", entry.JobTitle));
        return false;
    }
    wxLogNull noLog;
    std::lock_guard<std::mutex> guard(Lock());
    if (!FileExists(path)) {
        CreatePrivateFolder(GetFolderOfFile(path));
        if (!WriteEmptyList(path))
            return false;
    }
    wxXmlDocument document;
    if (!LoadXmlFile(document, path)) {
        HB_LOG_DEBUG(wxString::Format("Failed to load recent logs: \"%s\"", path));
        return false;
    }
    wxXmlNode* logs = FindChild(document.GetRoot(), "Logs");
    if (!logs) {
        // Nothing to append to: the file stays as it is.
        HB_LOG_DEBUG(wxString::Format("No Logs element in recent logs: \"%s\"", path));
        return false;
    }
    auto* log = new wxXmlNode(wxXML_ELEMENT_NODE, "Log");
    log->AddAttribute("JobTitle", entry.JobTitle);
    log->AddAttribute("Began", entry.Began);
    log->AddAttribute("Execution", entry.Execution);
    log->AddAttribute("Duration", entry.Duration);
    log->AddAttribute("Status", entry.Status);
    log->AddAttribute("File", entry.File);
    if (withBackupFile)
        log->AddAttribute("BackupFile", entry.BackupFile);
    logs->AddChild(log);
    return SaveXmlAtomically(document, path, 2);
}

namespace {

RecentLogEntry ReadEntry(const wxXmlNode* log)
{
    RecentLogEntry entry;
    entry.JobTitle = log->GetAttribute("JobTitle");
    entry.Began = log->GetAttribute("Began");
    entry.Execution = log->GetAttribute("Execution");
    entry.Duration = log->GetAttribute("Duration");
    entry.Status = log->GetAttribute("Status");
    entry.File = log->GetAttribute("File");
    entry.BackupFile = log->GetAttribute("BackupFile");
    return entry;
}

}  // namespace

bool RecentLogs::RemoveEntries(const wxString& path, const std::function<bool(const RecentLogEntry&)>& remove)
{
    if (path.empty())
        return false;
    wxLogNull noLog;
    std::lock_guard<std::mutex> guard(Lock());
    wxXmlDocument document;
    if (!FileExists(path) || !LoadXmlFile(document, path))
        return false;
    for (wxXmlNode* logs = document.GetRoot()->GetChildren(); logs; logs = logs->GetNext()) {
        if (logs->GetType() != wxXML_ELEMENT_NODE || logs->GetName() != "Logs")
            continue;
        for (wxXmlNode* log = logs->GetChildren(); log;) {
            wxXmlNode* next = log->GetNext();
            if (log->GetType() == wxXML_ELEMENT_NODE && log->GetName() == "Log" && remove(ReadEntry(log))) {
                logs->RemoveChild(log);
                delete log;
            }
            log = next;
        }
    }
    return SaveXmlAtomically(document, path, 2);
}

std::optional<std::vector<RecentLogEntry>> RecentLogs::Load(const wxString& path)
{
    wxXmlDocument document;
    {
        std::lock_guard<std::mutex> guard(Lock());
        if (path.empty() || !LoadXmlFile(document, path))
            return std::nullopt;
    }
    std::vector<RecentLogEntry> entries;
    for (wxXmlNode* logs = document.GetRoot()->GetChildren(); logs; logs = logs->GetNext()) {
        if (logs->GetType() != wxXML_ELEMENT_NODE || logs->GetName() != "Logs")
            continue;
        for (wxXmlNode* log = logs->GetChildren(); log; log = log->GetNext()) {
            if (log->GetType() != wxXML_ELEMENT_NODE || log->GetName() != "Log")
                continue;
            entries.push_back(ReadEntry(log));
        }
    }
    return entries;
}

bool RecentLogs::RemoveFirstTestEntry(const wxString& path, const wxString& backupFile)
{
    if (path.empty())
        return false;
    std::lock_guard<std::mutex> guard(Lock());
    wxXmlDocument document;
    if (!LoadXmlFile(document, path)) {
        HB_LOG_DEBUG(wxString::Format("Failed to load recent logs: \"%s\"", path));
        return false;
    }
    for (wxXmlNode* logs = document.GetRoot()->GetChildren(); logs; logs = logs->GetNext()) {
        if (logs->GetType() != wxXML_ELEMENT_NODE || logs->GetName() != "Logs")
            continue;
        for (wxXmlNode* log = logs->GetChildren(); log; log = log->GetNext()) {
            if (log->GetType() == wxXML_ELEMENT_NODE && log->GetName() == "Log" &&
                log->GetAttribute("BackupFile") == backupFile) {
                logs->RemoveChild(log);
                delete log;
                return SaveXmlAtomically(document, path, 2);
            }
        }
    }
    return false;
}

bool RecentLogs::DeleteFile(const wxString& path)
{
    if (path.empty())
        return false;
    std::lock_guard<std::mutex> guard(Lock());
    std::error_code error;
    return std::filesystem::remove(ToFsPath(path), error);
}

bool RecentLogs::RenameJob(const wxString& path, const wxString& oldTitle, const wxString& newTitle,
                           const wxString& oldFolder, const wxString& newFolder)
{
    if (path.empty())
        return false;
    wxLogNull noLog;
    std::lock_guard<std::mutex> guard(Lock());
    if (!FileExists(path))
        return true;
    wxXmlDocument document;
    if (!LoadXmlFile(document, path)) {
        HB_LOG_DEBUG(wxString::Format("Failed to load recent logs: \"%s\"", path));
        return false;
    }
    auto moved = [&](const wxString& file) {
        return file.StartsWith(oldFolder) ? newFolder + file.Mid(oldFolder.length()) : file;
    };
    bool changed = false;
    for (wxXmlNode* logs = document.GetRoot()->GetChildren(); logs; logs = logs->GetNext()) {
        if (logs->GetType() != wxXML_ELEMENT_NODE || logs->GetName() != "Logs")
            continue;
        for (wxXmlNode* log = logs->GetChildren(); log; log = log->GetNext()) {
            if (log->GetType() != wxXML_ELEMENT_NODE || log->GetName() != "Log")
                continue;
            for (wxXmlAttribute* attribute = log->GetAttributes(); attribute; attribute = attribute->GetNext()) {
                wxString value = attribute->GetValue();
                if (attribute->GetName() == "JobTitle" && value == oldTitle)
                    value = newTitle;
                else if (attribute->GetName() == "File" || attribute->GetName() == "BackupFile")
                    value = moved(value);
                if (value != attribute->GetValue()) {
                    attribute->SetValue(value);
                    changed = true;
                }
            }
        }
    }
    return !changed || SaveXmlAtomically(document, path, 2);
}
