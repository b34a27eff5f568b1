#pragma once

#include <functional>
#include <mutex>

#include "platform/PowerEvents.h"

// Resume events on the test's command: Resume() calls the callback on the caller's thread
// while started. Start answers SetAvailable's value (true at first).
class FakePowerEvents final : public PowerEvents {
public:
    bool Start(std::function<void()> onResume) override;
    void Stop() override;
    void SetAvailable(bool available);
    bool IsStarted() const;
    void Resume();  // as the system would after a sleep

private:
    mutable std::mutex m_mutex;
    bool m_available = true;
    std::function<void()> m_onResume;
};
