#include "interface/editors/PowerActionDialogBase.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "core/common/DebugLog.h"
#include "core/common/Formatting.h"
#include "core/foundation/Logger.h"
#include "interface/app/PersistentWindows.h"
#include "interface/app/RunningActivity.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"
#include "interface/progress/ProgressWindowLook.h"
#include "platform/PowerControl.h"

namespace {

using DialogParts::kTickMilliseconds;

}  // namespace

PowerActionDialogBase::PowerActionDialogBase(wxWindow* parent)
{
    Create(parent, wxID_ANY, wxGetTranslation("User Action"), wxDefaultPosition, wxSize(500, 300),
           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxSTAY_ON_TOP, "PowerActionDialogBase");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The action's picture beside its label, so that what is about to happen shows at a glance.
    auto* actionRow = new wxBoxSizer(wxHORIZONTAL);
    m_ActionIcon = new wxStaticBitmap(this, wxID_ANY, PowerSignIcon());
    actionRow->Add(m_ActionIcon, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_ActionLabel = new wxStaticText(this, wxID_ANY, wxGetTranslation("Performing: Shutdown in:"));
    m_ActionLabel->SetFont(UiFont(19));
    actionRow->Add(m_ActionLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    sizer->Add(actionRow, 0, wxALIGN_CENTER_HORIZONTAL);

    auto* timeRow = new wxBoxSizer(wxHORIZONTAL);
    m_TimeText = new wxStaticText(this, wxID_ANY, ShownCountdown(60));  // the minute still to go
    m_TimeText->SetFont(UiFont(36));
    timeRow->Add(m_TimeText, 0, wxALL, 5);
    sizer->Add(timeRow, 1, wxALIGN_CENTER_HORIZONTAL);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    m_CancelButton =
        new DialogParts::BorderlessButton(this, wxGetTranslation("Cancel"));
    // The one way to stop the action: a button of a weight to go with the counter above
    // it, as wide as half the action's row.
    m_CancelButton->SetFont(UiFont(13));
    wxSize cancelSize = m_CancelButton->GetBestSize();
    cancelSize.IncTo(wxSize(actionRow->GetMinSize().x / 2, FromDIP(44)));
    m_CancelButton->SetMinSize(cancelSize);
    buttonRow->Add(m_CancelButton, 0, wxALL, 5);
    sizer->Add(buttonRow, 0, wxALIGN_CENTER_HORIZONTAL);

    SetSizer(DialogParts::WithWindowBorder(this, sizer));
    Layout();
    Fit();
    CentreOnParent();

    m_Timer.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent& event) { OnTimer(event); }, m_Timer.GetId());
    m_CancelButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) { OnCancel(event); });
    m_Timer.Start(kTickMilliseconds);
}

PowerActionDialogBase::~PowerActionDialogBase()
{
    m_Timer.Stop();
    SaveAndUnregister(this);
}
