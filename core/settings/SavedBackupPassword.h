#pragma once

#include <wx/string.h>

// The saved backup password as one run holds it: read from the setting once when the run
// starts, lent out by reference, and wiped from memory when the run lets go of it, however
// the run ends (success, failure, cancel or an exception). It cannot be copied, so no
// unwiped copy of it stays behind; a move wipes what it leaves.
class SavedBackupPassword {
public:
    // The setting as it is now; empty when no password is saved. Any thread.
    static SavedBackupPassword Read();

    SavedBackupPassword() = default;
    explicit SavedBackupPassword(const wxString& text) : m_Text(text) {}
    ~SavedBackupPassword() { Wipe(); }
    SavedBackupPassword(SavedBackupPassword&& other) noexcept;
    SavedBackupPassword& operator=(SavedBackupPassword&& other) noexcept;
    SavedBackupPassword(const SavedBackupPassword&) = delete;
    SavedBackupPassword& operator=(const SavedBackupPassword&) = delete;

    const wxString& Text() const { return m_Text; }
    bool empty() const { return m_Text.empty(); }
    void Wipe();

private:
    wxString m_Text;
};

// Overwrites the characters of `text` in place, then empties it.
void WipeString(wxString& text);
