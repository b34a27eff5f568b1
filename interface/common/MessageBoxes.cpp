#include "interface/common/MessageBoxes.h"

#include <utility>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/modalhook.h>
#include <wx/stockitem.h>

namespace {

// Runs before each modal dialog is shown, once the toolkit's own dialogs have made their
// buttons.
class StockButtonWords final : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override
    {
        TranslateStockButtons(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

}  // namespace

void TranslateButtons(wxMessageDialogBase& box)
{
    box.SetYesNoCancelLabels(wxGetTranslation("Yes"), wxGetTranslation("No"), wxGetTranslation("Cancel"));
    box.SetOKLabel(wxGetTranslation("OK"));
}

void TranslateStockButtons(wxWindow* window)
{
    static const std::pair<wxWindowID, const char*> kWords[] = {
        {wxID_OK, "OK"}, {wxID_CANCEL, "Cancel"}, {wxID_YES, "Yes"}, {wxID_NO, "No"}};
    for (wxWindow* child : window->GetChildren()) {
        TranslateStockButtons(child);
        auto* button = dynamic_cast<wxButton*>(child);
        if (!button)
            continue;
        for (const auto& [id, word] : kWords) {
            if (button->GetId() != id || !wxIsStockLabel(id, button->GetLabel()))
                continue;
            // A button with a stock id that is given its stock words shows the desktop's
            // words instead: the words are set while it holds another id.
            button->SetId(wxID_HIGHEST);
            button->SetLabel(wxGetTranslation(word));
            button->SetId(id);
        }
    }
}

void TranslateStockButtonsOfModalDialogs()
{
    static StockButtonWords hook;
    static const bool registered = (hook.Register(), true);
    (void)registered;
}

int ShowMessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent)
{
    if (!(style & wxICON_NONE) && !(style & wxICON_MASK))
        style |= (style & wxYES) ? wxICON_QUESTION : wxICON_INFORMATION;
    TranslatedMessageDialog box(parent, message, caption, style);
    switch (box.ShowModal()) {
    case wxID_YES: return wxYES;
    case wxID_NO: return wxNO;
    case wxID_OK: return wxOK;
    default: return wxCANCEL;
    }
}
