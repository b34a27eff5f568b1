#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

#include "core/jobs/AddJobWizardModel.h"

class Job;

// The windows that job commands open: the add-job wizard, the job history, the job
// properties, the column settings, the keyboard shortcuts list, the settings, the
// About box and the newsletter sign-up. The main window calls them through this seam, so a test can
// replace them; this base class opens the program's windows, and writes a debug line and
// answers "cancelled" for a window the program does not have. GUI thread only.
class JobWindows {
public:
    virtual ~JobWindows() = default;
    // The add-job wizard; `job` holds what it built, to be taken by
    // AddJobWizardModel::TakeJob.
    virtual WizardEnd RunAddJobWizard(Job& job);
    virtual void ShowHistory(const Job& job);
    virtual void ShowProperties(const Job& job);
    virtual void ShowColumnSettings();
    virtual void ShowKeyboardShortcuts();
    // True when the settings dialog ended with anything but Cancel.
    virtual bool OpenSettings();
    virtual void ShowAbout();
    virtual void ShowNewsletterSignup();
    // The date-range chooser, preset with the range; true on OK with `from` set to 00:00 of
    // the first day and `to` to the last millisecond of the last day.
    virtual bool ChooseDateRange(wxDateTime& from, wxDateTime& to);
};
