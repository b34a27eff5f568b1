#pragma once

#include <string>

#include "platform/Service.h"

// One main program per user: a lock that only one process of the user can hold at a
// time, released when the holder ends (also when it crashes). Any thread.
class InstanceLock {
public:
    virtual ~InstanceLock() = default;
    // False only when another process holds the lock. True when this process holds it now,
    // and also when the lock file cannot be made at all (then there is no guard, which is
    // better than a program that cannot start).
    virtual bool TryAcquire(const std::string& path) = 0;
    virtual void Release() = 0;
    static InstanceLock& Get() { return Service<InstanceLock>::Get(); }
};

// flock() on a file created with mode 0600 (its folder must exist; it is not created). The
// lock belongs to the open file, so it goes with the process.
class FileInstanceLock final : public InstanceLock {
public:
    ~FileInstanceLock() override;
    bool TryAcquire(const std::string& path) override;
    void Release() override;

private:
    int m_fd = -1;
    std::string m_path;
};
