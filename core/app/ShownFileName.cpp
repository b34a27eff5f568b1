#include "core/app/ShownFileName.h"

#include <wx/datetime.h>
#include <wx/regex.h>
#include <wx/translation.h>

#include <set>

#include "core/common/Formatting.h"

namespace {

// A name's end after a blank or an underscore: an archive's day-month-year-hours-minutes-
// seconds, or a log's year-month-day-hours_minutes_seconds.
const wxRegEx& ArchiveStamp()
{
    thread_local const wxRegEx stamp("[_ ]([0-9]{2})-([0-9]{2})-([0-9]{4})-([0-9]{2})-([0-9]{2})-([0-9]{2})$", wxRE_ADVANCED);
    return stamp;
}

const wxRegEx& LogStamp()
{
    thread_local const wxRegEx stamp("[_ ]([0-9]{4})-([0-9]{2})-([0-9]{2})-([0-9]{2})_([0-9]{2})_([0-9]{2})$", wxRE_ADVANCED);
    return stamp;
}

// The time of a stamp's parts (day, month, year, hours, minutes, seconds) when they name one.
wxDateTime StampTime(long day, long month, long year, long hours, long minutes, long seconds)
{
    if (month < 1 || month > 12 || year < 1970 || year > 9999 || hours > 23 || minutes > 59 || seconds > 59 ||
        day < 1 || day > wxDateTime::GetNumberOfDays(static_cast<wxDateTime::Month>(month - 1), static_cast<int>(year)))
        return wxDateTime();
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1),
                      static_cast<int>(year), static_cast<wxDateTime::wxDateTime_t>(hours),
                      static_cast<wxDateTime::wxDateTime_t>(minutes), static_cast<wxDateTime::wxDateTime_t>(seconds));
}

// The stamp `regex` finds at the end of `stem`, its parts in `order` (of day, month, year,
// hours, minutes, seconds), cut from the stem; an invalid time and the stem as it was when
// there is none.
wxDateTime TakeStamp(const wxRegEx& regex, const int (&order)[6], wxString& stem)
{
    if (!regex.Matches(stem))
        return wxDateTime();
    long parts[6] = {};
    for (int i = 0; i < 6; ++i)
        regex.GetMatch(stem, static_cast<size_t>(order[i])).ToLong(&parts[i]);
    const wxDateTime when = StampTime(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
    size_t start = 0, length = 0;
    if (when.IsValid() && regex.GetMatch(&start, &length, 0))
        stem = stem.Left(start);
    return when;
}

// A run's name as a log's file name holds it: no colons or underscores, one blank between
// words, in lower case.
wxString PlainWords(wxString text)
{
    text.Replace(":", " ");
    text.Replace("_", " ");
    while (text.Replace("  ", " ") > 0) {
    }
    return text.Trim().Trim(false).Lower();
}

// The names a log's run may have, in English or in the interface language, as PlainWords.
std::set<wxString> RunNames()
{
    const char* const patterns[] = {"%s Creation", "%s Restore"};
    const char* const activities[] = {"Full Backup", "Differential Backup", "Incremental Backup", "Mirror Backup"};
    const char* const tests[] = {"Full Backup Test", "Differential Backup Test", "Incremental Backup Test"};
    std::set<wxString> names;
    for (const char* pattern : patterns)
        for (const wxString& form : {wxString(pattern), wxGetTranslation(pattern)})
            for (const char* activity : activities)
                for (const wxString& kind : {wxString(activity), wxGetTranslation(activity)})
                    names.insert(PlainWords(wxString::Format(form, kind)));
    for (const char* test : tests) {
        names.insert(PlainWords(test));
        names.insert(PlainWords(wxGetTranslation(test)));
    }
    return names;
}

// The words before the run's name that ends `words` (a log's job title); all of them when
// none ends it.
wxString WithoutRunName(const wxString& words)
{
    const std::set<wxString> names = RunNames();
    for (size_t blank = words.find(' '); blank != wxString::npos; blank = words.find(' ', blank + 1))
        if (names.count(PlainWords(words.Mid(blank + 1))) > 0)
            return words.Left(blank);
    return words;
}

}  // namespace

namespace {

// A stored name's parts as the interface shows them: its title (the whole name when it holds
// no time stamp), its extension and the time of its stamp (invalid without one).
struct StoredNameParts {
    wxString Title;
    wxString Extension;
    wxDateTime When;
};

StoredNameParts PartsOf(const wxString& path)
{
    const wxString name = path.AfterLast('/');
    wxString stem = name;
    for (const char* extension : {".aes", ".zip", ".pdf"})
        if (stem.Lower().EndsWith(extension))
            stem.RemoveLast(wxStrlen(extension));
    const wxString extension = name.Mid(stem.length());
    bool isLog = false;
    wxDateTime when = TakeStamp(ArchiveStamp(), {1, 2, 3, 4, 5, 6}, stem);
    if (when.IsValid()) {
        if (stem.length() > 2 && stem[0] == '_' && wxString("fdi").Contains(stem[1]))
            stem = stem.Mid(2);
    } else {
        when = TakeStamp(LogStamp(), {3, 2, 1, 4, 5, 6}, stem);
        isLog = when.IsValid();
    }
    if (!when.IsValid())
        return {name.Left(name.length() - extension.length()), extension, wxDateTime()};
    stem.Replace("_", " ");
    while (stem.Replace("  ", " ") > 0) {
    }
    stem.Trim().Trim(false);
    // Only a log's name holds its run's.
    if (isLog)
        stem = WithoutRunName(stem);
    return {stem, extension, when};
}

}  // namespace

wxString ShownStoredName(const wxString& path)
{
    const StoredNameParts parts = PartsOf(path);
    if (!parts.When.IsValid())
        return parts.Title + parts.Extension;
    const wxString title = parts.Title.empty() ? wxString() : parts.Title + ", ";
    return title + FormatDateTime(parts.When);
}

wxString ShownListName(const wxString& path)
{
    wxString name = path;
    while (name.length() > 1 && name.EndsWith("/"))
        name.RemoveLast();
    return name.AfterLast('/');
}
