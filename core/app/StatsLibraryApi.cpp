#include "core/app/StatsLibraryApi.h"

#include <wx/log.h>

#include "core/common/DebugLog.h"

StatsLinkedLibrary::StatsLinkedLibrary(const wxString& path)
{
    wxLogNull quiet;  // a missing library is the normal case
    if (m_library.Load(path, wxDL_NOW | wxDL_QUIET))
        HB_LOG_DEBUG("Library loaded: " + path);
    else
        HB_LOG_DEBUG(wxString::Format("LoadLibrary(%s) failed. #7524: failed to load dynamic library: %s", path,
                                      path));
}

StatsLinkedLibrary::~StatsLinkedLibrary() = default;

void* StatsLinkedLibrary::Resolve(const char* name)
{
    if (!m_library.IsLoaded()) {
        HB_LOG_DEBUG(wxString::Format("#9771e: Cannot load function: [%s] because the dynamic library was not loaded",
                                      name));
        return nullptr;
    }
    wxLogNull quiet;
    void* address = m_library.GetSymbol(name);
    if (!address)
        HB_LOG_DEBUG(wxString::Format("#9771a: did not find a function [%s] in the dynamically loaded library", name));
    return address;
}

StatsLibraryApi::StatsLibraryApi(const wxString& path) : StatsLinkedLibrary(path)
{
    void* entries[9] = {};
    const char* const names[9] = {"getVersion", "getLogFilename", "enableLogfile",  "start",        "stop",
                                  "sendPageview", "sendEvent",    "sendScreenview", "sendException"};
    for (int i = 0; i < 9; ++i) {
        entries[i] = Resolve(names[i]);
        if (!entries[i])
            m_Missing = true;
    }
    m_Start = reinterpret_cast<StartFunction>(entries[3]);
    m_Stop = reinterpret_cast<StopFunction>(entries[4]);
    m_SendPageview = reinterpret_cast<PageviewFunction>(entries[5]);
    m_SendEvent = reinterpret_cast<EventFunction>(entries[6]);
    m_SendScreenview = reinterpret_cast<ScreenviewFunction>(entries[7]);
}
