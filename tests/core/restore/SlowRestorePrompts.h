#pragma once

#include <optional>

#include <wx/string.h>

#include "core/restore/RestorePrompts.h"
#include "platform/fake/FakeClock.h"

// Gives the answers of `answers`, but the user takes an hour over the chooser and the
// overwrite question: the clock moves while each is answered. Any thread.
class SlowRestorePrompts final : public RestorePrompts {
public:
    SlowRestorePrompts(RestorePrompts& answers, FakeClock& clock) : m_answers(answers), m_clock(clock) {}

    std::optional<wxString> ChooseRestoreDestination(const Job& job) override
    {
        m_clock.Advance(wxTimeSpan::Hours(1));
        return m_answers.ChooseRestoreDestination(job);
    }
    bool AskOverwriteFolder(const wxString& folder) override
    {
        m_clock.Advance(wxTimeSpan::Hours(1));
        return m_answers.AskOverwriteFolder(folder);
    }
    bool AskDeletePartialFiles(const wxString& folder) override { return m_answers.AskDeletePartialFiles(folder); }

private:
    RestorePrompts& m_answers;
    FakeClock& m_clock;
};
