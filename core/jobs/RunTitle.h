#pragma once

#include <cstdint>
#include <memory>
#include <shared_mutex>

#include <wx/string.h>

// The title of the job a run belongs to, as it is now. Made with the title the run starts
// with and shared by whatever follows the run (its record, every copy of its operation);
// a rename of the job while the run lives moves each of them to the new title, so what the
// run stores at its end (its catalogue entry, history, task log, the job's status) goes to
// the job under its current title.
//
// Threads: any. The registry of live titles has a lock of its own, held only to read or
// change a title.
class RunTitle {
public:
    static std::shared_ptr<RunTitle> Make(const wxString& title);
    ~RunTitle();
    RunTitle(const RunTitle&) = delete;
    RunTitle& operator=(const RunTitle&) = delete;

    wxString Get() const;
    // The title now and when it was given (a count of titles given, made or renamed): of
    // two runs with the same title now, the one with the later stamp took it last.
    struct Current {
        wxString Title;
        std::uint64_t Since = 0;
    };
    Current Now() const;
    const wxString& Started() const { return m_Started; }  // the title the run started with
    // The run's title now, or the one it started with.
    bool Matches(const wxString& title) const;

    // Every live title `oldTitle` becomes `newTitle`. The caller holds Lock() exclusively.
    static void Rename(const wxString& oldTitle, const wxString& newTitle);
    // How many renames moved a live title so far: who keeps runs by title looks again
    // when it changed.
    static std::uint64_t Renames();

    // A rename holds it exclusively while it moves the job's data and its runs' titles; a
    // run holds it shared from reading its title until what it stores under it is written,
    // so no store lands under a title that is being moved away. Never held while waiting
    // for the GUI thread or another run.
    static std::shared_mutex& Lock();

private:
    explicit RunTitle(const wxString& title);

    const wxString m_Started;
    wxString m_Title;  // guarded by the registry's lock, as m_Since
    std::uint64_t m_Since = 0;
};
