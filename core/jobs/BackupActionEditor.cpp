#include "core/jobs/BackupActionEditor.h"

#include <algorithm>

#include <wx/intl.h>

namespace BackupActionEditor {

wxString Heading(int kind)
{
    if (kind == 0)
        return wxGetTranslation("Pre backup action");
    if (kind == 1)
        return wxGetTranslation("Post backup action");
    return {};
}

wxString Description(int kind)
{
    if (kind == 0)
        return wxGetTranslation("A pre backup action is an action performed before a backup runs.");
    if (kind == 1)
        return wxGetTranslation("A post backup action is an action performed after a backup runs.");
    return {};
}

std::vector<wxString> RushChoices(const std::vector<wxString>& jobTitles, const wxString& editedTitle)
{
    std::vector<wxString> choices;
    for (const wxString& title : jobTitles)
        if (title != editedTitle)
            choices.push_back(title);
    return choices;
}

int ChoiceOf(const BackupAction& action, const std::vector<wxString>& choices)
{
    if (action.Type != BackupActionType::RushJob)
        return -1;
    const auto found = std::find(choices.begin(), choices.end(), action.JobTitle);
    return found == choices.end() ? -1 : static_cast<int>(found - choices.begin());
}

std::optional<Refusal> Save(BackupAction& action, BackupActionType chosen, const wxString& chosenJob,
                            const wxString& command)
{
    action.Type = chosen;
    switch (chosen) {
    case BackupActionType::Shutdown:
        action.DisplayText = wxGetTranslation("Action: Shutdown computer");
        return std::nullopt;
    case BackupActionType::Logoff:
        action.DisplayText = wxGetTranslation("Action: Logoff computer");
        return std::nullopt;
    case BackupActionType::Suspend:
        action.DisplayText = wxGetTranslation("Action: Suspend computer");
        return std::nullopt;
    case BackupActionType::RushJob:
        if (chosenJob.empty())
            return Refusal{Field::JobChoice, wxGetTranslation("Please select a job to run"),
                           wxGetTranslation("To rush an activity, select a job from the list of available jobs")};
        action.DisplayText = wxString::Format(wxGetTranslation("Action: Rush job: %s"), chosenJob);
        action.JobTitle = chosenJob;
        return std::nullopt;
    case BackupActionType::RunCommand:
        if (command.empty())
            return Refusal{Field::Command, wxGetTranslation("Please enter a command to execute"),
                           wxGetTranslation("To execute a command, enter it in this text window.")};
        action.DisplayText = wxGetTranslation("Action: Run command");
        action.CommandText = command;
        return std::nullopt;
    case BackupActionType::None:
        break;
    }
    return std::nullopt;
}

}  // namespace BackupActionEditor
