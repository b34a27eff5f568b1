#include "shellext/ShellInterfaces.h"

#include <cstdio>

const GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID IID_IShellExtInit = {0x000214E8, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID IID_IContextMenu = {0x000214E4, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

std::string GuidText(const GUID& g)
{
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

void ReleaseStgMedium(STGMEDIUM* medium)
{
    if (!medium)
        return;
    delete medium->hGlobal;
    medium->hGlobal = nullptr;
    medium->tymed = 0;
}

UINT DragQueryFile(const DropFiles& drop, UINT index, std::string* path)
{
    if (index == kDragQueryCount)
        return static_cast<UINT>(drop.paths.size());
    if (index >= drop.paths.size())
        return 0;
    if (path)
        *path = drop.paths[index];
    return static_cast<UINT>(drop.paths[index].size());
}

void MenuModel::InsertAt(UINT position, MenuItem item)
{
    const auto at = position < items.size() ? items.begin() + position : items.end();
    items.insert(at, std::move(item));
}

HRESULT DropDataObject::QueryInterface(const GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDataObject) {
        *object = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG DropDataObject::AddRef()
{
    return ++m_refs;
}

ULONG DropDataObject::Release()
{
    const ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT DropDataObject::GetData(const FORMATETC& format, STGMEDIUM* medium)
{
    if (!medium)
        return E_POINTER;
    if (format.cfFormat != CF_HDROP || (format.tymed & TYMED_HGLOBAL) == 0)
        return static_cast<HRESULT>(0x80040064u);  // DV_E_FORMATETC
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = new DropFiles{m_paths};
    return S_OK;
}
