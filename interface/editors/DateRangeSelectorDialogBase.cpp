#include "interface/editors/DateRangeSelectorDialogBase.h"

#include <array>
#include <iterator>

#include <wx/button.h>
#include <wx/calctrl.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/generic/calctrlg.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include "interface/art/SchemeColours.h"
#include "interface/art/UiFonts.h"
#include "platform/Clock.h"
#include "interface/common/DayPicker.h"
#include "interface/common/DialogParts.h"

namespace {

// The calendar events that change or pick a date (read when bound: the toolkit's event
// types are globals of its own).
std::array<wxEventTypeTag<wxCalendarEvent>, 5> CalendarEvents()
{
    return {wxEVT_CALENDAR_SEL_CHANGED, wxEVT_CALENDAR_DOUBLECLICKED, wxEVT_CALENDAR_DAY_CHANGED,
            wxEVT_CALENDAR_MONTH_CHANGED, wxEVT_CALENDAR_YEAR_CHANGED};
}

// Weeks start on Monday, as the program's day-first dates do. The neighbouring months' days
// stay blank: drawn, their grey would read as the days a calendar refuses.
long CalendarWeekStyle()
{
    return wxCAL_MONDAY_FIRST;
}

}  // namespace

DateRangeSelectorDialogBase::DateRangeSelectorDialogBase(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Select Date Range"), wxDefaultPosition, wxSize(500, 300), wxDEFAULT_DIALOG_STYLE,
               "DateRangeSelectorDialogBase")
{
    const int border = FromDIP(5);
    const wxFont bold = UiFont(11, wxFONTWEIGHT_BOLD);
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* choiceRow = new wxBoxSizer(wxHORIZONTAL);
    auto* label = new wxStaticText(this, wxID_ANY, _("Custom Date Range:"));
    label->SetFont(bold);
    choiceRow->Add(label, 0, wxALL | wxALIGN_CENTER_VERTICAL, border);
    choiceRow->AddStretchSpacer();
    const wxString presets[] = {_("Today"), _("Last 7 Days"), _("Last 30 Days"), _("Last 90 Days"),
                                _("Last 12 Months")};
    m_RangeChoice = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 5, presets);
    m_RangeChoice->SetFont(UiFont(11));
    choiceRow->Add(m_RangeChoice, 0, wxALL, border);
    top->Add(choiceRow, 0, wxEXPAND | wxALL, border);
    top->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, border);

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    auto column = [&](const wxString& title, wxDatePickerCtrl*& field, wxStaticText*& shown,
                      wxGenericCalendarCtrl*& calendar) {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        auto* heading = new wxStaticText(this, wxID_ANY, title);
        heading->SetFont(bold);
        sizer->Add(heading, 0, wxALL, border);
        // The field only holds the calendar's day; a greyed entry with a drop-down button
        // would read as a control that is off. Its day is shown as text, under the heading.
        field = new DayPicker(this, wxDefaultDateTime, wxDP_DEFAULT | wxDP_SHOWCENTURY);
        field->SetFont(bold);
        field->Disable();
        field->Hide();
        sizer->Add(field, 0, wxEXPAND | wxALL, border);
        shown = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, "ShownDate");
        shown->SetFont(UiFont(11));
        sizer->Add(shown, 0, wxLEFT | wxRIGHT | wxBOTTOM, border);
        calendar = new wxGenericCalendarCtrl(this, wxID_ANY, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                                             wxCAL_SHOW_HOLIDAYS | CalendarWeekStyle());
        calendar->SetFont(bold);
        sizer->Add(calendar, 1, wxEXPAND | wxALL, border);
        // The columns are no rows of their own: no border of theirs, so the headings start
        // under "Custom Date Range:" and SAVE follows the calendars with the rows' borders only.
        middle->Add(sizer, 1, wxEXPAND);
    };
    column(_("START DATE"), m_StartDateField, m_StartDateText, m_StartCalendar);
    column(_("END DATE"), m_EndDateField, m_EndDateText, m_EndCalendar);
    top->Add(middle, 1, wxEXPAND | wxALL, border);

    // Cancel before SAVE at the row's end, in the desktop's order; Cancel keeps the range.
    auto* saveRow = new wxBoxSizer(wxHORIZONTAL);
    saveRow->AddStretchSpacer();
    m_CancelButton = new DialogParts::BorderlessButton(this, _("Cancel"), 0, "CancelButton", wxID_CANCEL);
    saveRow->Add(m_CancelButton, 0, wxALL, border);
    m_SaveButton = new DialogParts::BorderlessButton(this, _("SAVE"), 0, "SaveButton");
    m_SaveButton->SetDefault();
    saveRow->Add(m_SaveButton, 0, wxALL, border);
    top->Add(saveRow, 0, wxEXPAND | wxALL, border);

    SetSizer(top);
    SetSize(ConvertDialogToPixels(wxSize(500, 300)));
    Fit();
    Centre(wxBOTH);

    m_RangeChoice->Bind(wxEVT_CHOICE, &DateRangeSelectorDialogBase::OnRangeChoice, this);
    for (const auto& type : CalendarEvents()) {
        m_StartCalendar->Bind(type, &DateRangeSelectorDialogBase::OnStartDateChanged, this);
        m_EndCalendar->Bind(type, &DateRangeSelectorDialogBase::OnEndDateChanged, this);
    }
    m_SaveButton->Bind(wxEVT_BUTTON, &DateRangeSelectorDialogBase::OnSave, this);
}

DateRangeSelectorDialogBase::~DateRangeSelectorDialogBase()
{
    m_RangeChoice->Unbind(wxEVT_CHOICE, &DateRangeSelectorDialogBase::OnRangeChoice, this);
    for (const auto& type : CalendarEvents()) {
        m_StartCalendar->Unbind(type, &DateRangeSelectorDialogBase::OnStartDateChanged, this);
        m_EndCalendar->Unbind(type, &DateRangeSelectorDialogBase::OnEndDateChanged, this);
    }
    m_SaveButton->Unbind(wxEVT_BUTTON, &DateRangeSelectorDialogBase::OnSave, this);
}
