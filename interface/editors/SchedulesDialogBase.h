#pragma once

#include <functional>
#include <vector>

#include <wx/dialog.h>
#include <wx/spinbutt.h>

class wxButton;
class wxCheckBox;
class wxCommandLinkButton;
class wxDatePickerCtrl;
class wxListbook;
class wxPanel;
class wxScrolledWindow;
class wxSizer;
class wxStaticText;
class wxStyledTextCtrl;
class wxTextCtrl;

// The schedule editor's layout: a list book with the pages Basics, What and When and
// every control on them. Each handler slot skips its event; SchedulesDialog overrides
// them. Persistence: the list book's page ("ListBook") and the dialog's geometry
// ("SchedulesDialogBase").
class SchedulesDialogBase : public wxDialog {
public:
    SchedulesDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                        long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ~SchedulesDialogBase() override;

protected:
    virtual void OnUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnTitleTextChanged(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }
    virtual void OnValidateBasicsPage(wxCommandEvent& event) { event.Skip(); }
    virtual void OnFullBackupChecked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMirrorBackupChecked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMirrorOnlyChangesChecked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnKeepMultipleVersionsChecked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDifferentialBackupChecked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnIncrementalBackupChecked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnBackupTestChecked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnTestMostRecentChecked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnTestAllChecked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnWhatBack(wxCommandEvent& event) { event.Skip(); }
    virtual void OnValidateWhatPage(wxCommandEvent& event) { event.Skip(); }
    virtual void OnOneTimeChecked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnOneTimeLinkClicked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDailyChecked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDailyLinkClicked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnWeeklyChecked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnWeeklyLinkClicked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMonthlyChecked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMonthlyLinkClicked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnOneTimeHourText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnOneTimeHourSpin(wxSpinEvent& event) { event.Skip(); }
    virtual void OnOneTimeMinuteText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnOneTimeMinuteSpin(wxSpinEvent& event) { event.Skip(); }
    virtual void OnDailyRunOnceChecked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDailyRepeatChecked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDailyHourText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDailyHourSpin(wxSpinEvent& event) { event.Skip(); }
    virtual void OnDailyMinuteText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDailyMinuteSpin(wxSpinEvent& event) { event.Skip(); }
    virtual void OnDailyIntervalHourText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDailyIntervalHourSpin(wxSpinEvent& event) { event.Skip(); }
    virtual void OnDailyIntervalMinuteText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDailyIntervalMinuteSpin(wxSpinEvent& event) { event.Skip(); }
    virtual void OnWeeklyRunOnceChecked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnWeeklyRepeatChecked(wxCommandEvent& event) { event.Skip(); }
    virtual void OnWeeklyHourText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnWeeklyHourSpin(wxSpinEvent& event) { event.Skip(); }
    virtual void OnWeeklyMinuteText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnWeeklyMinuteSpin(wxSpinEvent& event) { event.Skip(); }
    virtual void OnWeeklyIntervalHourText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnWeeklyIntervalHourSpin(wxSpinEvent& event) { event.Skip(); }
    virtual void OnWeeklyIntervalMinuteText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnWeeklyIntervalMinuteSpin(wxSpinEvent& event) { event.Skip(); }
    virtual void OnMonthlyHourText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMonthlyHourSpin(wxSpinEvent& event) { event.Skip(); }
    virtual void OnMonthlyMinuteText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMonthlyMinuteSpin(wxSpinEvent& event) { event.Skip(); }
    virtual void OnWhenBack(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSave(wxCommandEvent& event) { event.Skip(); }

    wxListbook* m_pListbook = nullptr;
    wxPanel* m_pBasicsPage = nullptr;
    wxPanel* m_pWhatPage = nullptr;
    wxPanel* m_pWhenPage = nullptr;

    // Basics
    wxStaticText* m_pTitleLabel = nullptr;
    wxTextCtrl* m_pTitleText = nullptr;
    wxStaticText* m_pDescriptionLabel = nullptr;
    wxStyledTextCtrl* m_pDescriptionText = nullptr;
    wxButton* m_pBasicsCancelButton = nullptr;
    wxButton* m_pBasicsNextButton = nullptr;

    // What
    wxScrolledWindow* m_pWhatScroll = nullptr;
    wxStaticText* m_pWhatHeading = nullptr;
    wxStaticText* m_pFullGroupLabel = nullptr;
    wxCheckBox* m_pFullBackupCheck = nullptr;
    wxCheckBox* m_pMirrorBackupCheck = nullptr;
    wxCheckBox* m_pMirrorOnlyChangesCheck = nullptr;
    wxCheckBox* m_pKeepMultipleVersionsCheck = nullptr;
    wxCheckBox* m_pDifferentialBackupCheck = nullptr;
    wxCheckBox* m_pIncrementalBackupCheck = nullptr;
    wxStaticText* m_pTestGroupLabel = nullptr;
    wxStaticText* m_pTestScopeLabel = nullptr;
    wxCheckBox* m_pBackupTestCheck = nullptr;
    wxCheckBox* m_pTestMostRecentCheck = nullptr;
    wxCheckBox* m_pTestAllCheck = nullptr;
    wxButton* m_pWhatCancelButton = nullptr;
    wxButton* m_pWhatBackButton = nullptr;
    wxButton* m_pWhatNextButton = nullptr;

    // When
    wxScrolledWindow* m_pWhenScroll = nullptr;
    wxStaticText* m_pWhenHeading = nullptr;
    wxCheckBox* m_pOneTimeCheck = nullptr;
    wxCommandLinkButton* m_pOneTimeLink = nullptr;
    wxCheckBox* m_pDailyCheck = nullptr;
    wxCommandLinkButton* m_pDailyLink = nullptr;
    wxCheckBox* m_pWeeklyCheck = nullptr;
    wxCommandLinkButton* m_pWeeklyLink = nullptr;
    wxCheckBox* m_pMonthlyCheck = nullptr;
    wxCommandLinkButton* m_pMonthlyLink = nullptr;
    wxWindow* m_pWhenRule = nullptr;  // shown while a kind is chosen

    wxStaticText* m_pOneTimeLabel = nullptr;
    wxDatePickerCtrl* m_pOneTimeDate = nullptr;
    wxTextCtrl* m_pOneTimeHourText = nullptr;
    wxSpinButton* m_pOneTimeHourSpin = nullptr;
    wxTextCtrl* m_pOneTimeMinuteText = nullptr;
    wxSpinButton* m_pOneTimeMinuteSpin = nullptr;

    wxStaticText* m_pDailyLabel = nullptr;
    wxCheckBox* m_pDailyRunOnceCheck = nullptr;
    wxCheckBox* m_pDailyRepeatCheck = nullptr;
    wxDatePickerCtrl* m_pDailyDate = nullptr;
    wxTextCtrl* m_pDailyHourText = nullptr;
    wxSpinButton* m_pDailyHourSpin = nullptr;
    wxTextCtrl* m_pDailyMinuteText = nullptr;
    wxSpinButton* m_pDailyMinuteSpin = nullptr;
    wxTextCtrl* m_pDailyIntervalHourText = nullptr;
    wxSpinButton* m_pDailyIntervalHourSpin = nullptr;
    wxTextCtrl* m_pDailyIntervalMinuteText = nullptr;
    wxSpinButton* m_pDailyIntervalMinuteSpin = nullptr;
    wxTextCtrl* m_pDailyRepeatDaysText = nullptr;
    wxStaticText* m_pDailyDaysUnit = nullptr;
    wxSizer* m_pDailyStep = nullptr;  // the repeat step's row under the Repeat box

    wxStaticText* m_pWeeklyLabel = nullptr;
    wxCheckBox* m_pWeeklyRunOnceCheck = nullptr;
    wxCheckBox* m_pWeeklyRepeatCheck = nullptr;
    wxDatePickerCtrl* m_pWeeklyDate = nullptr;
    wxTextCtrl* m_pWeeklyHourText = nullptr;
    wxSpinButton* m_pWeeklyHourSpin = nullptr;
    wxTextCtrl* m_pWeeklyMinuteText = nullptr;
    wxSpinButton* m_pWeeklyMinuteSpin = nullptr;
    wxTextCtrl* m_pWeeklyIntervalHourText = nullptr;
    wxSpinButton* m_pWeeklyIntervalHourSpin = nullptr;
    wxTextCtrl* m_pWeeklyIntervalMinuteText = nullptr;
    wxSpinButton* m_pWeeklyIntervalMinuteSpin = nullptr;
    wxTextCtrl* m_pWeeklyRepeatWeeksText = nullptr;
    wxStaticText* m_pWeeklyWeeksOnLabel = nullptr;
    wxSizer* m_pWeeklyStep = nullptr;
    wxCheckBox* m_pMondayCheck = nullptr;
    wxCheckBox* m_pTuesdayCheck = nullptr;
    wxCheckBox* m_pWednesdayCheck = nullptr;
    wxCheckBox* m_pThursdayCheck = nullptr;
    wxCheckBox* m_pFridayCheck = nullptr;
    wxCheckBox* m_pSaturdayCheck = nullptr;
    wxCheckBox* m_pSundayCheck = nullptr;

    wxStaticText* m_pMonthlyLabel = nullptr;
    wxDatePickerCtrl* m_pMonthlyDate = nullptr;
    wxTextCtrl* m_pMonthlyHourText = nullptr;
    wxSpinButton* m_pMonthlyHourSpin = nullptr;
    wxTextCtrl* m_pMonthlyMinuteText = nullptr;
    wxSpinButton* m_pMonthlyMinuteSpin = nullptr;
    wxCheckBox* m_pJanuaryCheck = nullptr;
    wxCheckBox* m_pFebruaryCheck = nullptr;
    wxCheckBox* m_pMarchCheck = nullptr;
    wxCheckBox* m_pAprilCheck = nullptr;
    wxCheckBox* m_pMayCheck = nullptr;
    wxCheckBox* m_pJuneCheck = nullptr;
    wxCheckBox* m_pJulyCheck = nullptr;
    wxCheckBox* m_pAugustCheck = nullptr;
    wxCheckBox* m_pSeptemberCheck = nullptr;
    wxCheckBox* m_pOctoberCheck = nullptr;
    wxCheckBox* m_pNovemberCheck = nullptr;
    wxCheckBox* m_pDecemberCheck = nullptr;
    wxTextCtrl* m_pMonthDaysText = nullptr;     // hidden: holds the ticked days, "1,15"
    std::vector<wxCheckBox*> m_MonthDayChecks;  // days 1 to 31

    // The rows of each kind, shown only while that kind is chosen.
    wxSizer* m_pOneTimeSection = nullptr;
    wxSizer* m_pDailySection = nullptr;
    wxSizer* m_pWeeklySection = nullptr;
    wxSizer* m_pMonthlySection = nullptr;

    wxStaticText* m_WhenNote = nullptr;  // what the When page still lacks, under its rows
    wxSizer* m_WhenNoteRow = nullptr;  // the note after an information mark
    wxButton* m_pWhenCancelButton = nullptr;
    wxButton* m_pWhenBackButton = nullptr;
    wxButton* m_pSaveButton = nullptr;

private:
    void BuildBasics();
    void BuildWhat();
    void BuildWhen();
    void ConnectEvents();

    std::vector<std::function<void()>> m_Unbind;
};
