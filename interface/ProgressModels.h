#pragma once

#include <optional>
#include <vector>

#include <wx/string.h>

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
    int Opacity() const { return m_Opacity; }

private:
    int m_Seconds = kSeconds;
    int m_Opacity = 255;
};

// The picture of a row of a progress window's line list.
enum class RowIcon { Header, Success, Error };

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
