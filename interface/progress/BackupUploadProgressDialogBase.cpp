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
    wxBoxSizer* heading = row();
    heading->Add(m_HeadingText, 0, wxALL, 5);
    sizer->Hide(heading);  // shown with the ending's status only: empty it would be a blank band

    wxBoxSizer* percent = row();
    // xgettext:no-c-format (a sample text, not a format)
    m_PercentText = text(wxGetTranslation("100% complete"));
    percent->Add(m_PercentText, 0, wxALL, 5);
    percent->AddStretchSpacer();
    m_RemainingText = text(wxGetTranslation("00 min 00 sec remaining"));
    percent->Add(m_RemainingText, 0, wxALL, 5);

    m_Gauge = new wxGauge(this, wxID_ANY, 100);
    m_Gauge->SetValue(10);
    row()->Add(m_Gauge, 1, wxALL, 5);

    wxBoxSizer* bytes = row();
    bytes->AddStretchSpacer();
    m_BytesText = text(wxGetTranslation("100 MB uploaded of 100 MB"));
    bytes->Add(m_BytesText, 0, wxALL, 5);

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
