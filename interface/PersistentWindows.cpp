#include "interface/PersistentWindows.h"

void PersistentGeometry::Save() const
{
    Window()->SaveGeometry(*this);
}

bool PersistentGeometry::Restore()
{
    return Window()->RestoreToGeometry(*this);
}

wxString PersistentGeometry::GetName() const
{
    return Window()->GetName();
}

void PersistentBookSelection::Save() const
{
    SaveValue("Selection", Book()->GetSelection());
}

bool PersistentBookSelection::Restore()
{
    long selection = wxNOT_FOUND;
    if (!RestoreValue("Selection", &selection))
        return false;
    if (selection < 0 || static_cast<size_t>(selection) >= Book()->GetPageCount())
        return false;
    Book()->SetSelection(selection);
    return true;
}

wxString PersistentBookSelection::GetName() const
{
    return Book()->GetName();
}

void RegisterAndRestore(wxTopLevelWindow* window)
{
    wxPersistenceManager& manager = wxPersistenceManager::Get();
    if (!manager.Find(window))
        manager.Register(window, new PersistentGeometry(window));
    manager.Restore(window);
}

void RegisterAndRestore(wxBookCtrlBase* book)
{
    wxPersistenceManager& manager = wxPersistenceManager::Get();
    if (!manager.Find(book))
        manager.Register(book, new PersistentBookSelection(book));
    manager.Restore(book);
}

void SaveAndUnregister(wxTopLevelWindow* window)
{
    wxPersistenceManager::Get().SaveAndUnregister(window);
}

void SaveAndUnregister(wxBookCtrlBase* book)
{
    wxPersistenceManager::Get().SaveAndUnregister(book);
}
