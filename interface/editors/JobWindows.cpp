#include "interface/editors/JobWindows.h"

#include "core/foundation/InterfaceManager.h"
#include "core/foundation/MainWindowView.h"
#include "core/jobs/Job.h"
#include "interface/editors/AddJobWizardDialog.h"
#include "interface/editors/ColumnSettingsDialog.h"
#include "interface/editors/DateRangeSelectorDialog.h"
#include "interface/editors/JobPropertiesDialog.h"
#include "interface/editors/SettingsDialog.h"
#include "interface/windows/AboutDialog.h"
#include "interface/windows/KeyboardShortcutsDialog.h"
#include "interface/windows/LogListDialog.h"
#include "interface/windows/NewsletterSignupDialog.h"

WizardEnd JobWindows::RunAddJobWizard(Job& job)
{
    AddJobWizardDialog wizard(dynamic_cast<wxWindow*>(InterfaceManager::Get().FindMainFrame()));
    const WizardEnd end = wizard.Run();
    job = wizard.GetJob();
    return end;
}

void JobWindows::ShowHistory(const Job& job)
{
    // Modeless; any number may be open. Its date range comes through this seam.
    auto* history = new LogListDialog(dynamic_cast<wxWindow*>(InterfaceManager::Get().FindMainFrame()), job,
                                      [this](wxDateTime& first, wxDateTime& last) { return ChooseDateRange(first, last); });
    history->Show(true);
}

void JobWindows::ShowProperties(const Job& job)
{
    JobPropertiesDialog dialog(dynamic_cast<wxWindow*>(InterfaceManager::Get().FindMainFrame()), job);
    dialog.ShowModal();
}

void JobWindows::ShowColumnSettings()
{
    ColumnSettingsDialog dialog;
    dialog.ShowModal();
}

void JobWindows::ShowKeyboardShortcuts()
{
    KeyboardShortcutsDialog dialog(dynamic_cast<wxWindow*>(InterfaceManager::Get().FindMainFrame()));
    dialog.ShowModal();
}

bool JobWindows::OpenSettings()
{
    SettingsDialog dialog(dynamic_cast<wxWindow*>(InterfaceManager::Get().FindMainFrame()));
    return dialog.ShowModal() != wxID_CANCEL;
}

void JobWindows::ShowAbout()
{
    AboutDialog dialog(dynamic_cast<wxWindow*>(InterfaceManager::Get().FindMainFrame()));
    dialog.ShowModal();
}

void JobWindows::ShowNewsletterSignup()
{
    NewsletterSignupDialog dialog(dynamic_cast<wxWindow*>(InterfaceManager::Get().FindMainFrame()));
    dialog.ShowModal();
}

bool JobWindows::ChooseDateRange(wxDateTime& from, wxDateTime& to)
{
    DateRangeSelectorDialog dialog(dynamic_cast<wxWindow*>(InterfaceManager::Get().FindMainFrame()), from, to);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    from = dialog.m_StartDate;
    // The last moment of the last day: callers that compare moments inclusively and
    // callers that take whole days (DateRange::Days) both keep that day.
    to = AddDays(dialog.m_EndDate, 1) - wxTimeSpan::Milliseconds(1);
    return true;
}
