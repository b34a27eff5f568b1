#include "shellext/SimpleShlExt.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Launcher.h"

namespace fs = std::filesystem;

const GUID CLSID_SimpleShlExt = {0x7C3A2E91, 0x5B4D, 0x4F1A, {0x9E, 0x63, 0x2D, 0x8B, 0x0C, 0x4A, 0x1F, 0x57}};

namespace {


class ClassFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(const GUID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The factory is static: it lives as long as the module.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* handler = new CSimpleShlExt;
        const HRESULT hr = handler->QueryInterface(iid, object);
        handler->Release();
        return hr;
    }
    HRESULT LockServer(bool lock) override
    {
        if (lock)
            ++ShellExtModule::LockCount();
        else
            --ShellExtModule::LockCount();
        return S_OK;
    }
};

ClassFactory g_factory;

}  // namespace

CSimpleShlExt::CSimpleShlExt()
{
    ++ShellExtModule::LockCount();
}

CSimpleShlExt::~CSimpleShlExt()
{
    --ShellExtModule::LockCount();
}

HRESULT CSimpleShlExt::QueryInterface(const GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IShellExtInit)
        *object = static_cast<IShellExtInit*>(this);
    else if (iid == IID_IContextMenu)
        *object = static_cast<IContextMenu*>(this);
    else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG CSimpleShlExt::AddRef()
{
    return ++m_refs;
}

ULONG CSimpleShlExt::Release()
{
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CSimpleShlExt::Initialize(const void*, IDataObject* data, void*)
{
    if (!data)
        return E_INVALIDARG;
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium;
    if (!Succeeded(data->GetData(format, &medium)) || !medium.hGlobal)
        return E_INVALIDARG;
    HRESULT hr = S_OK;
    std::string path;
    if (DragQueryFile(*medium.hGlobal, kDragQueryCount, nullptr) == 0)
        hr = E_INVALIDARG;
    // With several items selected, the first one is acted on.
    else if (DragQueryFile(*medium.hGlobal, 0, &path) == 0)
        hr = E_INVALIDARG;
    ReleaseStgMedium(&medium);
    if (!Succeeded(hr))
        return hr;
    std::error_code ec;
    m_isFile = !fs::is_directory(path, ec);
    m_path = std::move(path);
    return S_OK;
}

HRESULT CSimpleShlExt::QueryContextMenu(HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT, UINT flags)
{
    if (flags & CMF_DEFAULTONLY)
        return MakeHresult(0, 0, 0);
    if (!menu)
        return E_INVALIDARG;
    using Type = MenuItem::Type;
    UINT at = indexMenu;
    menu->InsertAt(at++, {Type::Separator, idCmdFirst + 0, {}, 0});
    if (m_isFile) {
        menu->InsertAt(at++, {Type::String, idCmdFirst + 1, "Backup this file", kBitmapBackupFile});
        menu->InsertAt(at++, {Type::String, idCmdFirst + 2, "Restore this file", kBitmapRestoreFile});
    } else {
        menu->InsertAt(at++, {Type::String, idCmdFirst + 1, "Backup this folder", kBitmapBackupFolder});
        menu->InsertAt(at++, {Type::String, idCmdFirst + 2, "Show available backups", kBitmapShowBackups});
    }
    menu->InsertAt(at++, {Type::Separator, 0, {}, 0});
    return MakeHresult(0, 0, 3);
}

HRESULT CSimpleShlExt::InvokeCommand(const CMINVOKECOMMANDINFO* info)
{
    if (!info)
        return E_INVALIDARG;
    const auto verb = reinterpret_cast<std::uintptr_t>(info->lpVerb);
    if ((verb >> 16) != 0)
        return E_INVALIDARG;  // a verb string: the handler names none
    const char* command = nullptr;
    switch (verb) {
    case 0:
    case 3:
        return S_OK;
    case 1:
        command = "/createbackupjob";
        break;
    case 2:
        command = m_isFile ? "/viewsnapshots" : "/showavailablebackups";
        break;
    default:
        return E_INVALIDARG;
    }
    // The path is one argument: blanks and anything else in it reach the forwarder unchanged.
    Launcher::Get().Start(ShellExtModule::GetHelperPath(), {command, m_path});
    return S_OK;
}

HRESULT CSimpleShlExt::GetCommandString(std::uintptr_t, UINT, UINT*, char*, UINT)
{
    return E_INVALIDARG;
}

namespace ShellExtModule {

std::atomic<long>& LockCount()
{
    static std::atomic<long> count{0};
    return count;
}

std::string GetModulePath()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&GetModulePath), &info) == 0 || !info.dli_fname)
        return {};
    std::error_code ec;
    const fs::path real = fs::canonical(info.dli_fname, ec);
    return ec ? std::string(info.dli_fname) : real.string();
}

std::string GetModuleFolder()
{
    const std::string path = GetModulePath();
    const std::size_t slash = path.rfind('/');
    return (slash == std::string::npos ? path : path.substr(0, slash)) + "/";
}

std::string GetHelperPath()
{
    return GetModuleFolder() + "hbHelper";
}

HRESULT GetClassObject(const GUID& clsid, const GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!(clsid == CLSID_SimpleShlExt))
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(iid, object);
}

HRESULT CanUnloadNow()
{
    return LockCount().load() == 0 ? S_OK : S_FALSE;
}

}  // namespace ShellExtModule
