#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/InstanceLock.h"

// A lock held by another process or not, as the test says (free at first). Records the
// paths asked for. Any thread.
class FakeInstanceLock final : public InstanceLock {
public:
    bool TryAcquire(const std::string& path) override;
    void Release() override;
    void SetHeldElsewhere(bool held);
    bool IsHeld() const;
    std::vector<std::string> Paths() const;

private:
    mutable std::mutex m_mutex;
    bool m_heldElsewhere = false;
    bool m_held = false;
    std::vector<std::string> m_paths;
};
