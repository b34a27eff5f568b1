#include "core/common/DebugLog.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

bool IsDebugLogOn()
{
    const char* target = std::getenv("HARBELL_DEBUG_LOG");
    return target && *target;
}

void LogDebugLine(const wxString& message, const char* where, int line)
{
    static std::mutex lock;
    const char* target = std::getenv("HARBELL_DEBUG_LOG");
    if (!target || !*target)
        return;
    const wxString text = wxString::Format("%s, in %s, Line: %d\n", message, where, line);
    std::lock_guard<std::mutex> guard(lock);
    if (FILE* f = std::fopen(target, "a")) {
        const auto utf8 = text.utf8_string();
        std::fwrite(utf8.data(), 1, utf8.size(), f);
        std::fclose(f);
    }
}
