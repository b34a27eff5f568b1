#pragma once

#include <functional>

#include "platform/VolumeEvents.h"

// Volume arrivals on the test's command: Arrive() calls the callback on the caller's thread
// while started.
class FakeVolumeEvents final : public VolumeEvents {
public:
    bool Start(std::function<void(const ArrivedVolume&)> onArrival) override;
    void Stop() override;
    bool IsStarted() const { return static_cast<bool>(m_onArrival); }
    void Arrive(const ArrivedVolume& volume);

private:
    std::function<void(const ArrivedVolume&)> m_onArrival;
};
