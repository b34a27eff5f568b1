#include "interface/KeyboardShortcuts.h"

#include <wx/accel.h>
#include <wx/defs.h>
#include <wx/intl.h>

#include "interface/AppFrameBase.h"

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
