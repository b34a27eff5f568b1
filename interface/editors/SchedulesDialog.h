#pragma once

#include <vector>

#include "core/jobs/ScheduleEditorModel.h"
#include "interface/editors/SchedulesDialogBase.h"

// The schedule editor: the job editor makes one and reuses it for every schedule. It is
// prepared for a new schedule or for an existing one (then loaded), shown modally, and
// after wxID_OK hands back one working record: the backup record when a backup type is
// chosen, else the test record. GUI thread.
class SchedulesDialog : public SchedulesDialogBase {
public:
    explicit SchedulesDialog(wxWindow* parent);

    void NewSchedule(wxWindow* parent, const std::vector<BackupSchedule>& backups,
                     const std::vector<TestSchedule>& tests);
    void PrepareEdit(wxWindow* parent, const std::vector<BackupSchedule>& backups,
                     const std::vector<TestSchedule>& tests);
    void LoadBackupSchedule(const BackupSchedule& schedule);
    void LoadTestSchedule(const TestSchedule& schedule);
    bool IsBackupTypeChosen() const;
    bool IsTestChosen() const;
    const BackupSchedule& GetBackupSchedule() const { return m_Model.GetBackupSchedule(); }
    const TestSchedule& GetTestSchedule() const { return m_Model.GetTestSchedule(); }
    void SelectPage(SchedulePage page);  // without page-change events

protected:
    // Save takes the When page only when it is complete; the note beside it says what is missing.
    void OnUpdateUI(wxUpdateUIEvent& event) override;
    // What the chosen kind's rows still lack, one line a refusal; empty with no kind chosen.
    static wxString MissingWhen(ScheduleWhen when);
    void OnTitleTextChanged(wxCommandEvent& event) override;
    void OnCancel(wxCommandEvent& event) override;
    void OnValidateBasicsPage(wxCommandEvent& event) override;
    void OnFullBackupChecked(wxCommandEvent&) override { ChooseType(m_pFullBackupCheck); }
    void OnMirrorBackupChecked(wxCommandEvent&) override { ChooseType(m_pMirrorBackupCheck); }
    void OnMirrorOnlyChangesChecked(wxCommandEvent&) override { Uncheck(m_pKeepMultipleVersionsCheck); }
    void OnKeepMultipleVersionsChecked(wxCommandEvent&) override { Uncheck(m_pMirrorOnlyChangesCheck); }
    void OnDifferentialBackupChecked(wxCommandEvent&) override { ChooseType(m_pDifferentialBackupCheck); }
    void OnIncrementalBackupChecked(wxCommandEvent&) override { ChooseType(m_pIncrementalBackupCheck); }
    void OnBackupTestChecked(wxCommandEvent&) override { ChooseType(m_pBackupTestCheck); }
    void OnTestMostRecentChecked(wxCommandEvent&) override { Uncheck(m_pTestAllCheck); }
    void OnTestAllChecked(wxCommandEvent&) override { Uncheck(m_pTestMostRecentCheck); }
    void OnWhatBack(wxCommandEvent&) override { SelectPage(SchedulePage::Basics); }
    void OnValidateWhatPage(wxCommandEvent& event) override;
    void OnOneTimeChecked(wxCommandEvent&) override { ChooseKind(m_pOneTimeCheck, false); }
    void OnOneTimeLinkClicked(wxCommandEvent&) override { ChooseKind(m_pOneTimeCheck, true); }
    void OnDailyChecked(wxCommandEvent&) override { ChooseKind(m_pDailyCheck, false); }
    void OnDailyLinkClicked(wxCommandEvent&) override { ChooseKind(m_pDailyCheck, true); }
    void OnWeeklyChecked(wxCommandEvent&) override { ChooseKind(m_pWeeklyCheck, false); }
    void OnWeeklyLinkClicked(wxCommandEvent&) override { ChooseKind(m_pWeeklyCheck, true); }
    void OnMonthlyChecked(wxCommandEvent&) override { ChooseKind(m_pMonthlyCheck, false); }
    void OnMonthlyLinkClicked(wxCommandEvent&) override { ChooseKind(m_pMonthlyCheck, true); }
    void OnOneTimeHourText(wxCommandEvent&) override { TimeTyped(m_pOneTimeHourText, m_pOneTimeHourSpin, 23); }
    void OnOneTimeHourSpin(wxSpinEvent&) override { TimeSpun(m_pOneTimeHourText, m_pOneTimeHourSpin); }
    void OnOneTimeMinuteText(wxCommandEvent&) override { TimeTyped(m_pOneTimeMinuteText, m_pOneTimeMinuteSpin, 59); }
    void OnOneTimeMinuteSpin(wxSpinEvent&) override { TimeSpun(m_pOneTimeMinuteText, m_pOneTimeMinuteSpin); }
    void OnDailyRunOnceChecked(wxCommandEvent&) override { ChooseFrequency(false, false); }
    void OnDailyRepeatChecked(wxCommandEvent&) override { ChooseFrequency(false, true); }
    void OnDailyHourText(wxCommandEvent&) override { TimeTyped(m_pDailyHourText, m_pDailyHourSpin, 23); }
    void OnDailyHourSpin(wxSpinEvent&) override { TimeSpun(m_pDailyHourText, m_pDailyHourSpin); }
    void OnDailyMinuteText(wxCommandEvent&) override { TimeTyped(m_pDailyMinuteText, m_pDailyMinuteSpin, 59); }
    void OnDailyMinuteSpin(wxSpinEvent&) override { TimeSpun(m_pDailyMinuteText, m_pDailyMinuteSpin); }
    void OnDailyIntervalHourText(wxCommandEvent&) override
    {
        TimeTyped(m_pDailyIntervalHourText, m_pDailyIntervalHourSpin, 23);
    }
    void OnDailyIntervalHourSpin(wxSpinEvent&) override { TimeSpun(m_pDailyIntervalHourText, m_pDailyIntervalHourSpin); }
    void OnDailyIntervalMinuteText(wxCommandEvent&) override
    {
        TimeTyped(m_pDailyIntervalMinuteText, m_pDailyIntervalMinuteSpin, 59);
    }
    void OnDailyIntervalMinuteSpin(wxSpinEvent&) override
    {
        TimeSpun(m_pDailyIntervalMinuteText, m_pDailyIntervalMinuteSpin);
    }
    void OnWeeklyRunOnceChecked(wxCommandEvent&) override { ChooseFrequency(true, false); }
    void OnWeeklyRepeatChecked(wxCommandEvent&) override { ChooseFrequency(true, true); }
    void OnWeeklyHourText(wxCommandEvent&) override { TimeTyped(m_pWeeklyHourText, m_pWeeklyHourSpin, 23); }
    void OnWeeklyHourSpin(wxSpinEvent&) override { TimeSpun(m_pWeeklyHourText, m_pWeeklyHourSpin); }
    void OnWeeklyMinuteText(wxCommandEvent&) override { TimeTyped(m_pWeeklyMinuteText, m_pWeeklyMinuteSpin, 59); }
    void OnWeeklyMinuteSpin(wxSpinEvent&) override { TimeSpun(m_pWeeklyMinuteText, m_pWeeklyMinuteSpin); }
    void OnWeeklyIntervalHourText(wxCommandEvent&) override
    {
        TimeTyped(m_pWeeklyIntervalHourText, m_pWeeklyIntervalHourSpin, 23);
    }
    void OnWeeklyIntervalHourSpin(wxSpinEvent&) override
    {
        TimeSpun(m_pWeeklyIntervalHourText, m_pWeeklyIntervalHourSpin);
    }
    void OnWeeklyIntervalMinuteText(wxCommandEvent&) override
    {
        TimeTyped(m_pWeeklyIntervalMinuteText, m_pWeeklyIntervalMinuteSpin, 59);
    }
    void OnWeeklyIntervalMinuteSpin(wxSpinEvent&) override
    {
        TimeSpun(m_pWeeklyIntervalMinuteText, m_pWeeklyIntervalMinuteSpin);
    }
    void OnMonthlyHourText(wxCommandEvent&) override { TimeTyped(m_pMonthlyHourText, m_pMonthlyHourSpin, 23); }
    void OnMonthlyHourSpin(wxSpinEvent&) override { TimeSpun(m_pMonthlyHourText, m_pMonthlyHourSpin); }
    void OnMonthlyMinuteText(wxCommandEvent&) override { TimeTyped(m_pMonthlyMinuteText, m_pMonthlyMinuteSpin, 59); }
    void OnMonthlyMinuteSpin(wxSpinEvent&) override { TimeSpun(m_pMonthlyMinuteText, m_pMonthlyMinuteSpin); }
    void OnWhenBack(wxCommandEvent&) override { SelectPage(SchedulePage::What); }
    void OnSave(wxCommandEvent& event) override;

private:
    // Grows the window to its pages' heights, within the screen.
    void GrowToPages();
    void Prepare(wxWindow* parent);
    static void Uncheck(wxCheckBox* box);
    void ChooseType(wxCheckBox* chosen);
    void ChooseKind(wxCheckBox* chosen, bool fromLink);
    void ChooseFrequency(bool weekly, bool repeat);
    void TimeTyped(wxTextCtrl* text, wxSpinButton* spin, int maximum);
    void TimeSpun(wxTextCtrl* text, wxSpinButton* spin);
    void EnableWhenSections();
    void ShowCountUnits();  // "day" or "days" as the counts read
    void TickMonthDays();   // the day grid from the hidden days field
    void WriteMonthDays();  // and back
    void ShowWhenSections();  // only the chosen kind's rows
    void ShowKindMarks();     // the radio mark of each kind's link
    void ShowWhat(const ScheduleWhat& what, bool test);
    void ShowWhen(const ScheduleWhen& when);
    ScheduleWhat ReadWhat() const;
    ScheduleWhen ReadWhen() const;
    void ShowPrompt(const SchedulePrompt& prompt, bool whatPage);
    wxWindow* TargetWindow(ScheduleTarget target);
    void SetUpValidators();

    ScheduleEditorModel m_Model;
};
