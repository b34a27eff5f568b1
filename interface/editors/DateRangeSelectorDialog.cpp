#include "interface/editors/DateRangeSelectorDialog.h"

#include <array>
#include <iterator>

#include <wx/button.h>
#include <wx/calctrl.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/generic/calctrlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/translation.h>

#include "core/common/Formatting.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/UiFonts.h"
#include "platform/Clock.h"
#include "interface/common/DayPicker.h"
#include "interface/common/DialogParts.h"

namespace {

const DateRange::Preset kPresets[] = {DateRange::Preset::Today, DateRange::Preset::Last7Days,
                                      DateRange::Preset::Last30Days, DateRange::Preset::Last90Days,
                                      DateRange::Preset::Last12Months};

}  // namespace

DateRangeSelectorDialog::DateRangeSelectorDialog(wxWindow* parent, const wxDateTime& start, const wxDateTime& end)
    : DateRangeSelectorDialogBase(parent)
{
    ApplySchemeBackground(this);
    ApplyAccentBackground(m_SaveButton);
    ApplyAccentBackground(m_CancelButton);
    // The weekday names in the text's colour on the calendar's own ground: a heading, not a
    // coloured bar, and not the grey of a refused day. Weekends a shade lighter than the
    // working days: set apart, not alarming, and darker than the refused days' grey.
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    const wxColour weekend((text.Red() + 0x70) / 2, (text.Green() + 0x70) / 2, (text.Blue() + 0x70) / 2);
    for (wxGenericCalendarCtrl* calendar : {m_StartCalendar, m_EndCalendar}) {
        calendar->SetHeaderColours(text, calendar->GetBackgroundColour());
        calendar->SetHolidayColours(weekend, calendar->GetBackgroundColour());
    }
    Refresh();
    if (start.IsValid() && end.IsValid()) {
        m_RangeChoice->SetSelection(wxNOT_FOUND);
        ShowRange(DateRange::Days(start, end));
    } else {
        m_RangeChoice->SetSelection(0);
        ShowRange(DateRange::FromPreset(DateRange::Preset::Today, Clock::Get().Now()));
    }
    LimitCalendars();
}

bool DateRangeSelectorDialog::Limits::Takes(const wxDateTime& day) const
{
    const wxDateTime date = StartOfDay(day);
    return date.IsValid() && (!Lower.IsValid() || !date.IsEarlierThan(StartOfDay(Lower))) &&
           (!Upper.IsValid() || !date.IsLaterThan(StartOfDay(Upper)));
}

void DateRangeSelectorDialog::ShowRange(const DateRange& range)
{
    // A preset is never refused: the limits follow the dates it sets (LimitCalendars).
    m_StartCalendar->SetDate(range.GetFirstDay());
    m_EndCalendar->SetDate(range.GetLastDay());
    m_StartDateField->SetValue(m_StartCalendar->GetDate());
    m_EndDateField->SetValue(m_EndCalendar->GetDate());
}

void DateRangeSelectorDialog::LimitCalendars()
{
    // Neither calendar offers a day to come: no backup, test or report lies there.
    const wxDateTime now = Clock::Get().Now();
    m_StartLimits = {wxDefaultDateTime, now};
    m_EndLimits = {StartOfDay(m_StartCalendar->GetDate()), now};
    MarkRange();
}

bool DateRangeSelectorDialog::KeepWithinLimits(wxGenericCalendarCtrl* calendar, const Limits& limits,
                                               const wxDateTime& taken)
{
    if (limits.Takes(calendar->GetDate()) || !taken.IsValid())
        return false;
    calendar->SetDate(taken);
    MarkRange();  // the month shown may have changed and come back
    return true;
}

void DateRangeSelectorDialog::MarkRange()
{
    // The days between the start and the end, both calendars alike, in a deep shade of the
    // selection's colour, the two ends ringed in it: the chosen span reads as one, from its
    // first day to its last. (The calendar grounds only a day's digits, so a tinted ground
    // would read as patches.)
    // The days a calendar refuses are drawn as the desktop draws what cannot be chosen.
    const wxDateTime first = StartOfDay(m_StartCalendar->GetDate());
    const wxDateTime last = StartOfDay(m_EndCalendar->GetDate());
    const wxColour refused = wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    for (wxGenericCalendarCtrl* calendar : {m_StartCalendar, m_EndCalendar}) {
        const Limits& limits = calendar == m_StartCalendar ? m_StartLimits : m_EndLimits;
        const wxColour pick = calendar->GetHighlightColourBg();
        const wxColour within(pick.Red() * 3 / 4, pick.Green() * 3 / 4, pick.Blue() * 3 / 4);
        const wxDateTime shown = calendar->GetDate();
        const wxDateTime::wxDateTime_t days = wxDateTime::GetNumberOfDays(shown.GetMonth(), shown.GetYear());
        for (wxDateTime::wxDateTime_t day = 1; day <= days; ++day) {
            const wxDateTime date(day, shown.GetMonth(), shown.GetYear());
            auto* attr = new wxCalendarDateAttr();
            // A weekend inside the span takes the span's shade: the calendar paints a
            // holiday's colour over a day's own.
            const bool inside = first.IsValid() && last.IsValid() && date.IsBetween(first, last);
            const bool taken = limits.Takes(date);
            attr->SetHoliday(taken && !inside && !date.IsWorkDay());  // the weekend mark that a reset would drop
            if (!taken)
                attr->SetTextColour(refused);
            else if (inside)
                attr->SetTextColour(within);
            if (inside && (date.IsSameDate(first) || date.IsSameDate(last))) {
                attr->SetBorder(wxCAL_BORDER_ROUND);
                attr->SetBorderColour(pick);
            }
            calendar->SetAttr(day, attr);
        }
        // The calendar paints the marks only when it paints, and marks alone do not repaint it.
        calendar->Refresh();
    }
    m_StartDateText->SetLabel(ShownDate(m_StartDateField->GetValue()));
    m_EndDateText->SetLabel(ShownDate(m_EndDateField->GetValue()));
}

void DateRangeSelectorDialog::ApplyPreset(int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(kPresets)))
        return;
    m_RangeChoice->SetSelection(index);
    ShowRange(DateRange::FromPreset(kPresets[index], Clock::Get().Now()));
    LimitCalendars();
}

void DateRangeSelectorDialog::ChangeStart(const wxDateTime& day)
{
    if (!day.IsValid() || !m_StartLimits.Takes(day))
        return;
    m_StartCalendar->SetDate(day);
    m_StartDateField->SetValue(m_StartCalendar->GetDate());
    m_RangeChoice->SetSelection(wxNOT_FOUND);
    // An end before the new start moves to it, so the dialog never shows an empty range.
    if (m_EndCalendar->GetDate().IsEarlierThan(StartOfDay(m_StartCalendar->GetDate()))) {
        m_EndCalendar->SetDate(m_StartCalendar->GetDate());
        m_EndDateField->SetValue(m_EndCalendar->GetDate());
    }
    LimitCalendars();
}

void DateRangeSelectorDialog::ChangeEnd(const wxDateTime& day)
{
    if (!day.IsValid() || !m_EndLimits.Takes(day))
        return;
    m_EndCalendar->SetDate(day);
    m_EndDateField->SetValue(m_EndCalendar->GetDate());
    m_RangeChoice->SetSelection(wxNOT_FOUND);
    MarkRange();
}

void DateRangeSelectorDialog::OnRangeChoice(wxCommandEvent& event)
{
    ApplyPreset(m_RangeChoice->GetSelection());
}

void DateRangeSelectorDialog::OnStartDateChanged(wxCalendarEvent& event)
{
    if (!KeepWithinLimits(m_StartCalendar, m_StartLimits, m_StartDateField->GetValue()))
        ChangeStart(m_StartCalendar->GetDate());
}

void DateRangeSelectorDialog::OnEndDateChanged(wxCalendarEvent& event)
{
    if (!KeepWithinLimits(m_EndCalendar, m_EndLimits, m_EndDateField->GetValue()))
        ChangeEnd(m_EndCalendar->GetDate());
}

void DateRangeSelectorDialog::OnSave(wxCommandEvent& event)
{
    m_StartDate = StartOfDay(m_StartDateField->GetValue());
    m_EndDate = StartOfDay(m_EndDateField->GetValue());
    EndModal(wxID_OK);
}
