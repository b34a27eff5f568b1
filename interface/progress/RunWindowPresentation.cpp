#include "interface/progress/RunWindowPresentation.h"

#include <wx/dialog.h>

#include "core/foundation/InterfaceManager.h"
#include "interface/art/SchemeColour.h"
#include "interface/progress/ProgressWindowLook.h"

// The dialogs' own Show and Layout are their window's; the base versions are meant here.
void PresentRunWindow(wxDialog& dialog, bool visible, const std::function<void()>& place, wxWindow* background,
                      std::initializer_list<wxWindow*> accented)
{
    if (visible) {
        dialog.wxDialog::Layout();
        place();
        dialog.wxDialog::Raise();
        dialog.wxDialog::Show(true);
    } else if (!dialog.IsShown()) {
        place();
    }
    ApplyProgressColours(background, InterfaceManager::GetCurrentSchemeColour(),
                         InterfaceManager::GetCurrentAccentColour(), accented);
    dialog.wxDialog::Refresh();
}

void BringRunWindowForward(wxDialog& dialog)
{
    dialog.wxDialog::Show(true);
    dialog.wxDialog::Raise();
}
