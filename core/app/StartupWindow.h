#pragma once

#include <wx/string.h>

// The program's windows as the start-up steps need them. Implemented by the program
// (the application object); GUI thread; modal calls return when their window is closed.
class StartupWindow {
public:
    virtual ~StartupWindow() = default;
    // The first-run dialog, modal.
    virtual void ShowFirstRunDialog() = 0;
    // A language catalogue failed to load: a message box captioned "Message" with the text.
    virtual void ShowLanguageMessage(const wxString& text) = 0;
    // The offer of the add-job wizard on a first run (question, then the wizard).
    virtual void OfferJobWizard() = 0;
    // The verbs that start in the background hide the main window.
    virtual void HideMainWindow() = 0;
};
