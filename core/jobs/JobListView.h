#pragma once

#include <wx/string.h>

#include "platform/Service.h"

class Job;
enum class JobStatus : int;

// What the job list, the job timer and the engines show on the Jobs page. The main
// window installs its implementation with Install() once it has built the page; until
// then nothing is shown, so everything works headless.
//
// Any thread may call; implementations hand window work to the GUI thread
// (GuiDispatcher) without waiting, and never throw.
class JobListView {
public:
    virtual ~JobListView() = default;
    // Appends the job's row (icon and title, description, next activity, its type,
    // active schedule, status), whatever category the page shows.
    virtual void AddJobRow(const Job& job) = 0;
    // The next activity's time and kind in the row that shows the job's title; nothing
    // when it has no row.
    virtual void ShowNextActivity(const Job& job, const wxString& activity, const wxString& activityType) = 0;
    // The status text in the Status column of the job's row.
    virtual void ShowJobStatus(const Job& job, JobStatus status) = 0;
    // Removes the row that shows the job's title; nothing when it has none.
    virtual void RemoveJobRow(const wxString& title) {}
    // Brings the empty-list hint of the job list up to date.
    virtual void UpdateJobListHint() = 0;
    // Refills the job list from the job list (restarting the timers of timer-driven jobs).
    virtual void RefreshJobList() = 0;
    // The job's source size and file count have been measured anew: a summary that counts
    // the job shows the new figures.
    virtual void ShowJobSourceInfo(const wxString& title) {}

    static JobListView& Get() { return Service<JobListView>::Get(); }
    static void Install(JobListView* view) { Service<JobListView>::Slot().store(view); }
};
