#pragma once

#include <wx/msgdlg.h>

// The toolkit's message boxes name their Yes, No, OK and Cancel buttons with the desktop's
// own words, which follow the system's locale and not the language chosen in Harbell.
// These give the buttons the interface language's words. GUI thread.

// Sets the four button labels of the box (those its style does not show stay unused).
void TranslateButtons(wxMessageDialogBase& box);

// The dialogs the toolkit builds itself (a choice from a list, a question with a check box)
// show the desktop's words on their OK, Cancel, Yes and No buttons whenever those buttons
// carry the toolkit's own words. These put the interface language's words on them: once
// for the buttons `window` holds now, or for every dialog as it is shown modally (once per
// process).
void TranslateStockButtons(wxWindow* window);
void TranslateStockButtonsOfModalDialogs();

class TranslatedMessageDialog : public wxMessageDialog {
public:
    TranslatedMessageDialog(wxWindow* parent, const wxString& message, const wxString& caption = wxMessageBoxCaptionStr,
                            long style = wxOK | wxCENTRE, const wxPoint& position = wxDefaultPosition)
        : wxMessageDialog(parent, message, caption, style, position)
    {
        TranslateButtons(*this);
    }
};

// wxMessageBox with translated buttons: the same icon default and the same answers
// (wxYES, wxNO, wxOK, wxCANCEL).
int ShowMessageBox(const wxString& message, const wxString& caption = wxMessageBoxCaptionStr,
                   long style = wxOK | wxCENTRE, wxWindow* parent = nullptr);
