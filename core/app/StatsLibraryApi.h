#pragma once

#include <wx/dynlib.h>
#include <wx/string.h>

// The outside usage-statistics library, loaded by path at run time. The program ships no
// such library: without one every entry point is missing and nothing is sent.

// One loaded library: loaded by the constructor, unloaded by the destructor. Loading and
// each missing entry point write a debug line.
class StatsLinkedLibrary {
public:
    explicit StatsLinkedLibrary(const wxString& path);
    virtual ~StatsLinkedLibrary();
    StatsLinkedLibrary(const StatsLinkedLibrary&) = delete;
    StatsLinkedLibrary& operator=(const StatsLinkedLibrary&) = delete;
    bool IsLoaded() const { return m_library.IsLoaded(); }

protected:
    // The address of `name`; null (with a debug line) when missing or not loaded.
    void* Resolve(const char* name);

private:
    wxDynamicLibrary m_library;
};

// The library's nine entry points (C calling convention, narrow NUL-terminated strings,
// one-byte boolean results). Only "start" and the three senders are called; the other
// five must be present all the same.
class StatsLibraryApi final : public StatsLinkedLibrary {
public:
    using StartFunction = bool (*)(const char* product, const char* version, const char* clientId,
                                   const char* platform, const char* propertyId, int flag);
    using StopFunction = void (*)();
    using PageviewFunction = bool (*)(const char* path, const char* title);
    using EventFunction = bool (*)(const char* action, const char* category, int value);
    using ScreenviewFunction = bool (*)(const char* name);

    explicit StatsLibraryApi(const wxString& path);
    // Loaded, with every entry point found.
    bool IsComplete() const { return IsLoaded() && !m_Missing; }

    StartFunction m_Start = nullptr;
    StopFunction m_Stop = nullptr;
    PageviewFunction m_SendPageview = nullptr;
    EventFunction m_SendEvent = nullptr;
    ScreenviewFunction m_SendScreenview = nullptr;

private:
    bool m_Missing = false;
};
