#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <wx/string.h>

class EmptyListHintKeeper;
class Job;
class SourcesList;
class wxCommandEvent;
class wxListBox;
class wxSizer;
class wxToolBar;
class wxUpdateUIEvent;
class wxWindow;

// The "Files" and "Folders" boxes that the sources editor and the add-job wizard share:
// a list and a vertical toolbar (Add, Delete, Delete all) each. Every click changes the
// job's sources at once through SourcesList and the lists follow. GUI thread.
class SourcesListControls {
public:
    enum ToolId {
        FolderDeleteAll = 10001,
        FolderDelete = 10002,
        FolderAdd = 10003,
        FileAdd = 10004,
        FileDeleteAll = 10005,
        FileDelete = 10006,
    };

    // Builds both boxes on `parent` into `sizer` (each stretching); the tool clicks are
    // handled on `handler`, the window that also parents the file and folder choosers.
    SourcesListControls(wxWindow* parent, wxSizer* sizer, wxWindow* handler);
    ~SourcesListControls();

    // The job whose sources are shown and edited; it must outlive these controls' use.
    void SetJob(Job* job);
    bool IsEmpty() const;

    // Asks for the file (folder false) or folder to add; nothing when cancelled. The
    // toolkit's choosers by default; tests answer in their place, as the native
    // choosers take no simulated input.
    using PathChooser = std::function<std::optional<wxString>(wxWindow* parent, bool folder)>;
    static void SetChooser(PathChooser chooser);

    wxListBox* Files() const { return m_Files; }
    wxListBox* Folders() const { return m_Folders; }
    wxToolBar* FileTools() const { return m_FileTools; }
    wxToolBar* FolderTools() const { return m_FolderTools; }

private:
    void OnTool(wxCommandEvent& event);
    void OnUpdateTool(wxUpdateUIEvent& event);
    void Fill();

    wxWindow* m_Handler;
    wxListBox* m_Files = nullptr;
    wxListBox* m_Folders = nullptr;
    wxToolBar* m_FileTools = nullptr;
    wxToolBar* m_FolderTools = nullptr;
    std::unique_ptr<SourcesList> m_List;
    std::unique_ptr<EmptyListHintKeeper> m_FilesHint;
    std::unique_ptr<EmptyListHintKeeper> m_FoldersHint;
};
