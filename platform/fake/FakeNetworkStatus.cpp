#include "platform/fake/FakeNetworkStatus.h"

FakeNetworkStatus::FakeNetworkStatus(bool connected) : m_connected(connected) {}

bool FakeNetworkStatus::IsConnected()
{
    ++m_queries;
    return m_connected;
}

void FakeNetworkStatus::Set(bool connected)
{
    m_connected = connected;
}

int FakeNetworkStatus::Queries() const
{
    return m_queries;
}
