#include "interface/ProgressModels.h"

#include <algorithm>
#include <utility>

#include <wx/intl.h>

#include "core/common/Formatting.h"

void HideCountdown::Reset()
{
    m_Seconds = kSeconds;
    m_Opacity = 255;
}

HideCountdown::Step HideCountdown::Tick(bool fade)
{
    Step step;
    step.Text = FormatDuration(m_Seconds);
    if (m_Seconds > 0) {
        if (fade)
            m_Opacity = std::max(0, m_Opacity - 4);
        --m_Seconds;
    } else {
        step.Hide = true;
    }
    step.Opacity = m_Opacity;
    return step;
}

void PendingProgress::AddRow(const wxString& text, RowIcon icon) { m_Batch.Rows.push_back({text, icon}); }

void PendingProgress::SetRange(int range)
{
    m_Batch.Range = range;
    m_Batch.Value.reset();  // a value before the new range means nothing on it
    m_Batch.Pulse = false;
}

void PendingProgress::SetValue(int value)
{
    m_Batch.Value = value;
    m_Batch.Pulse = false;
}

void PendingProgress::Pulse() { m_Batch.Pulse = true; }

bool PendingProgress::Empty() const
{
    return m_Batch.Rows.empty() && !m_Batch.Range && !m_Batch.Value && !m_Batch.Pulse;
}

PendingProgress::Batch PendingProgress::Take() { return std::exchange(m_Batch, Batch{}); }

void PendingProgress::Clear() { m_Batch = Batch{}; }

ResultRows::Decision ResultRows::Add(bool success)
{
    if (!success)
        return {true, false};
    ++m_Passed;
    if (m_Passed < kCap)
        return {true, false};
    if (m_Passed == kCap)
        return {true, true};
    return {};
}

PowerCountdown::Step PowerCountdown::Tick()
{
    if (m_Seconds > 0)
        --m_Seconds;
    return {FormatDuration(m_Seconds), m_Seconds == 0 && !m_Performed};
}

wxString PowerActionLabel(PumpWindow::PowerAction action)
{
    switch (action) {
    case PumpWindow::PowerAction::LogOff: return wxGetTranslation("Performing: Logoff in:");
    case PumpWindow::PowerAction::Suspend: return wxGetTranslation("Performing: Suspend in:");
    case PumpWindow::PowerAction::Shutdown: break;
    }
    return wxGetTranslation("Performing: Shutdown in:");
}

UploadTexts UploadTickTexts(std::int64_t uploaded, std::int64_t total, std::uint32_t elapsedTicks)
{
    UploadTexts texts;
    texts.Bytes = wxString::Format(_("%s uploaded of %s"), FormatSize(uploaded), FormatSize(total));
    texts.Remaining = "00 min 00 sec remaining";
    if (uploaded > 0 && elapsedTicks > 0) {
        const double speed = static_cast<double>(uploaded) / elapsedTicks;
        // Bounded, so that a crawling upload's estimate still converts to a whole number.
        const double left = std::min(static_cast<double>(total - uploaded) / speed, 1e15);
        const auto seconds = static_cast<long long>(left);
        if (seconds >= 1)
            texts.Remaining = wxString::Format(_("%lld min %lld sec remaining"), seconds / 60, seconds % 60);
    }
    if (uploaded > 0 && total > 0)
        texts.Percent = wxString::Format(_("%.02f%% complete"), static_cast<double>(uploaded) / total * 100.0);
    return texts;
}
