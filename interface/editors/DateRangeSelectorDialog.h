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
    // The days a calendar takes: from `Lower` (none: no bound) to `Upper`, both whole days.
    struct Limits {
        wxDateTime Lower;
        wxDateTime Upper;
        bool Takes(const wxDateTime& day) const;
    };

    void ShowRange(const DateRange& range);
    void LimitCalendars();
    void MarkRange();
    // The calendar's day back to the one it last took, when it moved to one it refuses.
    bool KeepWithinLimits(wxGenericCalendarCtrl* calendar, const Limits& limits, const wxDateTime& taken);

    // The calendars' limits are kept here, not in the calendars: a calendar hatches the
    // days outside its own limits, which reads as an error.
    Limits m_StartLimits;
    Limits m_EndLimits;
};
