#pragma once

#include <wx/dirdlg.h>

#include "core/common/ChooserDefaults.h"

// The toolkit's folder dialog, without parent. The native GTK chooser only reports a path
// it has shown; this one also keeps a path set on it (by a caller that answers it without
// showing it), so ChosenPath() is right either way (as PathFileDialog for files). GUI thread.
class ChoosingDirDialog final : public wxDirDialog {
public:
    explicit ChoosingDirDialog(const wxString& message)
        : wxDirDialog(nullptr, message, ChooserFolder(), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST)
    {
    }
    void SetPath(const wxString& path) override
    {
        m_SetPath = path;
        wxDirDialog::SetPath(path);
    }
    wxString ChosenPath() const
    {
        const wxString shown = GetPath();
        return shown.empty() ? m_SetPath : shown;
    }

private:
    wxString m_SetPath;
};
