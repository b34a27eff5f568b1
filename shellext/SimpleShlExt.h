#pragma once

#include <atomic>
#include <string>
#include <vector>

// One command of the menu the handler offers.
struct MenuItem {
    unsigned command = 0;  // what Invoke takes
    std::string text;
    int bitmap = 0;  // the picture's resource number, 0 for none
};

// The file-manager menu handler: for the first selected item it offers "Backup this file"
// and "Restore this file" (a file) or "Backup this folder" and "Show available backups"
// (a folder), and a picked item starts the forwarder hbHelper beside this module with the
// verb and the item's path as two separate arguments.
//
// One object per menu: Select, then Items, then Invoke when an item is picked. Objects
// count in ShellExtModule::LiveHandlers() while alive.
class CSimpleShlExt {
public:
    static constexpr unsigned kBackup = 1;          // "/createbackupjob"
    static constexpr unsigned kRestoreOrShow = 2;   // "/viewsnapshots" (a file), "/showavailablebackups"

    // Pictures of the items (resource numbers).
    static constexpr int kBitmapRestoreFile = 202;
    static constexpr int kBitmapBackupFolder = 203;
    static constexpr int kBitmapBackupFile = 204;
    static constexpr int kBitmapShowBackups = 205;

    CSimpleShlExt();
    ~CSimpleShlExt();
    CSimpleShlExt(const CSimpleShlExt&) = delete;
    CSimpleShlExt& operator=(const CSimpleShlExt&) = delete;

    // Takes the selection's first item. False, taking nothing, when there is none or it
    // has no local path ("").
    bool Select(const std::vector<std::string>& paths);
    // The commands for the selected item; none before a selection was taken.
    std::vector<MenuItem> Items() const;
    // Starts the forwarder for `command` (kBackup or kRestoreOrShow). False for any other
    // number or without a selection.
    bool Invoke(unsigned command) const;

    bool IsFile() const { return m_isFile; }
    const std::string& Path() const { return m_path; }

private:
    bool m_isFile = false;
    std::string m_path;
};

namespace ShellExtModule {

// Menu handlers alive.
std::atomic<long>& LiveHandlers();
// The folder of the module file that holds this code (links resolved), with a trailing '/'.
std::string GetModuleFolder();
std::string GetModulePath();
std::string GetHelperPath();  // GetModuleFolder() + "hbHelper"

}  // namespace ShellExtModule
