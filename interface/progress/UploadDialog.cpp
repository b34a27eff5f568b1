#include "interface/progress/UploadDialog.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/common/Formatting.h"
#include "core/jobs/Operation.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"
#include "interface/progress/ProgressModels.h"
#include "interface/progress/ProgressWindowLook.h"
#include "interface/progress/RunWindowPresentation.h"

namespace {

using DialogParts::kTickMilliseconds;

}  // namespace

BackupUploadProgressDialog::BackupUploadProgressDialog(wxWindow* parent, const wxString& title)
    : BackupUploadProgressDialogBase(parent, title)
{
}

BackupUploadProgressDialog::~BackupUploadProgressDialog()
{
    if (m_Feed)
        m_Feed->Detach();
}

// The window starts from the bytes the run counts already; the feed is pulled by the update
// tick, and the end comes at once.
std::shared_ptr<RunListener> BackupUploadProgressDialog::Follow(std::shared_ptr<Run> run)
{
    if (m_Feed)
        m_Feed->Detach();
    m_Run = std::move(run);
    const RunCounts counts = m_Run->Counts();
    SetCounts(static_cast<std::int64_t>(counts.Bytes), static_cast<std::int64_t>(counts.TotalBytes));
    m_Cancel = [run = std::weak_ptr<Run>(m_Run)] {
        if (const std::shared_ptr<Run> held = run.lock())
            held->Cancel();
    };
    m_Feed = std::make_shared<RunWindowFeed>([this](RunWindowFeed::Batch batch) { Apply(std::move(batch)); },
                                             [] {});
    // Whose backup goes up and, once the upload has started, where to (the run's caption
    // names the service), until the ending's status takes its place.
    const wxString service = m_Run->Caption();
    if (service.empty()) {
        m_HeadingText->SetLabelText(wxString::Format(_("Uploading a backup of \"%s\""), m_Run->JobTitle()));
    } else {
        m_HeadingText->SetLabelText(wxString::Format(_("Uploading a backup of \"%s\" to %s"), m_Run->JobTitle(), service));
        wxDialog::SetTitle(wxString::Format(_("%s: Backup Upload - Progress"), service));
    }
    ShowHeading();
    return m_Feed;
}

void BackupUploadProgressDialog::Apply(RunWindowFeed::Batch batch)
{
    if (batch.Counts)
        SetCounts(static_cast<std::int64_t>(batch.Counts->Bytes), static_cast<std::int64_t>(batch.Counts->TotalBytes));
    if (batch.End) {
        const OperationStatus status = batch.End->End.Status;
        SetCompleted(Operation::GetCompletionText(status), status == OperationStatus::Successful);
    }
}

wxString BackupUploadProgressDialog::GetHeadingText() const { return m_HeadingText->GetLabel(); }
wxString BackupUploadProgressDialog::GetPercentText() const { return m_PercentText->GetLabel(); }
wxString BackupUploadProgressDialog::GetRemainingText() const { return m_RemainingText->GetLabel(); }
wxString BackupUploadProgressDialog::GetBytesText() const { return m_BytesText->GetLabel(); }

void BackupUploadProgressDialog::SetCounts(std::int64_t uploaded, std::int64_t total)
{
    m_UploadedBytes = uploaded;
    m_TotalBytes = total;
}

void BackupUploadProgressDialog::OnCancel(wxCommandEvent&)
{
    if (m_UpdateTimer.IsRunning() && m_Cancel)  // an upload under way
        m_Cancel();
    Hide();
}

void BackupUploadProgressDialog::UpdateStep()
{
    if (m_Feed && m_Feed->Deliver() && !m_UpdateTimer.IsRunning())
        return;  // the run's end came with this batch
    ++m_ElapsedTicks;
    const UploadTexts texts = UploadTickTexts(m_UploadedBytes, m_TotalBytes, m_ElapsedTicks);
    m_BytesText->SetLabelText(texts.Bytes);
    m_RemainingText->SetLabelText(texts.Remaining);
    if (texts.Percent)
        m_PercentText->SetLabelText(*texts.Percent);
    if (texts.Gauge)
        m_Gauge->SetValue(*texts.Gauge);
    Layout();
}

void BackupUploadProgressDialog::Reset()
{
    for (wxStaticText* text : {m_HeadingText, m_PercentText, m_RemainingText, m_BytesText})
        text->SetLabelText(wxString());
    ShowHeading();
    m_UpdateTimer.Start(kTickMilliseconds);
    m_SecondTimer.Stop();
    m_ElapsedTicks = 0;  // a new upload: its speed counts from here
    m_Opacity = 255;
    SetTransparent(255);
}

// The status as it was: a failed or cancelled upload never reads as complete.
void BackupUploadProgressDialog::SetCompleted(const wxString& statusText, bool success)
{
    m_Gauge->SetRange(100);
    if (success) {
        m_Gauge->SetValue(100);
        m_PercentText->SetLabelText(wxGetTranslation("100% complete"));
        m_UploadedBytes = m_TotalBytes;
    }
    m_HeadingText->SetLabelText(statusText);
    m_RemainingText->SetLabelText(wxGetTranslation("00 min 00 sec remaining"));
    m_BytesText->SetLabelText(
        wxString::Format(_("%s uploaded of %s"), ShownSize(m_UploadedBytes), ShownSize(m_TotalBytes)));
    m_CancelButton->SetLabel(wxGetTranslation("Close"));
    m_ElapsedTicks = 0;
    m_UpdateTimer.Stop();
    ShowHeading();
    Layout();
}

void BackupUploadProgressDialog::ShowHeading()
{
    const bool shown = !m_HeadingText->GetLabel().empty();
    if (m_HeadingText->IsShown() == shown)
        return;
    GetSizer()->Show(m_HeadingText->GetContainingSizer(), shown, true);
    for (wxWindow* child : GetChildren())
        child->InvalidateBestSize();  // the texts as they read now
    const wxSize fit = GetSizer()->ComputeFittingWindowSize(this);
    if (shown && GetSize().y < fit.y)
        SetSize(wxSize(GetSize().x, fit.y));
    Layout();
}

void BackupUploadProgressDialog::UploadWindow::SetTitle(const wxString& title) { m_Dialog.wxDialog::SetTitle(title); }
void BackupUploadProgressDialog::UploadWindow::PresentRun(bool visible)
{
    const auto place = [this] { m_Dialog.Move(BackupWindowCorner(m_Dialog.GetSize())); };
    PresentRunWindow(m_Dialog, visible, place, &m_Dialog, {m_Dialog.m_CancelButton});
}
void BackupUploadProgressDialog::UploadWindow::BringForward() { BringRunWindowForward(m_Dialog); }
void BackupUploadProgressDialog::UploadWindow::Withdraw() { m_Dialog.wxDialog::Hide(); }
void BackupUploadProgressDialog::UploadWindow::YieldToNewer() { m_Dialog.SetWindowStyleFlag(wxDEFAULT_DIALOG_STYLE); }
void BackupUploadProgressDialog::UploadWindow::Destroy() { m_Dialog.wxDialog::Destroy(); }
void BackupUploadProgressDialog::UploadWindow::SetButtonLabel(const wxString& label)
{
    m_Dialog.m_CancelButton->SetLabel(label);
}
void BackupUploadProgressDialog::UploadWindow::SetValue(int value)
{
    m_Dialog.m_Gauge->SetValue(value);
}
