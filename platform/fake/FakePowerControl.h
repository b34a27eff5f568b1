#pragma once

#include <mutex>
#include <ostream>
#include <vector>

#include "platform/PowerControl.h"

// Records the power actions asked for, in order, and answers SetResult's value (true at
// first). Does nothing else. Any thread.
class FakePowerControl final : public PowerControl {
public:
    enum class Action { Shutdown, Suspend, LogOff, Hibernate };

    bool Shutdown() override;
    bool Suspend() override;
    bool Hibernate() override;
    bool LogOff() override;
    void SetResult(bool result);
    std::vector<Action> Calls() const;

private:
    bool Record(Action action);

    mutable std::mutex m_mutex;
    std::vector<Action> m_calls;
    bool m_result = true;
};

std::ostream& operator<<(std::ostream& out, FakePowerControl::Action action);
