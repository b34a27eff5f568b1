#include "core/jobs/Run.h"

#include <algorithm>
#include <utility>

#include "core/common/Formatting.h"
#include "core/common/NameEscape.h"

namespace {

constexpr int kRunIdLength = 12;

}  // namespace

Run::Run(RunKind kind, const wxString& jobTitle)
    : m_Kind(kind), m_Title(RunTitle::Make(jobTitle)), m_Id(RandomLetters(kRunIdLength))
{
}

void Run::AddListener(std::shared_ptr<RunListener> listener)
{
    if (!listener)
        return;
    std::lock_guard<std::recursive_mutex> delivery(m_Delivery);
    std::optional<RunResult> outcome;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Listeners.push_back(listener);
        outcome = m_Record.Outcome;
    }
    if (outcome)
        listener->OnEnd(*this, *outcome);
}

void Run::RemoveListener(const RunListener* listener)
{
    std::lock_guard<std::recursive_mutex> delivery(m_Delivery);
    std::lock_guard<std::mutex> guard(m_Lock);
    std::erase_if(m_Listeners, [listener](const auto& held) { return held.get() == listener; });
}

bool Run::HasListeners() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return !m_Listeners.empty();
}

std::vector<std::shared_ptr<RunListener>> Run::Listeners() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Listeners;
}

wxString Run::AddLine(const wxString& line, bool shown, LineMark mark)
{
    // Lines name files, whose names may hold what no reader sees or no log can carry.
    const wxString text = DisplayText(line);
    std::lock_guard<std::recursive_mutex> delivery(m_Delivery);
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Record.Lines.push_back(text);
        if (shown)
            m_Record.LastShown = text;
    }
    for (const auto& listener : Listeners())
        listener->OnLine(*this, text, shown, mark);
    return text;
}

std::vector<wxString> Run::AddLines(std::vector<wxString> texts, bool shown, LineMark mark)
{
    for (wxString& text : texts)
        text = DisplayText(text);
    std::lock_guard<std::recursive_mutex> delivery(m_Delivery);
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        for (const wxString& text : texts)
            m_Record.Lines.push_back(text);
        if (shown && !texts.empty())
            m_Record.LastShown = texts.back();
    }
    const std::vector<std::shared_ptr<RunListener>> listeners = Listeners();
    for (const wxString& text : texts)
        for (const auto& listener : listeners)
            listener->OnLine(*this, text, shown, mark);
    return texts;
}

std::vector<wxString> SummaryTexts(const std::vector<SummaryLine>& summary)
{
    std::vector<wxString> texts;
    texts.reserve(summary.size());
    for (const SummaryLine& line : summary)
        texts.push_back(line.Text);
    return texts;
}

wxString Run::AddSummaryText(const wxString& summary, SummaryKind kind)
{
    const wxString text = DisplayText(summary);
    std::lock_guard<std::recursive_mutex> delivery(m_Delivery);
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Record.Summary.push_back({text, kind});
    }
    for (const auto& listener : Listeners())
        listener->OnSummaryText(*this, text);
    return text;
}

void Run::ReportCounts(const RunCounts& counts)
{
    for (const auto& listener : Listeners())
        listener->OnCounts(*this, counts);
}

// One change of the counts: made under the record's lock, then handed to the listeners.
template <class Change>
void Run::ChangeCounts(Change change)
{
    std::lock_guard<std::recursive_mutex> delivery(m_Delivery);
    RunCounts counts;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        change(m_Record.Counts);
        counts = m_Record.Counts;
    }
    ReportCounts(counts);
}

void Run::SetRange(int range)
{
    ChangeCounts([&](RunCounts& counts) {
        counts.Range = range;
    });
}

void Run::SetValue(int value)
{
    ChangeCounts([&](RunCounts& counts) {
        counts.Value = value;
    });
}

void Run::SetGauge(int range, int value)
{
    ChangeCounts([&](RunCounts& counts) {
        counts.Range = range;
        counts.Value = value;
    });
}

void Run::SetFiles(std::uint64_t files)
{
    ChangeCounts([&](RunCounts& counts) {
        counts.Files = files;
    });
}

void Run::SetBytes(std::uint64_t bytes)
{
    ChangeCounts([&](RunCounts& counts) {
        counts.Bytes = bytes;
    });
}

void Run::Cue(RunCue cue)
{
    std::lock_guard<std::recursive_mutex> delivery(m_Delivery);
    for (const auto& listener : Listeners())
        listener->OnCue(*this, cue);
}

void Run::Start(const wxString& caption, const wxString& backupFile)
{
    std::function<void()> handler;
    {
        std::lock_guard<std::recursive_mutex> delivery(m_Delivery);
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            if (m_Caption)
                return;
            m_Caption = caption;
            m_BackupFile = backupFile;
            handler = std::exchange(m_StartHandler, nullptr);
        }
        for (const auto& listener : Listeners())
            listener->OnCue(*this, RunCue::Started);
    }
    if (handler)
        handler();
}

void Run::SetStartHandler(std::function<void()> handler)
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (!m_Caption) {
            m_StartHandler = std::move(handler);
            return;
        }
    }
    if (handler)
        handler();
}

bool Run::End(const RunResult& outcome)
{
    std::lock_guard<std::recursive_mutex> delivery(m_Delivery);
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (m_Record.Outcome)
            return false;
        m_Record.Outcome = outcome;
    }
    for (const auto& listener : Listeners())
        listener->OnEnd(*this, outcome);
    return true;
}

bool Run::End(OperationStatus status, bool warnings, const wxString& message)
{
    return End(RunResult{RunEnd{status, warnings}, message});
}

void Run::SetTaskLog(const wxString& path)
{
    std::lock_guard<std::recursive_mutex> delivery(m_Delivery);
    RunCounts counts;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_Record.TaskLog = path;
        if (m_Record.Counts.Value == m_Record.Counts.Range)
            return;
        m_Record.Counts.Value = m_Record.Counts.Range;
        counts = m_Record.Counts;
    }
    ReportCounts(counts);
}

void Run::Cancel()
{
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (m_Canceled.exchange(true))
            return;
        handler = std::exchange(m_CancelHandler, nullptr);
    }
    if (handler)
        handler();
}

void Run::SetCancelHandler(std::function<void()> handler)
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (!m_Canceled.load()) {
            m_CancelHandler = std::move(handler);
            return;
        }
    }
    if (handler)
        handler();
}

Run::Record Run::Copy() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Record;
}

RunCounts Run::Counts() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Record.Counts;
}

std::optional<RunResult> Run::Outcome() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Record.Outcome;
}

wxString Run::LastShownLine() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Record.LastShown;
}

wxString Run::TaskLogPath() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Record.TaskLog;
}

void Run::SetTransfer(std::uint64_t bytes, std::uint64_t totalBytes)
{
    ChangeCounts([&](RunCounts& counts) {
        counts.Bytes = bytes;
        counts.TotalBytes = totalBytes;
    });
}

wxString Run::Caption() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Caption.value_or(wxString());
}

wxString Run::BackupFile() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_BackupFile;
}
