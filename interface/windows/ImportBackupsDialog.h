#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include "core/jobs/Job.h"

// The import window's layout: the list of imported archives, the current file with its
// gauge, the overall gauge with its percentage, and "Close". Its handler skips by default.
class ImportBackupsDialogBase : public wxDialog {
public:
    explicit ImportBackupsDialogBase(wxWindow* parent);
    ~ImportBackupsDialogBase() override;

    wxDataViewListCtrl* GetList() const { return m_List; }
    wxStaticText* GetCurrentFileText() const { return m_CurrentFileText; }
    wxStaticText* GetPercentText() const { return m_PercentText; }
    wxGauge* GetOverallGauge() const { return m_OverallGauge; }
    wxButton* GetCloseButton() const { return m_CloseButton; }

protected:
    virtual void OnClose(wxCommandEvent& event) { event.Skip(); }

    wxStaticText* m_HeaderText = nullptr;
    wxDataViewListCtrl* m_List = nullptr;
    wxStaticText* m_CurrentFileText = nullptr;
    wxGauge* m_FileGauge = nullptr;
    wxGauge* m_OverallGauge = nullptr;
    wxStaticText* m_PercentText = nullptr;
    wxButton* m_CloseButton = nullptr;
};

// Imports the chosen archives into the job's backup folder on a worker thread as soon as
// it is built, and lists each archive imported. The worker works on copies and reaches the
// window only through the GUI thread, where a closed window is simply no longer served; the
// window cannot be closed until the worker has finished. GUI thread only.
class ImportBackupsDialog final : public ImportBackupsDialogBase {
public:
    ImportBackupsDialog(wxWindow* parent, const std::vector<wxString>& paths, const wxString& destination,
                        const Job& job);
    ~ImportBackupsDialog() override;

    bool IsFinished() const { return m_Finished; }
    std::size_t GetImportedCount() const { return m_Imported; }

protected:
    void OnClose(wxCommandEvent& event) override;

private:
    struct Link;  // the worker's way back to the window; cut when the window goes
    void ShowStarted(const wxString& path);
    void ShowImported(const wxString& path);
    void ShowFinished(bool started);
    void ShowPercent();
    void OnCloseWindow(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);

    std::shared_ptr<Link> m_Link;
    std::size_t m_Count = 0;
    std::size_t m_Imported = 0;
    bool m_Finished = false;
};

// The import command for a job: checks its destination, asks for the archives (".zip" and
// ".aes"), then runs the import window modally. `paths` given: no file dialog is shown.
void ImportBackupsForJob(wxWindow* parent, const Job& job);
void ImportChosenBackups(wxWindow* parent, const Job& job, const std::vector<wxString>& paths);
