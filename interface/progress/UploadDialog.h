#pragma once

#include <memory>

#include "core/foundation/UploadProgressWindow.h"
#include "interface/progress/BackupUploadProgressDialogBase.h"
#include "interface/progress/RunWindowFeed.h"

class wxButton;
class wxGauge;

// One cloud upload: percentage, time left, gauge and bytes, updated each second from the
// counts; at the end the status of the upload as it was ("Completed", "Failed" or
// "Canceled"). While the upload runs, Cancel cancels it and closes the window; once it has
// ended, the button only closes it. Modeless. A window that follows a run (Follow) takes
// the run's bytes and end through its feed, pulled each second and at the end; its Cancel
// cancels the run. GUI thread; the code that opened it reaches it through Window().
class BackupUploadProgressDialog : public BackupUploadProgressDialogBase {
public:
    BackupUploadProgressDialog(wxWindow* parent, const wxString& title);
    ~BackupUploadProgressDialog() override;

    UploadProgressWindow& Window() { return m_Window; }

    void SetCounts(std::int64_t uploaded, std::int64_t total);
    void UpdateStep();  // one tick of the update timer
    void Reset();
    void SetCompleted(const wxString& statusText, bool success);

    wxString GetHeadingText() const;
    wxString GetPercentText() const;
    wxString GetRemainingText() const;
    wxString GetBytesText() const;
    wxGauge* GetGauge() const { return m_Gauge; }
    wxButton* GetButton() const { return m_CancelButton; }
    bool IsUpdating() const { return m_UpdateTimer.IsRunning(); }

private:
    // The heading's row only while it has a text (the ending's status), growing the window for it.
    void ShowHeading();
    std::shared_ptr<RunListener> Follow(std::shared_ptr<Run> run);
    void Apply(RunWindowFeed::Batch batch);
    class UploadWindow final : public UploadProgressWindow {
    public:
        explicit UploadWindow(BackupUploadProgressDialog& dialog) : m_Dialog(dialog) {}
        void SetTitle(const wxString& title) override;
        void PresentRun(bool visible) override;
        void BringForward() override;
        void Withdraw() override;
        void YieldToNewer() override;
        void Destroy() override;
        void Reset() override { m_Dialog.Reset(); }
        std::shared_ptr<RunListener> Follow(std::shared_ptr<Run> run) override { return m_Dialog.Follow(std::move(run)); }
        void SetButtonLabel(const wxString& label) override;
        void SetValue(int value) override;
        void SetCompleted(const wxString& statusText, bool success) override
        {
            m_Dialog.SetCompleted(statusText, success);
        }
        void SetCounts(std::int64_t uploaded, std::int64_t total) override { m_Dialog.SetCounts(uploaded, total); }
        void SetCancelAction(std::function<void()> cancel) override { m_Dialog.m_Cancel = std::move(cancel); }

    private:
        BackupUploadProgressDialog& m_Dialog;
    };

    void OnCancel(wxCommandEvent& event) override;
    void OnUpdateTimer(wxTimerEvent& event) override { UpdateStep(); }
    void OnSecondTimer(wxTimerEvent& event) override {}

    UploadWindow m_Window{*this};
    std::uint32_t m_ElapsedTicks = 0;
    int m_Opacity = 255;
    std::int64_t m_TotalBytes = 0;
    std::int64_t m_UploadedBytes = 0;
    std::function<void()> m_Cancel;  // cancels the upload
    std::shared_ptr<Run> m_Run;
    std::shared_ptr<RunWindowFeed> m_Feed;
};
