#pragma once

#include <array>
#include <memory>
#include <vector>

#include <wx/wizard.h>

class SourcesListControls;
class wxButton;
class wxCheckBox;
class wxDirPickerCtrl;
class wxStaticBitmap;
class wxStaticText;
class wxStyledTextCtrl;
class wxTextCtrl;

// The add-job wizard's pages and controls: Basics (title, description, job type),
// Sources (files and folders) and Destinations (the local backup folder), each with an
// "Advanced" button at its foot.
class AddJobWizardDialogBase : public wxWizard {
public:
    AddJobWizardDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, long style);
    ~AddJobWizardDialogBase() override;

    std::vector<wxWizardPageSimple*> m_Pages;

protected:
    virtual void OnPageChanging(wxWizardEvent& event) { event.Skip(); }
    virtual void OnFinished(wxWizardEvent& event) { event.Skip(); }
    virtual void OnJobTypeCheck(int type) {}
    virtual void OnJobTypeTileClick(int type) {}
    virtual void OnAdvanced(wxCommandEvent& event) { event.Skip(); }
    // Whether the current page lets the foot's Next (or Finish) go on; asked at every update.
    virtual bool NextAllowed() const { return true; }
    // Grows the page size and the wizard (never shrinks them) to what the pages need now.
    void FitToShownPages();

    wxWizardPageSimple* m_pBasicsPage = nullptr;
    wxWizardPageSimple* m_pSourcesPage = nullptr;
    wxWizardPageSimple* m_pDestinationsPage = nullptr;
    wxTextCtrl* m_pTitleText = nullptr;
    wxStyledTextCtrl* m_pDescriptionText = nullptr;
    wxCheckBox* m_TypeChecks[5] = {};
    wxStaticBitmap* m_TypeBitmaps[5] = {};
    std::unique_ptr<SourcesListControls> m_Sources;
    wxDirPickerCtrl* m_pBackupFolderPicker = nullptr;
    wxStaticText* m_DestinationNote = nullptr;  // shown while the typed folder does not exist
    wxButton* m_AdvancedButtons[3] = {};
    wxButton* m_FootButtons[3] = {};  // Cancel, Back, Next: the ones shown
    wxButton* m_BrowseButton = nullptr;  // the destination's chooser

private:
    void BuildFoot();
    // The foot's buttons, through the wizard's own page changes.
    void NextFromFoot();
    void BackFromFoot();
    void CancelFromFoot();

    wxSize m_PageNeed;                  // the largest any page has asked for yet
    std::array<bool, 3> m_PageSeen{};   // which pages have been on screen
};
