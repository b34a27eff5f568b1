#include "interface/app/PersistentWindows.h"

#include <vector>

#include <wx/display.h>

#include "interface/app/WindowLayout.h"

void PersistentGeometry::Save() const
{
    Window()->SaveGeometry(*this);
}

// The toolkit's restore ignores a remembered place that lies on no current screen (a
// monitor removed since) and keeps one that lies partly off the screens: a window that is
// not maximised is put wholly on a screen instead.
bool PersistentGeometry::Restore()
{
    wxTopLevelWindow* window = Window();
    const bool restored = window->RestoreToGeometry(*this);
    WindowBox saved;
    if (!RestoreValue("x", &saved.X) || !RestoreValue("y", &saved.Y) || !RestoreValue("w", &saved.Width) ||
        !RestoreValue("h", &saved.Height) || saved.Width <= 0 || saved.Height <= 0 || window->IsMaximized())
        return restored;
    std::vector<WindowBox> screens;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
        const wxRect area = wxDisplay(i).GetClientArea();
        screens.push_back({area.x, area.y, area.width, area.height});
    }
    const WindowBox placed = PlaceOnScreens(saved, screens);
    window->SetSize(placed.X, placed.Y, placed.Width, placed.Height);
    return true;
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
