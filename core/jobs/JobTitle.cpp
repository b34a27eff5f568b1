#include "core/jobs/JobTitle.h"

#include <wx/intl.h>

namespace {

bool IsControl(wxUniChar c)
{
    const auto v = c.GetValue();
    return v < 0x20 || (v >= 0x7F && v <= 0x9F);
}

bool IsBlank(wxUniChar c)
{
    const auto v = c.GetValue();
    return v == ' ' || v == 0xA0 || v == 0x3000 || (v >= 0x2000 && v <= 0x200B) || v == 0x202F ||
           v == 0x205F || v == 0xFEFF || IsControl(c);
}

}  // namespace

JobTitleProblem CheckJobTitle(const wxString& title)
{
    if (title.empty())
        return JobTitleProblem::Empty;
    if (title == wxT(".") || title == wxT(".."))
        return JobTitleProblem::DotName;
    for (wxUniChar c : title) {
        if (c == '/' || c == '\\')
            return JobTitleProblem::Separator;
        if (IsControl(c))
            return JobTitleProblem::ControlCharacter;
    }
    if (IsBlank(title[0]) || IsBlank(title[title.length() - 1]))
        return JobTitleProblem::OuterBlank;
    if (title.length() > kMaxJobTitleLength || title.utf8_string().size() > kMaxJobTitleBytes)
        return JobTitleProblem::TooLong;
    return JobTitleProblem::None;
}

wxString JobTitleProblemText(JobTitleProblem problem)
{
    switch (problem) {
    case JobTitleProblem::None:
        return {};
    case JobTitleProblem::Empty:
        return wxGetTranslation("Please provide a unique title for this job.");
    case JobTitleProblem::Separator:
        return wxGetTranslation("A job title can't contain the characters / or \\.");
    case JobTitleProblem::DotName:
        return wxGetTranslation("A job title can't be \".\" or \"..\".");
    case JobTitleProblem::ControlCharacter:
        return wxGetTranslation("A job title can't contain control characters.");
    case JobTitleProblem::OuterBlank:
        return wxGetTranslation("A job title can't begin or end with a blank.");
    case JobTitleProblem::TooLong:
        return wxString::Format(wxGetTranslation("A job title can't be longer than %d characters."),
                                static_cast<int>(kMaxJobTitleLength));
    }
    return {};
}
