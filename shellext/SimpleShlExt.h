#pragma once

#include <atomic>
#include <string>

#include "shellext/ShellInterfaces.h"

// The file-manager menu handler: for the first selected item it adds "Backup this file"
// and "Restore this file" (a file) or "Backup this folder" and "Show available backups"
// (a folder) between two separators, and a picked item starts the forwarder hbHelper
// beside this module with the verb and the item's path as two separate arguments.
//
// One object per menu: Initialize, then QueryContextMenu, then InvokeCommand when an
// item is picked. Objects count in the module's lock count while alive.
class CSimpleShlExt final : public IShellExtInit, public IContextMenu {
public:
    CSimpleShlExt();

    HRESULT QueryInterface(const GUID& iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT Initialize(const void* folder, IDataObject* data, void* programKey) override;
    HRESULT QueryContextMenu(HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast, UINT flags) override;
    HRESULT InvokeCommand(const CMINVOKECOMMANDINFO* info) override;
    HRESULT GetCommandString(std::uintptr_t idCmd, UINT type, UINT* reserved, char* name, UINT size) override;

    bool IsFile() const { return m_isFile; }
    const std::string& Path() const { return m_path; }

    // Pictures of the items (resource numbers).
    static constexpr int kBitmapRestoreFile = 202;
    static constexpr int kBitmapBackupFolder = 203;
    static constexpr int kBitmapBackupFile = 204;
    static constexpr int kBitmapShowBackups = 205;

private:
    ~CSimpleShlExt();
    std::atomic<ULONG> m_refs{1};
    bool m_isFile = false;
    std::string m_path;
};

// The handler's class id, {7C3A2E91-5B4D-4F1A-9E63-2D8B0C4A1F57}.
extern const GUID CLSID_SimpleShlExt;

namespace ShellExtModule {

// Objects alive plus server locks.
std::atomic<long>& LockCount();
// The folder of the module file that holds this code (links resolved), with a trailing '/'.
std::string GetModuleFolder();
std::string GetModulePath();
std::string GetHelperPath();  // GetModuleFolder() + "hbHelper"

// The module's class-object entry points.
HRESULT GetClassObject(const GUID& clsid, const GUID& iid, void** object);
HRESULT CanUnloadNow();

}  // namespace ShellExtModule
