#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

// A period of whole local calendar days, first and last day included. The bounds are
// computed with calendar arithmetic on the local date, so a range keeps its days across
// daylight-saving changes (a 23- or 25-hour day is still one day). A default range is
// "all time" and holds every moment. A range whose last day is before its first holds
// nothing. Value type; every function is reentrant.
class DateRange {
public:
    enum class Preset { Today, Last7Days, Last30Days, Last90Days, Last12Months };

    DateRange() = default;  // all time

    // The days of `first` and `last` (their times of day are ignored). An invalid date
    // on either side gives "all time".
    static DateRange Days(const wxDateTime& first, const wxDateTime& last);
    // A preset ending with the day of `now`; "Last N Days" starts N days before it,
    // "Last 12 Months" 365 days before it.
    static DateRange FromPreset(Preset preset, const wxDateTime& now);

    bool IsAllTime() const { return !m_first.IsValid(); }
    bool IsEmpty() const;  // last day before the first
    bool Contains(const wxDateTime& moment) const;

    wxDateTime GetFirstDay() const { return m_first; }  // 00:00 local; invalid for all time
    wxDateTime GetLastDay() const { return m_last; }    // 00:00 local; invalid for all time
    wxDateTime GetStart() const { return m_first; }     // first moment held
    wxDateTime GetEnd() const;                          // 00:00 of the day after the last: not held

    // "ALL TIME", else the two days joined by " - ".
    wxString Describe() const;

    bool operator==(const DateRange& other) const;

private:
    wxDateTime m_first;
    wxDateTime m_last;
};

// 00:00 local time of the calendar day holding `moment` (invalid stays invalid).
wxDateTime StartOfDay(const wxDateTime& moment);
// 00:00 local time of the day `days` calendar days after (negative: before) that of `moment`.
wxDateTime AddDays(const wxDateTime& moment, int days);
