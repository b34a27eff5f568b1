#pragma once

#include <cstddef>

#include <wx/string.h>

// The one rule for job titles, applied wherever a title enters: the editor, a rename,
// a bundle import and a job file read at start-up. A title names the job's file and
// its folders (jobs, notes, backups, logs, the destination), so it must be a single
// plain file-name component.
enum class JobTitleProblem {
    None,
    Empty,
    Separator,         // holds '/' or '\'
    DotName,           // "." or ".."
    ControlCharacter,  // U+0000-U+001F, U+007F-U+009F
    OuterBlank,        // leading or trailing white space
    TooLong,           // more than kMaxJobTitleLength characters or kMaxJobTitleBytes UTF-8 bytes
};

// The file name "<title>.harbelljob" and every folder name must fit the usual
// 255-byte file-name limit with room to spare.
constexpr std::size_t kMaxJobTitleLength = 200;
constexpr std::size_t kMaxJobTitleBytes = 240;

JobTitleProblem CheckJobTitle(const wxString& title);
inline bool IsValidJobTitle(const wxString& title)
{
    return CheckJobTitle(title) == JobTitleProblem::None;
}
// A sentence for the user (interface language); empty for None.
wxString JobTitleProblemText(JobTitleProblem problem);
