#pragma once

#include <wx/calctrl.h>
#include <wx/datetime.h>
#include <wx/dialog.h>

class wxButton;
class wxChoice;
class wxDatePickerCtrl;
class wxStaticText;
class wxGenericCalendarCtrl;

// "Select Date Range": a period of whole days, by one of five presets or on two
// calendars. The start calendar refuses days after today, the end calendar days before
// the start. The layout; the behaviour is DateRangeSelectorDialog's.
class DateRangeSelectorDialogBase : public wxDialog {
public:
    explicit DateRangeSelectorDialogBase(wxWindow* parent);
    ~DateRangeSelectorDialogBase() override;

protected:
    virtual void OnRangeChoice(wxCommandEvent& event) { event.Skip(); }
    virtual void OnStartDateChanged(wxCalendarEvent& event) { event.Skip(); }
    virtual void OnEndDateChanged(wxCalendarEvent& event) { event.Skip(); }
    virtual void OnSave(wxCommandEvent& event) { event.Skip(); }

    wxChoice* m_RangeChoice = nullptr;
    wxDatePickerCtrl* m_StartDateField = nullptr;
    wxStaticText* m_StartDateText = nullptr;  // the field's day, as the column shows it
    wxGenericCalendarCtrl* m_StartCalendar = nullptr;
    wxDatePickerCtrl* m_EndDateField = nullptr;
    wxStaticText* m_EndDateText = nullptr;
    wxGenericCalendarCtrl* m_EndCalendar = nullptr;
    wxButton* m_SaveButton = nullptr;
    wxButton* m_CancelButton = nullptr;
};
