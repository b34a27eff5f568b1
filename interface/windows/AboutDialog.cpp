#include "interface/windows/AboutDialog.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include "core/app/AnalyticsManager.h"
#include "core/common/Constants.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/SettingsDialogBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"
#include "platform/Launcher.h"

namespace {

// Set by the build of this file: the date and time this program was compiled.
const char kBuildDate[] = __DATE__;
const char kBuildTime[] = __TIME__;

}  // namespace

AboutDialog::AboutDialog(wxWindow* parent)
    : AboutDialogBase(parent, wxID_ANY, wxGetTranslation("About Harbell"), wxDefaultPosition, wxSize(500, -1),
                      wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    AnalyticsManager::Get().SendScreenview("AboutDialog\\");
    ApplySchemeBackground(this);
    ApplyAccentBackground(m_Ok);
    ApplyAccentBackground(m_SuggestTranslation);
    m_Version->SetLabel(AboutVersionText);
    m_BuiltOn->SetLabel(wxString(kBuildDate) + " " + kBuildTime);
    Fit();
    Centre(wxBOTH);
    DialogParts::GrowToContentWhenShown(this);
}

void AboutDialog::OnSuggestTranslation(wxCommandEvent& event)
{
    wxBusyCursor busy;
    Launcher::Get().Open(kTranslationPage);
}

void AboutDialog::OnOk(wxCommandEvent& event)
{
    EndModal(wxID_OK);
}
