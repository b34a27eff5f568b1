#include "core/jobs/JobTimer.h"

#include <algorithm>

#include <wx/timer.h>

#include "core/jobs/EngineServices.h"
#include "core/jobs/JobListView.h"
#include "core/jobs/JobManager.h"
#include "platform/Clock.h"

namespace {

class WxTimerBackend final : public TimerBackend, private wxTimer {
public:
    explicit WxTimerBackend(std::function<void()> onFire) : m_onFire(std::move(onFire)) {}
    void Start(long long milliseconds) override
    {
        wxTimer::Start(static_cast<int>(std::clamp(milliseconds, 0LL, kMaxTimerInterval)), wxTIMER_ONE_SHOT);
    }
    void Stop() override { wxTimer::Stop(); }
    bool IsRunning() const override { return wxTimer::IsRunning(); }

private:
    void Notify() override { m_onFire(); }
    std::function<void()> m_onFire;
};

class WxTimerBackendFactory final : public TimerBackendFactory {
public:
    std::unique_ptr<TimerBackend> Create(std::function<void()> onFire) override
    {
        return std::make_unique<WxTimerBackend>(std::move(onFire));
    }
};

long long Milliseconds(const wxDateTime& time)
{
    return time.GetValue().GetValue();
}

}  // namespace

template <>
TimerBackendFactory& Service<TimerBackendFactory>::Default()
{
    static WxTimerBackendFactory factory;
    return factory;
}

JobTimer::JobTimer(const Job& job) : m_Timer(TimerBackendFactory::Get().Create([this] { Notify(); }))
{
    SetJob(job);
}

JobTimer::~JobTimer() = default;

void JobTimer::SetJob(const Job& job)
{
    m_Job = job;
    m_Job.Timer.reset();  // the timer's own copy must not keep the timer alive
}

void JobTimer::Arm(ActivityType type, const wxDateTime& due)
{
    m_ActivityType = type;
    m_Due = due;
    ArmForRest(Clock::Get().Now());
}

void JobTimer::ArmForRest(const wxDateTime& now)
{
    const long long rest = std::max(0LL, Milliseconds(m_Due) - Milliseconds(now));
    m_ArmedInterval = std::min(rest, kMaxTimerInterval);
    m_Timer->Start(m_ArmedInterval);
}

void JobTimer::Stop()
{
    m_Timer->Stop();
}

bool JobTimer::IsRunning() const
{
    return m_Timer->IsRunning();
}

bool ArmJobTimer(JobTimer& timer, const Job& job, const wxDateTime& when)
{
    // The clock counts whole seconds: a restart within the second of a run just started
    // would find that run due again.
    wxDateTime now = when;
    const wxDateTime served = timer.GetServedTime();
    if (served.IsValid() && now.IsValid() && Milliseconds(now) < Milliseconds(served) + 1000)
        now = wxDateTime(wxLongLong(Milliseconds(served) + 1000));
    const ActivityType type = job.GetNextActivityType(now);
    const wxDateTime due = job.GetNextActivityTime(now);
    if (type == ActivityType::None || !due.IsValid() || job.GetSecondsToNextActivity(now) < 0) {
        timer.Stop();
        return false;
    }
    timer.SetJob(job);
    timer.Arm(type, due);
    return true;
}

void JobTimer::Notify()
{
    const wxDateTime now = Clock::Get().Now();
    if (m_Due.IsValid() && Milliseconds(now) < Milliseconds(m_Due)) {
        ArmForRest(now);
        return;
    }
    Stop();
    const Job job = JobManager::Get().GetJob(m_Job.Title);
    if (job.IsManual())
        return;
    m_Served = m_Due;
    StartActivity(m_ActivityType, job);

    // Plan from just after the instant that was served, so a run due exactly now is
    // not served twice.
    wxDateTime planFrom = now;
    if (m_Due.IsValid() && Milliseconds(now) < Milliseconds(m_Due) + 1000)
        planFrom = wxDateTime(wxLongLong(Milliseconds(m_Due) + 1000));
    JobListView& view = JobListView::Get();
    view.ShowNextActivity(job, job.GetNextActivityText(planFrom), ActivityTypeName(job.GetUpcomingActivityType(planFrom)));
    ArmJobTimer(*this, job, planFrom);
}

void Job::StopTimer()
{
    if (Timer)
        Timer->Stop();
}

void Job::RestartTimer()
{
    StopTimer();
    const wxDateTime now = Clock::Get().Now();
    const ActivityType type = GetNextActivityType(now);
    if (type == ActivityType::None || GetSecondsToNextActivity(now) < 0 || !GetNextActivityTime(now).IsValid())
        return;
    if (!Timer)
        Timer = std::make_shared<JobTimer>(*this);
    ArmJobTimer(*Timer, *this, now);
}
