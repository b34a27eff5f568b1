#pragma once

#include <atomic>

#include "platform/BrowserEmulation.h"

// Counts the requests. Any thread.
class FakeBrowserEmulation final : public BrowserEmulation {
public:
    void SetNewestMode() override { ++m_calls; }
    int Calls() const { return m_calls.load(); }

private:
    std::atomic<int> m_calls{0};
};
