#pragma once

#include <wx/dialog.h>

class wxButton;
class wxNotebook;
class wxScrolledWindow;
class wxStaticText;

// The generated layout of the About box: a notebook with "About" (logo, version, build
// date, website and support links, legal notice) and "Credits" (the translators in a
// scrolled list, "Suggest Translation" under it), "OK" below. Each handler lets the event
// go on. GUI thread.
class AboutDialogBase : public wxDialog {
public:
    AboutDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                    const wxSize& size, long style);
    ~AboutDialogBase() override;

    // The addresses the box links to.
    static const char* const kWebsite;
    static const char* const kSupportAddress;
    static const char* const kTranslationPage;

protected:
    virtual void OnSuggestTranslation(wxCommandEvent& event) { event.Skip(); }
    virtual void OnOk(wxCommandEvent& event) { event.Skip(); }
    virtual void OnOkMouseEnter(wxMouseEvent& event) { event.Skip(); }
    virtual void OnOkMouseLeave(wxMouseEvent& event) { event.Skip(); }

    wxNotebook* m_Notebook = nullptr;
    wxStaticText* m_Version = nullptr;
    wxStaticText* m_BuiltOn = nullptr;
    wxScrolledWindow* m_Credits = nullptr;
    wxButton* m_SuggestTranslation = nullptr;
    wxButton* m_Ok = nullptr;
};
