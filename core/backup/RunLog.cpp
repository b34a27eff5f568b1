#include "core/backup/RunLog.h"

#include "core/common/NameEscape.h"
#include "core/foundation/Logger.h"
#include "core/jobs/Job.h"
#include "platform/Service.h"

template <>
RunLog& Service<RunLog>::Default()
{
    // Never destroyed: log threads may still read it while the program exits.
    static RunLog* instance = new RunLog();
    return *instance;
}

RunLog& RunLog::Get()
{
    return Service<RunLog>::Get();
}

void RunLog::Begin(RunKind kind, const wxString& jobTitle)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Runs[{static_cast<int>(kind), jobTitle}] = Lists{};
}

void RunLog::AddLine(RunKind kind, const wxString& jobTitle, const wxString& line, bool show)
{
    // Lines name files, whose names may hold what no reader sees or no log can carry.
    const wxString text = DisplayText(line);
    Listener listener;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        Lists& lists = m_Runs[{static_cast<int>(kind), jobTitle}];
        lists.Lines.push_back(text);
        if (show)
            lists.LastShown = text;
        listener = m_Listener;
    }
    if (kind == RunKind::Backup)
        Logger::Get().AddBackupLogLine(text, jobTitle, show);
    else
        Logger::Get().AddRestoreLogLine(text, jobTitle, show);
    if (listener)
        listener(kind, jobTitle, text, show);
}

void RunLog::QueueText(RunKind kind, const wxString& jobTitle, const wxString& summary)
{
    const wxString text = DisplayText(summary);
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Runs[{static_cast<int>(kind), jobTitle}].Summary.push_back(text);
    }
    if (kind == RunKind::Backup)
        Logger::Get().QueueBackupText(text, jobTitle);
    else
        Logger::Get().QueueRestoreText(text, jobTitle);
}

void RunLog::SetRange(RunKind kind, const wxString& jobTitle, int range)
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Runs[{static_cast<int>(kind), jobTitle}].Range = range;
    }
    if (kind == RunKind::Backup)
        Logger::Get().SetBackupRange(range, jobTitle);
    else
        Logger::Get().SetRestoreRange(range, jobTitle);
}

void RunLog::SetProgress(RunKind kind, const wxString& jobTitle, int value)
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Runs[{static_cast<int>(kind), jobTitle}].Progress = value;
    }
    if (kind == RunKind::Backup)
        Logger::Get().SetBackupProgress(value, jobTitle);
    else
        Logger::Get().SetRestoreProgress(value, jobTitle);
}

void RunLog::SetEnd(RunKind kind, const wxString& jobTitle, RunEnd end)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    Lists& lists = m_Runs[{static_cast<int>(kind), jobTitle}];
    if (!lists.EndFixed)
        lists.End = end;
}

void RunLog::SetCanceled(RunKind kind, const wxString& jobTitle)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    Lists& lists = m_Runs[{static_cast<int>(kind), jobTitle}];
    if (!lists.End)
        lists.End = RunEnd{OperationStatus::Canceled, false};
    lists.EndFixed = true;
}

void RunLog::SetFinished(RunKind kind, const wxString& jobTitle, const wxString& taskLogPath)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    Lists& lists = m_Runs[{static_cast<int>(kind), jobTitle}];
    lists.TaskLog = taskLogPath;
    lists.Progress = lists.Range;
}

RunLog::Lists RunLog::Copy(RunKind kind, const wxString& jobTitle) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    const auto it = m_Runs.find({static_cast<int>(kind), jobTitle});
    return it == m_Runs.end() ? Lists{} : it->second;
}

wxString RunLog::LastShownLine(RunKind kind, const wxString& jobTitle) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    const auto it = m_Runs.find({static_cast<int>(kind), jobTitle});
    return it == m_Runs.end() ? wxString() : it->second.LastShown;
}

wxString RunLog::TaskLogPath(RunKind kind, const wxString& jobTitle) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    const auto it = m_Runs.find({static_cast<int>(kind), jobTitle});
    return it == m_Runs.end() ? wxString() : it->second.TaskLog;
}

void RunLog::SetListener(Listener listener)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Listener = std::move(listener);
}

void RunLog::Clear()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Runs.clear();
}
