#pragma once

#include <array>

class wxWindow;
class wxString;

// The main window's keyboard shortcuts: each sends the menu command of its button or
// menu entry.
struct KeyboardShortcut {
    int Flags;
    int Key;
    int Id;
    const char* Command;  // what it does, untranslated
};

extern const std::array<KeyboardShortcut, 32> kKeyboardShortcuts;

// A key a text field uses itself (a letter with or without Shift, Delete, Ctrl+A): it
// reaches the field that has the focus, and runs its command only elsewhere.
bool IsTextFieldKey(const KeyboardShortcut& shortcut);
// The command of such a key pressed with `modifiers` (wxMOD_*); wxID_NONE when none.
int TextFieldKeyCommand(int modifiers, int key);
// A control the user types text into.
bool IsTextField(const wxWindow* window);
// The label of the menu entry that sends `commandId`: `label` followed by a tab and the
// command's shortcut when it has one, which the menu then shows in its accelerator column.
wxString LabelWithShortcut(const wxString& label, int commandId);
// A shortcut as the desktop writes it, the modifiers first in the order Ctrl, Shift, Alt
// and named in the interface language: "Ctrl+Shift+D" (German "Strg+Umschalt+D").
wxString ShownShortcut(int flags, int key);
// The shown shortcut of the command `commandId`; empty when it has none.
wxString ShownShortcutOf(int commandId);

// One row of the keyboard-shortcuts window; a row with an empty name separates groups.
struct ShortcutListRow {
    const char* Name;
    const char* Keys;
    const char* Description;
    bool TranslateKeys = false;  // only a key named by a word, in the kKeyNameContext context
};

// The catalogue context of key names, which a language may name apart from the same
// word as a command ("Delete" the key against "Delete" the command).
inline constexpr char kKeyNameContext[] = "keyboard key";

extern const std::array<ShortcutListRow, 38> kShortcutListRows;
