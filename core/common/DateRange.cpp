#include "core/common/DateRange.h"

#include <wx/translation.h>

#include "core/common/Formatting.h"

wxDateTime StartOfDay(const wxDateTime& moment)
{
    if (!moment.IsValid())
        return wxDateTime();
    // Built from the broken-down date rather than by subtracting the time of day, which
    // would be an hour off on the day a clock change happens before the moment.
    const wxDateTime::Tm tm = moment.GetTm();
    return wxDateTime(tm.mday, tm.mon, tm.year, 0, 0, 0, 0);
}

wxDateTime AddDays(const wxDateTime& moment, int days)
{
    if (!moment.IsValid())
        return wxDateTime();
    // wxDateSpan adds to the broken-down date; normalise at noon so no clock change can
    // move the result onto a neighbouring day, then take that day's midnight.
    wxDateTime noon = StartOfDay(moment);
    noon.SetHour(12);
    noon.Add(wxDateSpan::Days(days));
    return StartOfDay(noon);
}

DateRange DateRange::Days(const wxDateTime& first, const wxDateTime& last)
{
    DateRange range;
    if (!first.IsValid() || !last.IsValid())
        return range;
    range.m_first = StartOfDay(first);
    range.m_last = StartOfDay(last);
    return range;
}

DateRange DateRange::FromPreset(Preset preset, const wxDateTime& now)
{
    int days = 0;
    switch (preset) {
    case Preset::Today: days = 0; break;
    case Preset::Last7Days: days = 7; break;
    case Preset::Last30Days: days = 30; break;
    case Preset::Last90Days: days = 90; break;
    case Preset::Last12Months: days = 365; break;
    }
    return Days(AddDays(now, -days), now);
}

bool DateRange::IsEmpty() const
{
    return !IsAllTime() && m_last.IsEarlierThan(m_first);
}

wxDateTime DateRange::GetEnd() const
{
    return IsAllTime() ? wxDateTime() : AddDays(m_last, 1);
}

bool DateRange::Contains(const wxDateTime& moment) const
{
    if (IsAllTime())
        return true;
    if (!moment.IsValid() || IsEmpty())
        return false;
    return !moment.IsEarlierThan(m_first) && moment.IsEarlierThan(GetEnd());
}

wxString DateRange::Describe() const
{
    if (IsAllTime())
        return _("ALL TIME");
    return ShownDateRange(m_first, m_last);
}

bool DateRange::operator==(const DateRange& other) const
{
    if (IsAllTime() || other.IsAllTime())
        return IsAllTime() == other.IsAllTime();
    return m_first == other.m_first && m_last == other.m_last;
}
