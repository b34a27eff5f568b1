#include "interface/windows/AboutDialog.h"

#include <cstdio>
#include <cstring>
#include <string>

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
#include "core/common/Formatting.h"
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

// The compiler's "Mar 14 2026" and "09:41:07" as the windows show a date and time; as they
// stand when they cannot be read.
wxString BuildMomentText(const char* date, const char* time)
{
    static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const std::string text(date);
    const char* found = text.size() == 11 ? std::strstr(kMonths, text.substr(0, 3).c_str()) : nullptr;
    int day = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (!found || (found - kMonths) % 3 != 0 || std::sscanf(text.c_str() + 4, "%d %d", &day, &year) != 2 ||
        std::sscanf(time, "%d:%d:%d", &hour, &minute, &second) != 3 || day < 1 || day > 31 || hour > 23 ||
        minute > 59 || second > 59)
        return wxString(date) + " " + time;
    const wxDateTime moment(static_cast<wxDateTime::wxDateTime_t>(day),
                            static_cast<wxDateTime::Month>((found - kMonths) / 3), year,
                            static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute),
                            static_cast<wxDateTime::wxDateTime_t>(second));
    return moment.IsValid() ? FormatDateTime(moment) : wxString(date) + " " + time;
}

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
    m_BuiltOn->SetLabel(BuildMomentText(kBuildDate, kBuildTime));
    Fit();
    Centre(wxBOTH);
    DialogParts::GrowToContentWhenShown(this, true);  // the credits whole, unscrolled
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
