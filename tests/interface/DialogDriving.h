#pragma once

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/toplevel.h>

#include "interface/common/ChoosingDialogs.h"
#include "interface/windows/BackupChoosers.h"
#include "tests/support/TestSupport.h"

// Small helpers for tests that drive one window: find a named control, press a button
// as a click would, find the modal window of a kind.
namespace gui {

// A message box, answered OK; its message and extended message go to `text`, joined by " | ".
class ExpectMessage : public wxExpectModal<wxMessageDialog> {
public:
    explicit ExpectMessage(wxString& text) : wxExpectModal<wxMessageDialog>(wxID_OK), m_Text(text) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        m_Text = dialog->GetMessage() + " | " + dialog->GetExtendedMessage();
        return wxExpectModal<wxMessageDialog>::OnInvoked(dialog);
    }

private:
    wxString& m_Text;
};


template <class Control>
Control* FindNamed(wxWindow* parent, const char* name)
{
    auto* control = dynamic_cast<Control*>(wxWindow::FindWindowByName(name, parent));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

inline void PressNamed(wxWindow* parent, const char* name)
{
    auto* button = FindNamed<wxButton>(parent, name);
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

template <class Dialog>
Dialog* ModalOfKind()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<Dialog*>(window); dialog && dialog->IsModal())
            return dialog;
    return nullptr;
}

// The row of a list whose icon-and-text cell in `column` shows `title` (after the
// lists' three-blank indent); wxNOT_FOUND when none does.
inline int RowWithTitle(wxDataViewListCtrl* list, const wxString& title, int column = 0)
{
    for (int row = 0; row < list->GetItemCount(); ++row) {
        wxVariant value;
        list->GetValue(value, row, column);
        wxDataViewIconText text;
        text << value;
        if (text.GetText() == "   " + title)
            return row;
    }
    return wxNOT_FOUND;
}

// Every file of that name below root.
inline std::vector<fs::path> FilesNamed(const fs::path& root, const std::string& name)
{
    // A run may still be writing the tree: an entry that goes while it is walked ends the
    // walk (callers poll) rather than throwing.
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename() == name)
            found.push_back(it->path());
    return found;
}

// The folder dialog of a restore, answered with `folder`.
class ChooseFolder : public wxExpectModalBase<ChoosingDirDialog> {
public:
    explicit ChooseFolder(const fs::path& folder) : m_Folder(folder) {}

protected:
    int OnInvoked(ChoosingDirDialog* dialog) const override
    {
        dialog->SetPath(wxString::FromUTF8(m_Folder.string()));
        return wxID_OK;
    }

private:
    fs::path m_Folder;
};

// The version chooser of a snapshot, answered by selecting the row of `type` and pressing
// Restore; `rows` receives how many versions it listed.
class ChooseVersion : public wxExpectModalBase<BackupSelectorDialog> {
public:
    ChooseVersion(const wxString& type, int* rows) : m_Type(type), m_Rows(rows) {}

protected:
    int OnInvoked(BackupSelectorDialog* dialog) const override
    {
        wxDataViewListCtrl* list = dialog->GetSnapshotList();
        *m_Rows = list->GetItemCount();
        for (int row = 0; row < list->GetItemCount(); ++row)
            if (list->GetTextValue(row, 0) == m_Type)
                list->SelectRow(row);
        wxCommandEvent click(wxEVT_BUTTON, dialog->GetRestoreButton()->GetId());
        click.SetEventObject(dialog->GetRestoreButton());
        dialog->GetRestoreButton()->ProcessWindowEvent(click);
        return dialog->m_SelectedBackupPath.empty() ? wxID_CANCEL : wxID_OK;
    }

private:
    wxString m_Type;
    int* m_Rows;
};

}  // namespace gui
