#pragma once

#include <optional>
#include <vector>

#include "core/foundation/TestProgressWindow.h"
#include "core/restore/TestRunLog.h"
#include "interface/progress/ProgressModels.h"
#include "interface/progress/TestDialogBase.h"

class wxButton;
class wxDC;
class wxDataViewListCtrl;
class wxGauge;

// The window that follows one job's backup test: header rows, one row per tested file
// (success or error icon; passed files up to a cap, failed ones always; the line that tells
// how the test went takes the outcome's mark at the end, the log's own steps none), the elapsed
// time, and after the test a 60-second hide countdown. The test's texts for the task
// log are kept by the test's run (TestRunLog). The window shows the test's outcome from
// its typed end as the test ends (MarkEnded), and opens its report once the log saver is
// done (MarkLogSaved) while the run it follows names a task log.
//
// GUI thread only; the test's run reaches it through Window() (TestRunWindows::Show), the
// rows are added in batches by a short repaint timer.
class TestDialog : public TestDialogBase {
public:
    TestDialog(wxWindow* parent, const wxString& caption, const wxString& jobTitle, const wxString& backupFile);
    ~TestDialog() override;

    TestProgressWindow& Window() { return m_Window; }

    const wxString& GetJobTitle() const { return m_JobTitle; }
    wxDataViewListCtrl* GetLineList() const { return m_LineList; }
    wxButton* GetViewReportButton() const { return m_ViewReportButton; }
    wxButton* GetCloseButton() const { return m_CloseButton; }
    wxString GetBackupText() const;       // the path of the backup under test
    wxString GetShownBackupText() const;  // as the field shows it: cut in its middle when long
    wxString GetElapsedLabel() const;
    wxString GetHeadline() const;
    wxString GetDetail() const;  // the file under test while running, the counts once done
    wxString GetPercent() const;
    wxGauge* GetGauge() const { return m_Gauge; }
    bool IsHiding() const { return m_HideTimer.IsRunning(); }
    bool IsElapsedTimerRunning() const { return m_ElapsedTimer.IsRunning(); }
    // `path` in `width` pixels of `dc`: whole when it fits, else the whole file name after its
    // folder cut in the middle.
    static wxString ShownBackupPath(const wxString& path, const wxDC& dc, int width);
    // The picture a row shows (for the tests).
    RowIcon GetRowIcon(int row) const;
    void FlushPending();
    void HideTick();

protected:
    void OnViewReport(wxCommandEvent& event) override;
    void OnClose(wxCommandEvent& event) override;
    void OnElapsedTimer(wxTimerEvent& event) override;
    void OnTimer(wxTimerEvent& event) override;

private:
    class TestWindow final : public TestProgressWindow {
    public:
        explicit TestWindow(TestDialog& dialog) : m_Dialog(dialog) {}
        void SetTitle(const wxString& title) override;
        void PresentRun(bool visible) override;
        void BringForward() override;
        void Withdraw() override;
        void YieldToNewer() override;
        void Destroy() override;
        void SetBackupFile(const wxString& path) override;
        void Reset() override;
        void AddHeaderLine(const wxString& text, bool asRow) override;
        void AddResultLine(const wxString& text, bool success) override;
        void QueueText(const wxString& text) override;
        void SetRange(int range) override;
        void SetValue(int value) override;
        bool IsElapsedTimerRunning() const override;
        void Follow(const std::shared_ptr<Run>& run) override;
        void MarkEnded() override;
        void MarkLogSaved() override;
        void EnableViewReport() override;
        void BeginHideCountdown() override;

    private:
        TestDialog& m_Dialog;
    };

    void Reset();
    void SetBackupPath(const wxString& path);
    void ShowBackupPath();  // in the field's width, cut in the folder so the file name shows
    // Appends a row as its marks decide; `result` for a result line.
    void AddRow(const wxString& text, std::optional<bool> result);
    void Schedule();  // starts the repaint timer when updates wait
    void NoteEnded();
    void NoteLogSaved();
    // The test is over: its outcome, its counts, the full bar and the outcome row's mark.
    void ShowEnd(const TestRunLog::Lists& lists);
    TestRunLog::Lists FollowedLists() const;
    void MarkOutcomeRow(RowIcon icon);
    void ShowRunning();
    void ShowDetail(const wxString& text);
    void ShowPercent();
    void MoveToScreenCorner();
    void ApplyOpacity(int opacity);

    wxString m_JobTitle;
    int m_ElapsedSeconds = 0;
    HideCountdown m_Countdown;
    ResultRows m_ResultRows;
    TestRowMarks m_RowMarks;
    int m_RowCount = 0;              // rows appended or pending
    std::vector<RowIcon> m_RowIcons;  // the pictures of the appended rows
    wxString m_ReportPath;
    std::weak_ptr<Run> m_Run;  // the test it follows (Window().Follow)
    wxString m_BackupPath;  // whole; the field may show it cut
    PendingProgress m_Pending;
    wxString m_CurrentLine;  // the test's newest line, shown or not
    wxTimer m_FlushTimer;
    TestWindow m_Window{*this};
};
