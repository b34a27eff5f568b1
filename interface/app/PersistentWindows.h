#pragma once

#include <wx/bookctrl.h>
#include <wx/persist.h>
#include <wx/toplevel.h>

// Persistence of a top-level window's geometry and a book's selection, stored under the
// same kinds and keys as the toolkit's own ("Window", "Book"). Unlike the toolkit's
// adapters these do not save from the window's destroy event (sent when only the
// window's base parts are left): the owner saves and unregisters them in its destructor,
// while the window is whole. GUI thread.
class PersistentGeometry final : public wxPersistentObject, private wxTopLevelWindow::GeometrySerializer {
public:
    explicit PersistentGeometry(wxTopLevelWindow* window) : wxPersistentObject(window) {}
    void Save() const override;
    bool Restore() override;
    wxString GetKind() const override { return "Window"; }
    wxString GetName() const override;

private:
    wxTopLevelWindow* Window() const { return static_cast<wxTopLevelWindow*>(GetObject()); }
    bool SaveField(const wxString& name, int value) const override { return SaveValue(name, value); }
    bool RestoreField(const wxString& name, int* value) override { return RestoreValue(name, value); }
};

class PersistentBookSelection final : public wxPersistentObject {
public:
    explicit PersistentBookSelection(wxBookCtrlBase* book) : wxPersistentObject(book) {}
    void Save() const override;
    bool Restore() override;
    wxString GetKind() const override { return "Book"; }
    wxString GetName() const override;

private:
    wxBookCtrlBase* Book() const { return static_cast<wxBookCtrlBase*>(GetObject()); }
};

// Registers the window's adapter (once) and restores its saved state.
void RegisterAndRestore(wxTopLevelWindow* window);
void RegisterAndRestore(wxBookCtrlBase* book);
// Saves the state and drops the adapter; call from the owner's destructor.
void SaveAndUnregister(wxTopLevelWindow* window);
void SaveAndUnregister(wxBookCtrlBase* book);
