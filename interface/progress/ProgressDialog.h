#pragma once

#include <memory>

#include "core/backup/RunLog.h"
#include "core/foundation/RunProgressWindow.h"
#include "interface/progress/ProgressDialogBase.h"
#include "interface/progress/ProgressModels.h"
#include "interface/progress/RunWindowFeed.h"

class wxButton;
class wxDataViewListCtrl;
class wxGauge;

// The window that follows one backup or restore run (Follow). The run keeps its texts for
// the task log; the window shows the rows, the gauge and the time, the outcome as soon as
// the run ends (View report once its log is written), and after the log is saved hides
// itself on a 60-second countdown, then runs the chosen after-completion action.
// Cancel cancels the run it follows, whatever its job is called by then.
//
// GUI thread only. The run's reports come through its feed (RunWindowFeed), the rest of
// the logger's calls through Window(); both are applied in batches by a short repaint timer.
class ProgressDialog : public ProgressDialogBase {
public:
    enum AfterCompletionAction { Shutdown = 0, Hibernate = 1, SignOut = 2, NoAction = 3 };
    enum MenuItem { ItemPause = 0, ItemHeading = 1, ItemShutdown = 2, ItemHibernate = 3, ItemSignOut = 4 };

    ProgressDialog(wxWindow* parent, const wxString& caption, const wxString& jobTitle, RunKind kind);
    ~ProgressDialog() override;

    RunProgressWindow& Window() { return m_Window; }

    // What a test or the screenshots tool reads.
    const wxString& GetJobTitle() const { return m_JobTitle; }
    RunKind GetKind() const { return m_Kind; }
    int GetAfterCompletion() const { return m_AfterCompletion; }
    bool IsFinished() const { return m_Finished; }
    bool IsHiding() const { return m_HideTimer.IsRunning(); }
    wxDataViewListCtrl* GetLineList() const { return m_LineList; }
    wxGauge* GetGauge() const { return m_Gauge; }
    wxButton* GetCancelButton() const { return m_CancelButton; }
    wxButton* GetViewReportButton() const { return m_ViewReportButton; }
    wxString GetElapsedLabel() const;
    wxString GetTimeText() const;
    wxString GetHeadline() const;
    wxString GetDetail() const;     // the current file while running, the counts once done
    wxString GetPercent() const;
    wxMenu& GetOptionsMenu() { return m_OptionsMenu; }
    void FlushPending();  // applies the waiting updates now
    void ChooseAfterCompletion(MenuItem item, bool checked);
    void TogglePause();
    // Runs the cancel with `confirmed` as the user's answer (the button asks first).
    void CancelRun(bool confirmed);
    // The run the window follows: the one given to Follow, else the job's last run of its kind.
    std::shared_ptr<Run> CurrentRun() const;
    // One tick of each timer (the timers call these every second).
    void ElapsedTick();
    void HideTick();

protected:
    void OnViewReport(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;
    void OnDetailsButton(wxCommandEvent& event) override;
    void OnElapsedTimer(wxTimerEvent& event) override;
    void OnTimer(wxTimerEvent& event) override;

private:
    class RunWindow final : public RunProgressWindow {
    public:
        explicit RunWindow(ProgressDialog& dialog) : m_Dialog(dialog) {}
        void SetTitle(const wxString& title) override;
        void PresentRun(bool visible) override;
        void BringForward() override;
        void Withdraw() override;
        void YieldToNewer() override;
        void Destroy() override;
        void Reset() override;
        std::shared_ptr<RunListener> Follow(std::shared_ptr<Run> run) override;
        void AddLogLine(const wxString& text, bool asRow) override;
        void QueueText(const wxString& text) override;
        void SetRange(int range) override;
        void SetValue(int value) override;
        void Pulse() override;
        void RestartElapsed() override;
        void BeginHideCountdown() override;

    private:
        ProgressDialog& m_Dialog;
    };

    std::shared_ptr<RunListener> Follow(std::shared_ptr<Run> run);
    void Apply(RunWindowFeed::Batch batch);
    void AppendRows(const std::vector<PendingProgress::Row>& rows);
    void BuildOptionsMenu();
    void ResetDisplay();
    void Reset();
    void Schedule();  // starts the repaint timer when updates wait
    // The run is over: its outcome, its counts and Close; View report once `logSaved`.
    void MarkFinished(bool logSaved);
    void ShowRunning();
    void ShowDetail(const wxString& text);
    void ShowPercent();
    void RestartElapsed();  // nothing once the run is over
    void BeginHideCountdown();
    void MoveToScreenCorner();
    void RunAfterCompletionAction();
    void ApplyOpacity(int opacity);

    wxString m_JobTitle;
    RunKind m_Kind;
    int m_ElapsedSeconds = 0;
    HideCountdown m_Countdown;
    wxString m_ReportPath;
    wxMenu m_OptionsMenu;
    int m_AfterCompletion = NoAction;
    bool m_Finished = false;
    bool m_ActionPending = false;  // the window hid; its action waits for running work to end
    PendingProgress m_Pending;
    wxString m_CurrentLine;  // the run's newest line, shown or not
    wxTimer m_FlushTimer;
    std::shared_ptr<Run> m_Run;
    std::shared_ptr<RunWindowFeed> m_Feed;
    RunWindow m_Window{*this};
};
