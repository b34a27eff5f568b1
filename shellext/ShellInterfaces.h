#pragma once

// The few interfaces of the desktop shell's component model that the file-manager menu
// handler is written against, with the same methods, order and meaning, so the handler
// reads as the shell sees it. The file-manager module (module/) drives them.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using UINT = std::uint32_t;

constexpr HRESULT MakeHresult(std::uint32_t severity, std::uint32_t facility, std::uint32_t code)
{
    return static_cast<HRESULT>((severity << 31) | (facility << 16) | code);
}
constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
    bool operator==(const GUID&) const = default;
};
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hexadecimal digits.
std::string GuidText(const GUID& guid);

extern const GUID IID_IUnknown;
extern const GUID IID_IClassFactory;
extern const GUID IID_IDataObject;
extern const GUID IID_IShellExtInit;
extern const GUID IID_IContextMenu;

class IUnknown {
public:
    virtual HRESULT QueryInterface(const GUID& iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
public:
    virtual HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** object) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

// Clipboard format of a list of dropped files.
constexpr std::uint16_t CF_HDROP = 15;
constexpr std::uint32_t DVASPECT_CONTENT = 1;
constexpr std::uint32_t TYMED_HGLOBAL = 1;

struct FORMATETC {
    std::uint16_t cfFormat = 0;
    void* ptd = nullptr;
    std::uint32_t dwAspect = 0;
    std::int32_t lindex = -1;
    std::uint32_t tymed = 0;
};

// A file-drop list: the selected items' full paths, UTF-8.
struct DropFiles {
    std::vector<std::string> paths;
};

struct STGMEDIUM {
    std::uint32_t tymed = 0;
    DropFiles* hGlobal = nullptr;  // owned by the medium; ReleaseStgMedium frees it
};
void ReleaseStgMedium(STGMEDIUM* medium);

class IDataObject : public IUnknown {
public:
    virtual HRESULT GetData(const FORMATETC& format, STGMEDIUM* medium) = 0;

protected:
    ~IDataObject() = default;
};

// The number of files when `index` is 0xFFFFFFFF; else copies file `index` into `path`
// and returns its length in bytes (0 when there is no such file).
constexpr UINT kDragQueryCount = 0xFFFFFFFFu;
UINT DragQueryFile(const DropFiles& drop, UINT index, std::string* path);

// A context menu as the handler fills it; the file-manager module turns it into its own items.
struct MenuItem {
    enum class Type { Separator, String };
    Type type = Type::String;
    UINT id = 0;
    std::string text;
    int bitmap = 0;  // the picture's resource number, 0 for none
};
struct MenuModel {
    std::vector<MenuItem> items;
    void InsertAt(UINT position, MenuItem item);  // at the end when past it
};
using HMENU = MenuModel*;

constexpr UINT CMF_NORMAL = 0x00000000;
constexpr UINT CMF_DEFAULTONLY = 0x00000001;

struct CMINVOKECOMMANDINFO {
    // A command offset when its value is below 0x10000, else a verb string.
    const char* lpVerb = nullptr;
};
constexpr const char* MakeIntResource(UINT offset)
{
    return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(offset));
}

class IShellExtInit : public IUnknown {
public:
    virtual HRESULT Initialize(const void* folder, IDataObject* data, void* programKey) = 0;

protected:
    ~IShellExtInit() = default;
};

class IContextMenu : public IUnknown {
public:
    virtual HRESULT QueryContextMenu(HMENU menu, UINT indexMenu, UINT idCmdFirst, UINT idCmdLast, UINT flags) = 0;
    virtual HRESULT InvokeCommand(const CMINVOKECOMMANDINFO* info) = 0;
    virtual HRESULT GetCommandString(std::uintptr_t idCmd, UINT type, UINT* reserved, char* name, UINT size) = 0;

protected:
    ~IContextMenu() = default;
};

// A data object holding one file-drop list, as the file manager hands the selection over.
class DropDataObject final : public IDataObject {
public:
    explicit DropDataObject(std::vector<std::string> paths) : m_paths(std::move(paths)) {}
    HRESULT QueryInterface(const GUID& iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetData(const FORMATETC& format, STGMEDIUM* medium) override;

private:
    ~DropDataObject() = default;
    std::atomic<ULONG> m_refs{1};
    std::vector<std::string> m_paths;
};
