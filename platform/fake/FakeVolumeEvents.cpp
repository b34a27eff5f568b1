#include "platform/fake/FakeVolumeEvents.h"

bool FakeVolumeEvents::Start(std::function<void(const ArrivedVolume&)> onArrival)
{
    m_onArrival = std::move(onArrival);
    return true;
}

void FakeVolumeEvents::Stop()
{
    m_onArrival = nullptr;
}

void FakeVolumeEvents::Arrive(const ArrivedVolume& volume)
{
    if (m_onArrival)
        m_onArrival(volume);
}
