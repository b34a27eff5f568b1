#include "interface/editors/SourcesListControls.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/toolbar.h>
#include <wx/translation.h>

#include "core/common/ChooserDefaults.h"
#include "core/jobs/SourcesList.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/art/ListEntryMarks.h"
#include "interface/common/DialogParts.h"
#include "interface/common/HarbEmptyWindowInfoText.h"

namespace {

wxToolBar* SourceTools(wxWindow* parent, const char* name, int add, int remove, int removeAll)
{
    // Labels beside their pictures, as the job editor's list tools; a disabled tool greys
    // its picture with its label.
    auto* tools = new wxToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxTB_VERTICAL | wxTB_FLAT | wxTB_TEXT | wxTB_HORZ_LAYOUT | wxTB_NODIVIDER, name);
    tools->SetToolBitmapSize(wxSize(32, 32));
    auto tool = [tools](int id, const wxString& label, const wxBitmap& bitmap) {
        tools->AddTool(id, label, bitmap, bitmap.ConvertToDisabled());
    };
    tool(add, DialogParts::T("Add"), LoadAppFrameBitmap("AddCloudService"));
    // Pictures that say the entry leaves the list, not that its files go.
    tool(remove, DialogParts::TC("list entry", "Delete"), ListEntryMark(ListEntryCommand::RemoveOne, 32));
    tool(removeAll, DialogParts::TC("list entry", "Delete all"), ListEntryMark(ListEntryCommand::RemoveAll, 32));
    tools->Realize();
    return tools;
}

std::optional<wxString> ChooseWithToolkit(wxWindow* parent, bool folder)
{
    if (folder) {
        wxDirDialog chooser(parent, DialogParts::T("Add a folder to backup:"), ChooserFolder(),
                            wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST, wxDefaultPosition, wxDefaultSize, "wxDirCtrl");
        if (chooser.ShowModal() != wxID_OK)
            return std::nullopt;
        return chooser.GetPath();
    }
    wxFileDialog chooser(parent, DialogParts::T("Add a file to backup:"), ChooserFolder(), wxEmptyString,
                         AllFilesWildcard(), wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition,
                         wxDefaultSize, "filedlg");
    if (chooser.ShowModal() == wxID_CANCEL)
        return std::nullopt;
    return chooser.GetPath();
}

SourcesListControls::PathChooser& Chooser()
{
    static SourcesListControls::PathChooser chooser = ChooseWithToolkit;
    return chooser;
}

}  // namespace

void SourcesListControls::SetChooser(PathChooser chooser)
{
    Chooser() = chooser ? std::move(chooser) : PathChooser(ChooseWithToolkit);
}

SourcesListControls::SourcesListControls(wxWindow* parent, wxSizer* sizer, wxWindow* handler) : m_pHandler(handler)
{
    const int border = parent->FromDIP(5);
    auto addBox = [&](const char* title, const char* listName, const char* toolsName, int add, int remove,
                      int removeAll, wxListBox*& list, wxToolBar*& tools) {
        // The heading above a frame of its own, as the job editor's groups: not on its line.
        sizer->Add(DialogParts::Bold(parent, title), 0, wxLEFT | wxRIGHT | wxTOP, border);
        auto* box = new wxStaticBoxSizer(wxVERTICAL, parent, wxString());
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        list = new wxListBox(box->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE,
                             wxDefaultValidator, listName);
        list->SetFont(UiFont(11));
        // Wide enough for a folder's path, and for the empty list's hint on one line; taller
        // than its tools, which take their final height only once shown: the window then
        // keeps its size as the page comes up.
        list->SetMinSize(parent->FromDIP(wxSize(480, 150)));
        row->Add(list, 1, wxEXPAND | wxALL, border);
        tools = SourceTools(box->GetStaticBox(), toolsName, add, remove, removeAll);
        row->Add(tools, 0, wxALL, border);
        box->Add(row, 1, wxEXPAND, 0);
        sizer->Add(box, 1, wxEXPAND | wxALL, border);
    };
    addBox("Files", "FilesList", "FilesToolbar", FileAdd, FileDelete, FileDeleteAll, m_pFiles, m_pFileTools);
    addBox(wxTRANSLATE("Folders"), "FoldersList", "FoldersToolbar", FolderAdd, FolderDelete, FolderDeleteAll,
           m_pFolders, m_pFolderTools);
    m_pFilesHint = std::make_unique<EmptyListHintKeeper>(
        m_pFiles, wxGetTranslation("No files yet. Add single files here."),
        [this] { return m_pFiles->IsEmpty(); });
    m_pFoldersHint = std::make_unique<EmptyListHintKeeper>(
        m_pFolders, wxGetTranslation("No folders yet. Add the folders to back up."),
        [this] { return m_pFolders->IsEmpty(); });
    m_pHandler->Bind(wxEVT_TOOL, &SourcesListControls::OnTool, this, FolderDeleteAll, FileDelete);
    m_pHandler->Bind(wxEVT_UPDATE_UI, &SourcesListControls::OnUpdateTool, this, FolderDeleteAll, FileDelete);
}

SourcesListControls::~SourcesListControls()
{
    m_pHandler->Unbind(wxEVT_TOOL, &SourcesListControls::OnTool, this, FolderDeleteAll, FileDelete);
    m_pHandler->Unbind(wxEVT_UPDATE_UI, &SourcesListControls::OnUpdateTool, this, FolderDeleteAll, FileDelete);
}

// Delete is offered while a row is picked, Delete all while the list has rows.
void SourcesListControls::OnUpdateTool(wxUpdateUIEvent& event)
{
    const int id = event.GetId();
    const wxListBox* list = id == FolderDelete || id == FolderDeleteAll ? m_pFolders : m_pFiles;
    if (id == FileDelete || id == FolderDelete)
        event.Enable(m_pList && list->GetSelection() != wxNOT_FOUND);
    else if (id == FileDeleteAll || id == FolderDeleteAll)
        event.Enable(m_pList && !list->IsEmpty());
}

void SourcesListControls::SetJob(Job* job)
{
    m_pList = job ? std::make_unique<SourcesList>(*job) : nullptr;
    Fill();
}

bool SourcesListControls::IsEmpty() const
{
    return m_pFiles->IsEmpty() && m_pFolders->IsEmpty();
}

void SourcesListControls::Fill()
{
    m_pFiles->Clear();
    m_pFolders->Clear();
    if (m_pList) {
        for (const wxString& path : m_pList->Rows(SourceKind::File))
            m_pFiles->Append(path);
        for (const wxString& path : m_pList->Rows(SourceKind::Folder))
            m_pFolders->Append(path);
    }
    m_pFilesHint->Update();
    m_pFoldersHint->Update();
}

void SourcesListControls::OnTool(wxCommandEvent& event)
{
    if (!m_pList)
        return;
    const int id = event.GetId();
    const bool folders = id == FolderAdd || id == FolderDelete || id == FolderDeleteAll;
    const SourceKind kind = folders ? SourceKind::Folder : SourceKind::File;
    wxListBox* list = folders ? m_pFolders : m_pFiles;
    if (id == FileAdd || id == FolderAdd) {
        const std::optional<wxString> path = Chooser()(m_pHandler, folders);
        const wxString row = path ? m_pList->Add(kind, *path) : wxString();
        if (!row.empty())
            list->Append(row);
    } else if (id == FileDelete || id == FolderDelete) {
        const int selected = list->GetSelection();
        if (selected != wxNOT_FOUND && m_pList->Remove(kind, static_cast<size_t>(selected)))
            list->Delete(static_cast<unsigned>(selected));
    } else {
        m_pList->RemoveAll(kind);
        list->Clear();
    }
    (folders ? m_pFoldersHint : m_pFilesHint)->Update();
}
