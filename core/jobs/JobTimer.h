#pragma once

#include <functional>
#include <memory>

#include <wx/datetime.h>

#include "core/jobs/Job.h"
#include "platform/Service.h"

// The platform timer behind JobTimer, as a seam: production uses wxTimer (GUI
// thread, elapsed-time intervals that may stop while the machine sleeps); tests use
// a fake that fires when the test says so.
class TimerBackend {
public:
    virtual ~TimerBackend() = default;
    virtual void Start(long long milliseconds) = 0;  // one shot; 0 <= milliseconds <= kMaxTimerInterval
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
};

class TimerBackendFactory {
public:
    virtual ~TimerBackendFactory() = default;
    // `onFire` runs on the GUI thread each time the timer elapses.
    virtual std::unique_ptr<TimerBackend> Create(std::function<void()> onFire) = 0;
    static TimerBackendFactory& Get() { return Service<TimerBackendFactory>::Get(); }
};

// The longest interval the platform timer accepts (24 days, 20:31:23.647).
constexpr long long kMaxTimerInterval = 2147483647LL;

// Starts a job's next scheduled activity when it is due.
//
// The due time is kept as a wall-clock instant. The platform timer only counts
// elapsed time, is bounded to kMaxTimerInterval, and does not run while the machine
// sleeps, so every firing compares the clock with the due instant: a firing before
// it (a bridged long delay, a clock that was changed) only arms the timer again for
// the rest, and a late one (after a sleep) starts the activity at once. An activity
// never starts before its time.
//
// GUI thread only. Every copy of a job shares its timer (Job::Timer); the timer
// keeps its own copy of the job, of which only the title is used, to look the job
// up in the job list when it fires.
class JobTimer {
public:
    explicit JobTimer(const Job& job);
    ~JobTimer();
    JobTimer(const JobTimer&) = delete;
    JobTimer& operator=(const JobTimer&) = delete;

    void SetJob(const Job& job);
    // Arms the timer to start `type` at `due` (Clock::Get() gives the delay).
    void Arm(ActivityType type, const wxDateTime& due);
    void Stop();
    bool IsRunning() const;
    // The platform timer elapsed.
    void Notify();

    const Job& GetJob() const { return m_Job; }
    ActivityType GetActivityType() const { return m_ActivityType; }
    wxDateTime GetDueTime() const { return m_Due; }
    // The due instant of the last activity this timer started (invalid before the first).
    wxDateTime GetServedTime() const { return m_Served; }
    long long GetArmedInterval() const { return m_ArmedInterval; }  // milliseconds of the last Start

private:
    void ArmForRest(const wxDateTime& now);

    Job m_Job;
    ActivityType m_ActivityType = ActivityType::None;
    wxDateTime m_Due;
    wxDateTime m_Served;
    long long m_ArmedInterval = -1;
    std::unique_ptr<TimerBackend> m_Timer;
};

// Arms (or stops) `timer` for the job's next activity seen at `now`, never for one the
// timer has already started. False when the job has no next activity that is still due:
// then the timer stays stopped.
bool ArmJobTimer(JobTimer& timer, const Job& job, const wxDateTime& now);
