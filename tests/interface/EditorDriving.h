#pragma once

#include <functional>

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "tests/interface/DialogDriving.h"
#include "tests/interface/GuiTestSupport.h"

// Driving the job editor and the modal windows it opens with real input: run steps in a
// modal window once it is open, find and click named controls, type into fields.
namespace editor {

using namespace std::chrono_literals;

template <class Dialog>
wxDialog* ModalDialog()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<Dialog*>(window); dialog && dialog->IsModal())
            return dialog;
    return nullptr;
}

// Runs `steps` in the modal dialog of that class once `open` has opened it (Cancel when
// the steps leave it open); the dialog seen, null when none opened.
template <class Dialog>
wxDialog* InModal(const std::function<void()>& open, const std::function<void(wxDialog*)>& steps)
{
    bool ran = false;
    wxDialog* shown = nullptr;
    wxTheApp->CallAfter([&] {
        shown = ModalDialog<Dialog>();
        ASSERT_NE(shown, nullptr);
        gui::PumpUntil([&] { return shown->IsShownOnScreen(); }, 10s);
        gui::Settle();  // shown and focused
        steps(shown);
        ran = true;
        if (shown->IsModal())
            shown->EndModal(wxID_CANCEL);
    });
    open();
    EXPECT_TRUE(ran);
    return shown;
}

template <class Control>
Control* Find(wxWindow* dialog, const char* name)
{
    return gui::FindNamed<Control>(dialog, name);
}

// The button the user presses for `id` (Back, Next or Cancel): in the add-job wizard the
// flat foot button shown in place of the toolkit's own, hidden one; elsewhere the one of that id.
inline wxWindow* ButtonFor(wxWindow* dialog, int id)
{
    wxWindow* button = wxWindow::FindWindowById(id, dialog);
    if (button && !button->IsShown())
        if (wxWindow* foot = wxWindow::FindWindowByName(
                id == wxID_FORWARD ? "FootNext" : id == wxID_BACKWARD ? "FootBack" : "FootCancel", dialog))
            return foot;
    return button;
}

inline void Click(wxWindow* dialog, const char* name)
{
    auto* button = Find<wxWindow>(dialog, name);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsShownOnScreen()) << name;
    const wxSize size = button->GetClientSize();
    gui::ClickAt(button, size.GetWidth() / 2, size.GetHeight() / 2);
}

// Types at the end of the text of a focused control.
inline void TypeAtEnd(wxWindow* control, const char* keys)
{
    control->SetFocus();
    if (auto* text = dynamic_cast<wxTextCtrl*>(control))
        text->SetInsertionPointEnd();
    if (auto* stc = dynamic_cast<wxStyledTextCtrl*>(control))
        stc->DocumentEnd();
    gui::Settle();
    wxUIActionSimulator sim;
    sim.Text(keys);
    gui::Settle();
}

// Types over the whole text of a focused text field.
inline void TypeOver(wxTextCtrl* control, const char* keys)
{
    control->SetFocus();
    gui::Settle();
    control->SelectAll();
    wxUIActionSimulator sim;
    sim.Text(keys);
    gui::Settle();
}

}  // namespace editor
