#include "interface/progress/ProgressModels.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <wx/intl.h>

#include "core/common/Formatting.h"

void HideCountdown::Reset()
{
    m_Seconds = kSeconds;
    m_Opacity = 255;
}

wxString HideCountdown::Remaining() const { return ShownCountdown(m_Seconds); }

HideCountdown::Step HideCountdown::Tick(bool fade)
{
    Step step;
    step.Text = ShownCountdown(m_Seconds);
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

wxString RunningHeadline(RunWindowKind kind, const wxString& jobTitle)
{
    switch (kind) {
    case RunWindowKind::Backup: return wxString::Format(wxGetTranslation("Backing up \"%s\""), jobTitle);
    case RunWindowKind::Restore: return wxString::Format(wxGetTranslation("Restoring \"%s\""), jobTitle);
    case RunWindowKind::Test: break;
    }
    return wxString::Format(wxGetTranslation("Testing \"%s\""), jobTitle);
}

namespace {

RunEnding::Outcome OutcomeOf(const std::optional<RunEnd>& end)
{
    using Outcome = RunEnding::Outcome;
    if (!end)
        return Outcome::Finished;
    switch (end->Status) {
    case OperationStatus::Successful: return end->Warnings ? Outcome::Warnings : Outcome::Succeeded;
    case OperationStatus::Failed: return Outcome::Failed;
    case OperationStatus::Canceled: return Outcome::Canceled;
    }
    return Outcome::Finished;
}

wxString Headline(RunWindowKind kind, RunEnding::Outcome outcome)
{
    using Outcome = RunEnding::Outcome;
    const char* const texts[3][5] = {
        {wxTRANSLATE("Backup finished"), wxTRANSLATE("Backup completed"), wxTRANSLATE("Backup completed with warnings"),
         wxTRANSLATE("Backup failed"), wxTRANSLATE("Backup canceled")},
        {wxTRANSLATE("Restore finished"), wxTRANSLATE("Restore completed"),
         wxTRANSLATE("Restore completed with warnings"), wxTRANSLATE("Restore failed"), wxTRANSLATE("Restore canceled")},
        {wxTRANSLATE("Test finished"), wxTRANSLATE("Test passed"), wxTRANSLATE("Test passed with warnings"),
         wxTRANSLATE("Test failed"), wxTRANSLATE("Test canceled")},
    };
    static_assert(static_cast<int>(Outcome::Canceled) == 4);
    return wxGetTranslation(texts[static_cast<int>(kind)][static_cast<int>(outcome)]);
}

}  // namespace

RunEnding DescribeRunEnding(RunWindowKind kind, const std::optional<RunEnd>& end,
                            const std::vector<SummaryLine>& summary)
{
    RunEnding ending;
    ending.Result = OutcomeOf(end);
    for (const SummaryLine& line : summary) {
        if (line.Kind != SummaryKind::Count)
            continue;
        if (!ending.Counts.empty())
            ending.Counts += "\n";
        ending.Counts += line.Text;
    }
    ending.Headline = Headline(kind, ending.Result);
    return ending;
}

RowIcon EndingIcon(RunEnding::Outcome outcome)
{
    switch (outcome) {
    case RunEnding::Outcome::Succeeded: return RowIcon::Success;
    case RunEnding::Outcome::Finished: return RowIcon::Header;
    default: return RowIcon::Error;
    }
}

wxString GaugePercent(int value, int range)
{
    if (range <= 0)
        return wxString();
    const long long clamped = std::clamp(value, 0, range);
    return ShownPercent(static_cast<double>(clamped * 100 / range));
}

int ShownGaugeValue(int value, int range, bool ended)
{
    if (range <= 0)
        return 0;
    if (ended)
        return range;
    return std::clamp(value, 0, range - 1);
}

RowIcon TestRowMarks::Added(int row, const wxString& text, std::optional<bool> result)
{
    // The log's own steps say nothing about the backup under test.
    if (text == wxGetTranslation("Saving log.") || text == wxGetTranslation("Log Saved."))
        return RowIcon::Header;
    if (result)
        return *result ? RowIcon::Success : RowIcon::Error;
    m_OutcomeRow = row;
    return RowIcon::Header;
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
    return {ShownCountdown(m_Seconds), m_Seconds == 0 && !m_Performed};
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
    texts.Bytes = wxString::Format(_("%s uploaded of %s"), ShownSize(uploaded), ShownSize(total));
    texts.Remaining = "00 min 00 sec remaining";
    if (uploaded > 0 && elapsedTicks > 0) {
        const double speed = static_cast<double>(uploaded) / elapsedTicks;
        // Bounded, so that a crawling upload's estimate still converts to a whole number.
        const double left = std::min(static_cast<double>(total - uploaded) / speed, 1e15);
        const auto seconds = static_cast<long long>(left);
        if (seconds >= 1)
            texts.Remaining = wxString::Format(_("%lld min %lld sec remaining"), seconds / 60, seconds % 60);
    }
    if (uploaded > 0 && total > 0) {
        const double percent = static_cast<double>(uploaded) / total * 100.0;
        // The share as every percentage shows it, wherever the catalogue places it.
        wxString form = _("%.02f%% complete");
        if (!form.Replace("%.02f %%", "%s"))
            form.Replace("%.02f%%", "%s");
        form.Replace("%%", "%");
        texts.Percent = form;
        texts.Percent->Replace("%s", ShownPercent(percent));
        texts.Gauge = static_cast<int>(std::clamp(std::lround(percent), 0L, 100L));
    }
    return texts;
}
