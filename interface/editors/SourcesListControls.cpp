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
    DialogParts::StartToolLabelsAtPictures(tools);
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

SourcesListControls::SourcesListControls(wxWindow* parent, wxSizer* sizer, wxWindow* handler) : m_Handler(handler)
{
    const int border = parent->FromDIP(5);
    auto addBox = [&](const char* title, const char* listName, const char* toolsName, int add, int remove,
                      int removeAll, wxListBox*& list, wxToolBar*& tools) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, parent, DialogParts::T(title));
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
        // Titled in the pages' heading weight; the box's contents keep their own fonts.
        const wxFont plain = box->GetStaticBox()->GetFont();
        box->GetStaticBox()->SetFont(UiFont(11, wxFONTWEIGHT_BOLD));
        tools->SetFont(plain);
        sizer->Add(box, 1, wxEXPAND | wxALL, border);
    };
    addBox("Files", "FilesList", "FilesToolbar", FileAdd, FileDelete, FileDeleteAll, m_Files, m_FileTools);
    addBox(wxTRANSLATE("Folders"), "FoldersList", "FoldersToolbar", FolderAdd, FolderDelete, FolderDeleteAll,
           m_Folders, m_FolderTools);
    m_FilesHint = std::make_unique<EmptyListHintKeeper>(
        m_Files, wxGetTranslation("No files yet. Add single files here."),
        [this] { return m_Files->IsEmpty(); });
    m_FoldersHint = std::make_unique<EmptyListHintKeeper>(
        m_Folders, wxGetTranslation("No folders yet. Add the folders to back up."),
        [this] { return m_Folders->IsEmpty(); });
    m_Handler->Bind(wxEVT_TOOL, &SourcesListControls::OnTool, this, FolderDeleteAll, FileDelete);
    m_Handler->Bind(wxEVT_UPDATE_UI, &SourcesListControls::OnUpdateTool, this, FolderDeleteAll, FileDelete);
}

SourcesListControls::~SourcesListControls()
{
    m_Handler->Unbind(wxEVT_TOOL, &SourcesListControls::OnTool, this, FolderDeleteAll, FileDelete);
    m_Handler->Unbind(wxEVT_UPDATE_UI, &SourcesListControls::OnUpdateTool, this, FolderDeleteAll, FileDelete);
}

// Delete is offered while a row is picked, Delete all while the list has rows.
void SourcesListControls::OnUpdateTool(wxUpdateUIEvent& event)
{
    const int id = event.GetId();
    const wxListBox* list = id == FolderDelete || id == FolderDeleteAll ? m_Folders : m_Files;
    if (id == FileDelete || id == FolderDelete)
        event.Enable(m_List && list->GetSelection() != wxNOT_FOUND);
    else if (id == FileDeleteAll || id == FolderDeleteAll)
        event.Enable(m_List && !list->IsEmpty());
}

void SourcesListControls::SetJob(Job* job)
{
    m_List = job ? std::make_unique<SourcesList>(*job) : nullptr;
    Fill();
}

bool SourcesListControls::IsEmpty() const
{
    return m_Files->IsEmpty() && m_Folders->IsEmpty();
}

void SourcesListControls::Fill()
{
    m_Files->Clear();
    m_Folders->Clear();
    if (m_List) {
        for (const wxString& path : m_List->Rows(SourceKind::File))
            m_Files->Append(path);
        for (const wxString& path : m_List->Rows(SourceKind::Folder))
            m_Folders->Append(path);
    }
    m_FilesHint->Update();
    m_FoldersHint->Update();
}

void SourcesListControls::OnTool(wxCommandEvent& event)
{
    if (!m_List)
        return;
    const int id = event.GetId();
    const bool folders = id == FolderAdd || id == FolderDelete || id == FolderDeleteAll;
    const SourceKind kind = folders ? SourceKind::Folder : SourceKind::File;
    wxListBox* list = folders ? m_Folders : m_Files;
    if (id == FileAdd || id == FolderAdd) {
        const std::optional<wxString> path = Chooser()(m_Handler, folders);
        const wxString row = path ? m_List->Add(kind, *path) : wxString();
        if (!row.empty())
            list->Append(row);
    } else if (id == FileDelete || id == FolderDelete) {
        const int selected = list->GetSelection();
        if (selected != wxNOT_FOUND && m_List->Remove(kind, static_cast<size_t>(selected)))
            list->Delete(static_cast<unsigned>(selected));
    } else {
        m_List->RemoveAll(kind);
        list->Clear();
    }
    (folders ? m_FoldersHint : m_FilesHint)->Update();
}
