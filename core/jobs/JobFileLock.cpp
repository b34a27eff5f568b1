#include "core/jobs/JobFileLock.h"

std::mutex& JobFileWriteLock()
{
    static std::mutex lock;
    return lock;
}
