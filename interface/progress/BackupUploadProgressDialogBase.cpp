#include "interface/progress/BackupUploadProgressDialogBase.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/common/Formatting.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"
#include "interface/progress/ProgressModels.h"
#include "interface/progress/ProgressWindowLook.h"
#include "interface/progress/RunWindowPresentation.h"

namespace {

using DialogParts::kTickMilliseconds;

}  // namespace

BackupUploadProgressDialogBase::BackupUploadProgressDialogBase(wxWindow* parent, const wxString& title)
{
    Create(parent, wxID_ANY, title, wxDefaultPosition, wxSize(400, -1), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
           "BackupUploadProgressDialogBase");
    auto text = [this](const wxString& label) {
        auto* control = new wxStaticText(this, wxID_ANY, label);
        control->SetFont(UiFont(11));
        return control;
    };
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto row = [&]() {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(line, 0, wxEXPAND | wxALL, 5);
        return line;
    };

    m_HeadingText = text(wxString());
    m_HeadingText->SetFont(m_HeadingText->GetFont().Bold());
    wxBoxSizer* heading = row();
    heading->Add(m_HeadingText, 0, wxALL, 5);
    sizer->Hide(heading);  // shown once it has a text: empty it would be a blank band

    // The bar and its readouts as one group: under the bar what was sent with the share at
    // the bar's right end, then the time left.
    auto* group = new wxBoxSizer(wxVERTICAL);
    sizer->Add(group, 0, wxEXPAND | wxALL, 10);
    m_Gauge = new wxGauge(this, wxID_ANY, 100);
    m_Gauge->SetValue(10);
    group->Add(m_Gauge, 0, wxEXPAND);

    auto* counts = new wxBoxSizer(wxHORIZONTAL);
    group->Add(counts, 0, wxEXPAND | wxTOP, 4);
    m_BytesText = text(wxGetTranslation("100 MB uploaded of 100 MB"));
    counts->Add(m_BytesText, 0, wxALIGN_CENTER_VERTICAL);
    counts->AddStretchSpacer();
    // xgettext:no-c-format (a sample text, not a format)
    m_PercentText = text(wxGetTranslation("100% complete"));
    counts->Add(m_PercentText, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);

    m_RemainingText = text(wxGetTranslation("00 min 00 sec remaining"));
    group->Add(m_RemainingText, 0, wxTOP, 2);

    wxBoxSizer* button = row();
    button->AddStretchSpacer();
    m_CancelButton = new DialogParts::BorderlessButton(this, wxGetTranslation("Cancel"));
    button->Add(m_CancelButton, 0, wxALL, 5);

    SetSizer(DialogParts::WithWindowBorder(this, sizer, 10));  // rows and their controls keep 5 px each
    SetMinClientSize(wxSize(400, -1));
    Fit();
    DialogParts::GrowToContentWhenShown(this);
    CentreOnParent();

    m_UpdateTimer.SetOwner(this);
    m_SecondTimer.SetOwner(this);
    m_CancelButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { OnCancel(event); });
    Bind(wxEVT_TIMER, [this](wxTimerEvent& event) { OnUpdateTimer(event); }, m_UpdateTimer.GetId());
    Bind(wxEVT_TIMER, [this](wxTimerEvent& event) { OnSecondTimer(event); }, m_SecondTimer.GetId());
    m_UpdateTimer.Start(kTickMilliseconds);
    m_SecondTimer.Start(kTickMilliseconds);
}

BackupUploadProgressDialogBase::~BackupUploadProgressDialogBase()
{
    m_UpdateTimer.Stop();
    m_SecondTimer.Stop();
}
