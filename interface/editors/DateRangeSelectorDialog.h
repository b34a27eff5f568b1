#pragma once

#include "core/common/DateRange.h"
#include "interface/editors/DateRangeSelectorDialogBase.h"

class wxButton;
class wxChoice;
class wxDatePickerCtrl;
class wxGenericCalendarCtrl;

// Opened on the caller's range (either date invalid: on "Today"). After SAVE (wxID_OK)
// m_StartDate and m_EndDate hold the first and the last day shown, at 00:00; the last
// day belongs to the range wholly. Closing the window leaves both invalid. GUI thread.
class DateRangeSelectorDialog : public DateRangeSelectorDialogBase {
public:
    DateRangeSelectorDialog(wxWindow* parent, const wxDateTime& start, const wxDateTime& end);

    wxDateTime m_StartDate;
    wxDateTime m_EndDate;

    // For tests and screenshots.
    wxChoice* GetRangeChoice() const { return m_RangeChoice; }
    wxGenericCalendarCtrl* GetStartCalendar() const { return m_StartCalendar; }
    wxGenericCalendarCtrl* GetEndCalendar() const { return m_EndCalendar; }
    wxButton* GetSaveButton() const { return m_SaveButton; }
    wxDatePickerCtrl* GetStartDateField() const { return m_StartDateField; }
    wxDatePickerCtrl* GetEndDateField() const { return m_EndDateField; }
    void ApplyPreset(int index);
    void ChangeStart(const wxDateTime& day);  // as a click on the start calendar
    void ChangeEnd(const wxDateTime& day);

protected:
    void OnRangeChoice(wxCommandEvent& event) override;
    void OnStartDateChanged(wxCalendarEvent& event) override;
    void OnEndDateChanged(wxCalendarEvent& event) override;
    void OnSave(wxCommandEvent& event) override;

private:
    void ShowRange(const DateRange& range);
    void LimitCalendars();
    void MarkRange();
};
