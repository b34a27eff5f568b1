#include "interface/ProgressModels.h"

#include <algorithm>
#include <utility>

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
