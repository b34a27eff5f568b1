#pragma once

#include <wx/filedlg.h>

#include "core/common/ChooserDefaults.h"

// A file chooser whose answer is read through ChosenPath. The native chooser only reports
// a path it has shown; a path set on the dialog (by a caller answering it without showing
// it, as the tests do) is kept too. It opens in the home folder unless SetDirectory says
// otherwise. GUI thread.
class PathFileDialog final : public wxFileDialog {
public:
    PathFileDialog(wxWindow* parent, const wxString& message, const wxString& defaultFile, const wxString& wildcard,
                   long style, const wxString& name = wxFileDialogNameStr)
        : wxFileDialog(parent, message, ChooserFolder(), defaultFile, wildcard, style, wxDefaultPosition,
                       wxDefaultSize, name)
    {
    }
    void SetPath(const wxString& path) override
    {
        m_SetPath = path;
        wxFileDialog::SetPath(path);
    }
    wxString ChosenPath() const
    {
        const wxString shown = GetPath();
        return shown.empty() ? m_SetPath : shown;
    }

private:
    wxString m_SetPath;
};
