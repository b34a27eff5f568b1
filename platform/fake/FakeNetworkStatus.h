#pragma once

#include <atomic>

#include "platform/NetworkStatus.h"

// Answers what the test set and counts the questions. Any thread.
class FakeNetworkStatus final : public NetworkStatus {
public:
    explicit FakeNetworkStatus(bool connected = true);
    bool IsConnected() override;
    void Set(bool connected);
    int Queries() const;

private:
    std::atomic<bool> m_connected;
    std::atomic<int> m_queries{0};
};
