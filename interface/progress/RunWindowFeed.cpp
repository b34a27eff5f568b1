#include "interface/progress/RunWindowFeed.h"

#include <utility>

#include "core/foundation/GuiDispatcher.h"

RunWindowFeed::RunWindowFeed(std::function<void(Batch)> apply, std::function<void()> wake)
    : m_Apply(std::move(apply)), m_Wake(std::move(wake))
{
}

void RunWindowFeed::Detach()
{
    m_Apply = nullptr;
    m_Wake = nullptr;
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Batch = Batch{};
}

bool RunWindowFeed::Deliver()
{
    Batch batch;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        batch = std::exchange(m_Batch, Batch{});
        m_Posted = false;
        m_LastDelivery = Clock::now();
    }
    if (batch.Empty())
        return false;
    if (m_Apply)
        m_Apply(std::move(batch));
    return true;
}

void RunWindowFeed::Posted()
{
    bool due = false;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        due = m_Batch.End.has_value() || Clock::now() - m_LastDelivery >= kInterval;
    }
    if (due)
        Deliver();
    else if (m_Wake)
        m_Wake();
}

void RunWindowFeed::Gathered(std::unique_lock<std::mutex>& guard)
{
    if (m_Posted)
        return;
    m_Posted = true;
    guard.unlock();
    GuiDispatcher::Get().Post([feed = weak_from_this()] {
        if (const auto held = feed.lock())
            held->Posted();
    });
}

void RunWindowFeed::OnLine(const Run&, const wxString& text, bool shown, LineMark mark)
{
    std::unique_lock<std::mutex> guard(m_Lock);
    m_Batch.Lines.push_back({text, shown, mark});
    Gathered(guard);
}

// The task log keeps the summary; the window shows it from the run once the run is over.
void RunWindowFeed::OnSummaryText(const Run&, const wxString&)
{
}

void RunWindowFeed::OnCounts(const Run&, const RunCounts& counts)
{
    std::unique_lock<std::mutex> guard(m_Lock);
    m_Batch.Counts = counts;
    m_Batch.Pulse = false;
    Gathered(guard);
}

void RunWindowFeed::OnCue(const Run&, RunCue cue)
{
    std::unique_lock<std::mutex> guard(m_Lock);
    switch (cue) {
    case RunCue::Pulse: m_Batch.Pulse = true; break;
    case RunCue::Withdraw: m_Batch.Withdraw = true; break;
    case RunCue::ElapsedRestart: m_Batch.ElapsedRestart = true; break;
    case RunCue::LogSaved: return;  // the window shows its end from the run's end and task log
    case RunCue::Started: return;   // the window opened for it already
    }
    Gathered(guard);
}

void RunWindowFeed::OnEnd(const Run&, const RunResult& result)
{
    std::unique_lock<std::mutex> guard(m_Lock);
    m_Batch.End = result;
    Gathered(guard);
}
