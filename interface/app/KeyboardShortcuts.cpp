#include "interface/app/KeyboardShortcuts.h"

#include <wx/accel.h>
#include <wx/defs.h>
#include <wx/intl.h>
#include <wx/string.h>
#include <wx/textentry.h>
#include <wx/window.h>

#include "interface/frame/AppFrameBase.h"

const std::array<KeyboardShortcut, 32> kKeyboardShortcuts = {{
    {wxACCEL_CTRL, 'N', 7006, wxTRANSLATE("Add a job")},
    {wxACCEL_CTRL, 'B', 7014, wxTRANSLATE("Full backup of the selected job")},
    {wxACCEL_CTRL | wxACCEL_SHIFT, 'B', 7015, wxTRANSLATE("Smart backup of the selected job")},
    {wxACCEL_CTRL | wxACCEL_ALT, 'M', 7017, wxTRANSLATE("Restore the most recent backup")},
    {wxACCEL_CTRL | wxACCEL_ALT, 'F', 7018, wxTRANSLATE("Restore a file")},
    {wxACCEL_CTRL, 'T', ID_RIBBON_MINIMIZE_TO_TRAY, wxTRANSLATE("Minimize to the notification area")},
    {wxACCEL_CTRL | wxACCEL_SHIFT, 'X', 7008, wxTRANSLATE("Export jobs")},
    {wxACCEL_CTRL | wxACCEL_SHIFT, 'I', 7007, wxTRANSLATE("Import jobs")},
    {wxACCEL_CTRL, 'E', 7024, wxTRANSLATE("Edit the selected job")},
    {wxACCEL_CTRL | wxACCEL_SHIFT, 'D', 7025, wxTRANSLATE("Duplicate the selected job")},
    {wxACCEL_CTRL, 'R', 7026, wxTRANSLATE("Rename the selected job")},
    {wxACCEL_NORMAL, WXK_DELETE, 7027, wxTRANSLATE("Delete the selected job")},
    {wxACCEL_CTRL | wxACCEL_SHIFT, 'R', 7029, wxTRANSLATE("Rush the selected job's activity")},
    {wxACCEL_CTRL | wxACCEL_ALT, 'E', 7030, wxTRANSLATE("Open the job's destination")},
    {wxACCEL_CTRL | wxACCEL_ALT, 'O', 7031, wxTRANSLATE("Open the job's source")},
    {wxACCEL_ALT, '1', 7034, wxTRANSLATE("Backups: edit notes")},
    {wxACCEL_ALT, '2', 7042, wxTRANSLATE("Backups: restore backup")},
    {wxACCEL_ALT, '3', 7043, wxTRANSLATE("Backups: test backup")},
    {wxACCEL_ALT, '4', 7045, wxTRANSLATE("Backups: find backup")},
    {wxACCEL_ALT, '5', 7047, wxTRANSLATE("Backups: delete backup")},
    {wxACCEL_ALT, '6', 7049, wxTRANSLATE("Backups: delete all backups")},
    {wxACCEL_CTRL, WXK_F2, 7054, wxTRANSLATE("Tests: open")},
    {wxACCEL_CTRL, WXK_F3, 7055, wxTRANSLATE("Tests: test again")},
    {wxACCEL_CTRL, WXK_F4, 7057, wxTRANSLATE("Tests: delete")},
    {wxACCEL_CTRL, WXK_F5, 7059, wxTRANSLATE("Tests: delete all")},
    {wxACCEL_CTRL, 'L', ID_RIBBON_VIEW_NOTIFICATIONS, wxTRANSLATE("View notifications")},
    {wxACCEL_CTRL, WXK_F7, ID_RIBBON_COLUMN_SETTINGS, wxTRANSLATE("Column settings")},
    {wxACCEL_CTRL, WXK_F8, ID_RIBBON_KEYBOARD_SHORTCUTS, wxTRANSLATE("Keyboard shortcuts")},
    {wxACCEL_SHIFT, 'S', ID_RIBBON_SILENT_MODE, wxTRANSLATE("Silent mode on or off")},
    {wxACCEL_CTRL, 'O', ID_RIBBON_OPTIONS, wxTRANSLATE("Options")},
    {wxACCEL_NORMAL, WXK_F1, ID_RIBBON_HELP, wxTRANSLATE("Help")},
    {wxACCEL_CTRL, 'A', 7076, wxTRANSLATE("Select all in the list shown")},
}};

bool IsTextFieldKey(const KeyboardShortcut& shortcut)
{
    const bool letter = shortcut.Key >= 'A' && shortcut.Key <= 'Z';
    if (letter && (shortcut.Flags & ~wxACCEL_SHIFT) == 0)
        return true;
    if (shortcut.Key == WXK_DELETE && shortcut.Flags == wxACCEL_NORMAL)
        return true;
    return shortcut.Key == 'A' && shortcut.Flags == wxACCEL_CTRL;  // the field's own select-all
}

int TextFieldKeyCommand(int modifiers, int key)
{
    // The accelerator flags and the key event's modifiers share their bit values.
    const int flags = modifiers & (wxMOD_ALT | wxMOD_CONTROL | wxMOD_SHIFT);
    for (const KeyboardShortcut& shortcut : kKeyboardShortcuts)
        if (IsTextFieldKey(shortcut) && shortcut.Key == key && shortcut.Flags == flags)
            return shortcut.Id;
    return wxID_NONE;
}

wxString LabelWithShortcut(const wxString& label, int commandId)
{
    for (const KeyboardShortcut& shortcut : kKeyboardShortcuts)
        if (shortcut.Id == commandId)
            return label + '\t' + wxAcceleratorEntry(shortcut.Flags, shortcut.Key).ToRawString();
    return label;
}

wxString ShownShortcut(int flags, int key)
{
    static const struct {
        int flag;
        const char* name;
    } kModifiers[] = {{wxACCEL_CTRL, wxTRANSLATE_IN_CONTEXT("keyboard key", "Ctrl")},
                      {wxACCEL_SHIFT, wxTRANSLATE_IN_CONTEXT("keyboard key", "Shift")},
                      {wxACCEL_ALT, wxTRANSLATE_IN_CONTEXT("keyboard key", "Alt")}};
    wxString shown;
    for (const auto& modifier : kModifiers)
        if (flags & modifier.flag)
            shown += wxGetTranslation(modifier.name, wxString(), kKeyNameContext) + "+";
    // A key named by a word ("Delete") takes the language's name of that key.
    const wxString name = wxAcceleratorEntry(wxACCEL_NORMAL, key).ToRawString();
    const bool word = name.length() > 1 && !(name[0] == 'F' && name.Mid(1).IsNumber());
    return shown + (word ? wxGetTranslation(name, wxString(), kKeyNameContext) : name);
}

wxString ShownShortcutOf(int commandId)
{
    for (const KeyboardShortcut& shortcut : kKeyboardShortcuts)
        if (shortcut.Id == commandId)
            return ShownShortcut(shortcut.Flags, shortcut.Key);
    return wxString();
}

bool IsTextField(const wxWindow* window)
{
    // wxTextEntryBase covers the text and combo controls and the styled text editor.
    return window && dynamic_cast<const wxTextEntryBase*>(window) != nullptr;
}

const std::array<ShortcutListRow, 38> kShortcutListRows = {{
    {wxTRANSLATE("Add job"), "CTRL+N", wxTRANSLATE("Create a new job.")},
    {wxTRANSLATE("Edit job"), "CTRL+E", wxTRANSLATE("Edit selected job.")},
    {wxTRANSLATE("Delete job"), wxTRANSLATE_IN_CONTEXT("keyboard key", "Delete"),
     wxTRANSLATE("Permanently delete selected job."), true},
    {wxTRANSLATE("Duplicate job"), "CTRL+SHIFT+D", wxTRANSLATE("Duplicate selected job.")},
    {wxTRANSLATE("Rename job"), "CTRL+R", wxTRANSLATE("Rename selected job.")},
    {wxTRANSLATE("Open source"), "CTRL+ALT+O", wxTRANSLATE("Open job source(s) in the file manager.")},
    {wxTRANSLATE("Rush activity"), "CTRL+SHIFT+R", wxTRANSLATE("Perform the next scheduled activity right now.")},
    {wxTRANSLATE("Open destination"), "CTRL+ALT+E", wxTRANSLATE("Open job destination in the file manager.")},
    {wxTRANSLATE("Select all"), "CTRL+A", wxTRANSLATE("Select all jobs.")},
    {"", "", ""},
    {wxTRANSLATE("Create backup"), "CTRL+B", wxTRANSLATE("Create a backup of selected job.")},
    {wxTRANSLATE("Create smart backup"), "CTRL+SHIFT+B", wxTRANSLATE("Create a smart backup of the selected job.")},
    {wxTRANSLATE("Edit notes"), "ALT+1", wxTRANSLATE("Edit backup notes.")},
    {wxTRANSLATE("Find backup"), "ALT+4", wxTRANSLATE("Locate selected backup in the file manager.")},
    {wxTRANSLATE("Delete backup"), "ALT+5", wxTRANSLATE("Permanently delete selected backup.")},
    {wxTRANSLATE("Delete all backups"), "ALT+6", wxTRANSLATE("Permanently delete all backups.")},
    {wxTRANSLATE("Restore backup"), "ALT+2", wxTRANSLATE("Restore selected backup.")},
    {wxTRANSLATE("Test backup"), "ALT+3", wxTRANSLATE("Test selected backup.")},
    {wxTRANSLATE("Restore most recent backup"), "CTRL+ALT+M",
     wxTRANSLATE("Restore the most recent backup of the selected job.")},
    {wxTRANSLATE("Restore file"), "CTRL+ALT+F", wxTRANSLATE("Restore file from selected job.")},
    {wxTRANSLATE("Select all"), "CTRL+A", wxTRANSLATE("Select all backups.")},
    {"", "", ""},
    {wxTRANSLATE("Open record"), "CTRL+F2", wxTRANSLATE("Open the selected backup test record.")},
    {wxTRANSLATE("Delete"), "CTRL+F4", wxTRANSLATE("Permanently delete selected backup test.")},
    {wxTRANSLATE("Delete all"), "CTRL+F5", wxTRANSLATE("Permanently delete all backup test records.")},
    {wxTRANSLATE("Run test again"), "CTRL+F3", wxTRANSLATE("Perform the backup test again.")},
    {wxTRANSLATE("Select all"), "CTRL+A", wxTRANSLATE("Select all backup tests.")},
    {"", "", ""},
    {wxTRANSLATE("Notifications"), "CTRL+L", wxTRANSLATE("View all notifications.")},
    {wxTRANSLATE("Keyboard shortcuts"), "CTRL+F8", wxTRANSLATE("View all keyboard shortcuts.")},
    {"", "", ""},
    {wxTRANSLATE("Help"), "F1", wxTRANSLATE("Open the help documentation.")},
    {"", "", ""},
    {wxTRANSLATE("Silent mode"), "SHIFT+S", wxTRANSLATE("Toggle silent mode on/off.")},
    {wxTRANSLATE("Options"), "CTRL+O", wxTRANSLATE("Open application settings.")},
    {wxTRANSLATE("Minimize to tray"), "CTRL+T", wxTRANSLATE("Minimize Harbell to the system tray.")},
    {wxTRANSLATE("Import jobs"), "CTRL+SHIFT+I", wxTRANSLATE("Import jobs from a Harbell jobs file.")},
    {wxTRANSLATE("Export jobs"), "CTRL+SHIFT+X", wxTRANSLATE("Export jobs to a Harbell jobs file.")},
}};
