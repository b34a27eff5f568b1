#pragma once

#include <wx/datetime.h>

// Local calendar arithmetic for the schedules. Elapsed time is counted in
// milliseconds since the epoch (ToMs/FromMs); calendar dates move by whole days
// and keep the clock time, whatever daylight saving does in between.

inline long long ToMs(const wxDateTime& time)
{
    return time.GetValue().GetValue();
}

inline wxDateTime FromMs(long long ms)
{
    return wxDateTime(wxLongLong(ms));
}

// 0 Monday ... 6 Sunday.
inline int MondayIndex(const wxDateTime& time)
{
    return (static_cast<int>(time.GetWeekDay()) + 6) % 7;
}

struct CalendarDate {
    int Year = 1970;
    int Month = 0;  // 0 January ... 11 December
    int Day = 1;

    static CalendarDate Of(const wxDateTime& time)
    {
        const wxDateTime::Tm tm = time.GetTm();
        return {tm.year, static_cast<int>(tm.mon), tm.mday};
    }

    // Noon is never skipped or repeated by a daylight-saving change.
    wxDateTime Noon() const
    {
        return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(Day), static_cast<wxDateTime::Month>(Month), Year, 12);
    }

    CalendarDate AddDays(int days) const
    {
        wxDateTime noon = Noon();
        noon.Add(wxDateSpan::Days(days));
        return Of(noon);
    }

    int SundayIndex() const { return static_cast<int>(Noon().GetWeekDay()); }  // 0 Sunday ... 6 Saturday
    int MondayIndex() const { return (SundayIndex() + 6) % 7; }
};

// The local time on `date` at the hour, minute and second of `timeOfDay`.
inline wxDateTime At(const CalendarDate& date, const wxDateTime& timeOfDay)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(date.Day), static_cast<wxDateTime::Month>(date.Month),
                      date.Year, static_cast<wxDateTime::wxDateTime_t>(timeOfDay.GetHour()),
                      static_cast<wxDateTime::wxDateTime_t>(timeOfDay.GetMinute()),
                      static_cast<wxDateTime::wxDateTime_t>(timeOfDay.GetSecond()));
}

inline wxDateTime Midnight(const CalendarDate& date)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(date.Day), static_cast<wxDateTime::Month>(date.Month),
                      date.Year);
}
