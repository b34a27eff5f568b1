#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <wx/string.h>

#include "core/app/PumpWindow.h"
#include "core/jobs/Run.h"
#include "core/jobs/RunEnd.h"

// Window-free parts of the progress windows, so their rules can be checked without a display.

// The countdown of a finished progress window, one Tick a second: the first tick shows
// 00:01:00, the 61st shows 00:00:00 and hides the window. With fading each tick before
// the last lowers the opacity by 4 (255 down to 15).
class HideCountdown {
public:
    static constexpr int kSeconds = 60;

    struct Step {
        wxString Text;
        int Opacity = 255;
        bool Hide = false;
    };

    void Reset();
    Step Tick(bool fade);
    // The time left as the next tick shows it, for the moment the countdown begins.
    wxString Remaining() const;
    int Opacity() const { return m_Opacity; }

private:
    int m_Seconds = kSeconds;
    int m_Opacity = 255;
};

// The picture of a row of a progress window's line list.
enum class RowIcon { Header, Success, Error };

// The run a progress window follows.
enum class RunWindowKind { Backup, Restore, Test };

// What a run window's headline says while the run goes on: the run and its job.
wxString RunningHeadline(RunWindowKind kind, const wxString& jobTitle);

// How a run ended, as its window's headline says it: the outcome from the run's typed
// end, the counts from the summary lines of that kind, one a line ("Number of files backed
// up: 7.\nBackup size: 1 MB.").
struct RunEnding {
    enum class Outcome { Finished, Succeeded, Warnings, Failed, Canceled };
    Outcome Result = Outcome::Finished;  // Finished: the run reported no end
    wxString Headline;
    wxString Counts;
};
RunEnding DescribeRunEnding(RunWindowKind kind, const std::optional<RunEnd>& end,
                            const std::vector<SummaryLine>& summary);
// The headline's picture: success only for a run that succeeded without warnings.
RowIcon EndingIcon(RunEnding::Outcome outcome);

// The gauge's percentage, "0%" to "100%"; none for a gauge without a range.
wxString GaugePercent(int value, int range);
// Where a run window's gauge stands for a count of `value` of `range`: a run that goes on
// stops one step short of full, since its last count comes while that item is still being
// handled; only the run's end fills the gauge.
int ShownGaugeValue(int value, int range, bool ended);

// A test window's rows: a tested file's row carries its own result, the lines of saving
// the task log carry no result, and once the test is over its last header row (the line
// that tells how the test went) carries the test's outcome.
class TestRowMarks {
public:
    void Reset() { m_OutcomeRow.reset(); }
    // The mark of a row appended as row number `row`; `result` for a result line.
    RowIcon Added(int row, const wxString& text, std::optional<bool> result);
    // The row that takes the outcome's mark once the test is over, if any.
    std::optional<int> OutcomeRow() const { return m_OutcomeRow; }

private:
    std::optional<int> m_OutcomeRow;
};

// Updates waiting for the next repaint of a progress window. The logger hands every
// change over at once; the window applies them in batches a few times a second, so a
// run that reports thousands of lines does not repaint thousands of times.
class PendingProgress {
public:
    struct Row {
        wxString Text;
        RowIcon Icon = RowIcon::Header;
    };
    struct Batch {
        std::vector<Row> Rows;
        std::optional<int> Range;
        std::optional<int> Value;  // applied after Range
        bool Pulse = false;        // a pulse after the last value
    };

    void AddRow(const wxString& text, RowIcon icon);
    void SetRange(int range);
    void SetValue(int value);
    void Pulse();
    bool Empty() const;
    Batch Take();  // everything pending, oldest row first; leaves nothing pending
    void Clear();

private:
    Batch m_Batch;
};

// Which row a test result gets. Passed results get rows while fewer than the cap were
// listed, then one marker row "Testing more files." ends them; failed results always
// get their row, so a failure is never hidden behind the cap.
class ResultRows {
public:
    static constexpr int kCap = 500;

    struct Decision {
        bool AddRow = false;
        bool Marker = false;  // the row is the "Testing more files." marker
    };

    void Reset() { m_Passed = 0; }
    Decision Add(bool success);

private:
    int m_Passed = 0;
};

// The power-action countdown, one Tick a second from 60: the first tick shows 00:00:59,
// the 60th 00:00:00 and makes the action due. It stays due on every later tick until
// Performed(), so an action held back (a run still going on) is offered again each second.
class PowerCountdown {
public:
    static constexpr int kSeconds = 60;

    struct Step {
        wxString Text;
        bool Due = false;
    };

    Step Tick();
    void Performed() { m_Performed = true; }

private:
    int m_Seconds = kSeconds;
    bool m_Performed = false;
};

// "Performing: Logoff in:", "Performing: Shutdown in:" or "Performing: Suspend in:".
wxString PowerActionLabel(PumpWindow::PowerAction action);

// The texts of an upload window's update step, one a second: bytes sent of the total,
// the time left at the average speed so far, and (only once both counts are positive)
// the percentage with the gauge's position (0 to 100) that shows it.
struct UploadTexts {
    wxString Bytes;
    wxString Remaining;
    std::optional<wxString> Percent;
    std::optional<int> Gauge;
};
UploadTexts UploadTickTexts(std::int64_t uploaded, std::int64_t total, std::uint32_t elapsedTicks);
