#pragma once

#include <map>
#include <mutex>

#include <wx/string.h>

#include "core/foundation/GuiDispatcher.h"

// Shared by the services that keep run windows by job title (Logger, RunWindows).

// The window kept under the job's exact title, looked up with `lock` held; null when none.
template <class Window>
Window* LockedFind(std::mutex& lock, const std::map<wxString, Window*>& map, const wxString& jobTitle)
{
    std::lock_guard<std::mutex> guard(lock);
    const auto it = map.find(jobTitle);
    return it == map.end() ? nullptr : it->second;
}

// Runs `work` now on the GUI thread; elsewhere posts it and gives null, since the
// window does not exist yet when the call returns.
template <class Work>
auto OnGuiThread(Work work) -> decltype(work())
{
    GuiDispatcher& dispatcher = GuiDispatcher::Get();
    if (dispatcher.IsGuiThread())
        return work();
    dispatcher.Post([work]() mutable { work(); });
    return nullptr;
}
