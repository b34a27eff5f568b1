#pragma once

#include <cstdint>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

// The text forms of dates, times, durations, sizes and numbers, and small text utilities.
// The forms appear in the interface, in log and archive file names and in stored files, so
// they never change; only the shown date-times and times take the interface language's
// clock (its catalogue gives the form: English keeps the 12-hour forms below, German
// "05.03.2024, 13:05"). Date-times are broken down in local time. Every function is
// reentrant and may be called from any thread.

wxString FormatDate(const wxDateTime& time);          // 05/03/2024 (day first)
wxString FormatDateTime(const wxDateTime& time);      // 05/03/2024 - 01:05 PM (00:07 is 12:07 AM), shown
wxString FormatTime(const wxDateTime& time);          // 09:04:09PM (00:07:00 is 12:07:00AM), shown
// 05/03/2024 - 01:05 PM in every language; 00:07 stays 00:07 AM as such texts were always
// written, so a stored text keeps matching the one made again.
wxString FormatStoredDateTime(const wxDateTime& time);
wxString FormatDuration(int32_t seconds);         // 01:02:05; hours are not limited to two digits
wxString CurrentTimestamp();                      // FormatTimestamp of Clock::Get().Now()
wxString FormatTimestamp(const wxDateTime& time); // 05-03-2024-14-07-09 (24-hour)
wxString FormatSize(int64_t bytes);               // 1.50 KB, 117.74 MB, 5.00 GB (single-precision scaling)

// The forms the interface shows, in the interface language: its catalogue gives the words,
// the decimal sign, the digit grouping and the date and time forms. Stored texts keep the
// forms above.
wxString ShownDecimalSign();                 // "." (German ",")
wxString ShownCount(uint64_t value);         // 1,234,567 (German 1.234.567)
wxString ShownSize(int64_t bytes);           // 0 bytes, 1 byte, 1023 bytes, 1.0 KB, 654.3 KB, 1.6 MB (units of 1024)
wxString ShownPercent(double percent);       // 83%, 100%; one decimal only near 0 and 100: 0.4%, 99.7%
wxString ShownPercentNumber(double percent); // ShownPercent's number alone, for a column headed "(%)": 83, 99.7
wxString ShownFixed2(double value);          // 83.33, 1,234.50 (German 83,33, 1.234,50): two decimals, rounded
wxString ShownDate(const wxDateTime& time);  // 24/12/2026 (German 24.12.2026)
wxString ShownDateForm();                    // ShownDate's form: "%d/%m/%Y" (German "%d.%m.%Y")
wxString ShownTime(const wxDateTime& time);  // 06:30 PM (German 18:30)
wxString ShownDateRange(const wxDateTime& first, const wxDateTime& last);  // one date for one day
wxString ShownDuration(int64_t seconds);     // under 1 s, 59 s, 1 min, 1 min 5 s, 1 h, 2 h 3 min, 1 day 2 h
wxString ShownCountdown(int64_t seconds);    // 0:59, 1:00, 1:00:00
// A stored time of day, "06:30:55PM" or "18:30:55", as ShownTime gives it; any other text as stored.
wxString ShownStoredTime(const wxString& stored);
// A stored "hh:mm:ss" duration as ShownDuration gives it; any other text as stored.
wxString ShownStoredDuration(const wxString& stored);

wxString NumberToString(uint64_t value);
// Decimal like strtoull: leading white space, one optional sign (minus negates modulo
// 2^64), digits up to the first non-digit. 0 when no digit is read or the value overflows.
uint64_t StringToUInt64(const wxString& text);
wxString BoolToString(bool value);         // "1" / "0"
bool StringToBool(const wxString& text);   // false only for the empty text and exactly "0"

wxString ReplaceSpacesAndColons(const wxString& text);
bool ContainsInvalidNameChars(const wxString& name);  // any of / : ? * " < > |  (not the backslash)

// `count` letters a-z from the platform's secure random source, so names made at the
// same moment on different threads do not repeat. Empty for count <= 0. Throws
// std::runtime_error only when the random source fails.
wxString RandomLetters(int count);

// Extension items of a filter text such as "*.jpg,*.png": item k runs from the k-th dot
// to just before the k-th comma; nothing is trimmed.
std::vector<wxString> ParseExtensionList(const wxString& filter);
// Comma-separated numbers, each read with StringToUInt64 and cut to 32 bits; "" gives [0].
std::vector<int32_t> ParseNumberList(const wxString& text);
// True when "." + the text after the file name's last dot is an item of the filter
// (case-sensitive); a name without a dot has the empty extension.
bool ExtensionInList(const wxString& path, const wxString& filter);
