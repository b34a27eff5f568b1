#pragma once

#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

// Where report pages are shown: the main window's browser view.
class ReportView {
public:
    virtual ~ReportView() = default;
    virtual void LoadReportFile(const wxString& path) = 0;  // GUI thread; an absolute file path
    virtual void LoadReportHtml(const wxString& html) = 0;  // GUI thread; a page given as text
};

// Shows report pages and holds the reports' date range.
//
// Pages are written into one report folder of the program's own, below its temp folder
// ("<temp folder>Reports/"): made private (0700, owned by the user, no symbolic link),
// emptied when the first page of the run is shown, holding the page and the six assets
// copied once from the program's "res" folder. Each new page replaces the one before.
// A folder that cannot be used or an asset that is missing shows an error page naming it.
//
// GUI thread only.
class ReportManager {
public:
    // The program's instance, or the one a test installed with ScopedInstance<ReportManager>.
    static ReportManager& Get();
    ReportManager() = default;  // a fresh instance for a test; the program uses Get()

    // The assets in the order they are copied.
    static const std::vector<wxString>& AssetNames();

    // Both ends inclusive; an invalid end means no range (no report filters its entries).
    void SetDateRange(const wxDateTime& from, const wxDateTime& to);
    const wxDateTime& GetRangeStart() const { return m_From; }
    const wxDateTime& GetRangeEnd() const { return m_To; }
    bool HasDateRange() const { return m_From.IsValid() && m_To.IsValid(); }
    bool InRange(const wxDateTime& time) const;

    // The view pages go to; null shows nothing. The caller keeps it alive while set.
    void SetView(ReportView* view) { m_View = view; }
    ReportView* GetView() const { return m_View; }

    // Writes the page, copies the assets when not yet done and has the view load the page.
    // False (after showing an error page) when the folder, the page or an asset fails.
    bool ShowReport(const wxString& page);

    // "<temp folder>Reports/" (with the trailing separator).
    wxString GetReportFolder() const;
    // The page last written; empty before the first.
    const wxString& GetPagePath() const { return m_PagePath; }
    // Forgets the folder's state: the next page empties and checks it again (tests).
    void Reset();

private:
    bool PrepareFolder(wxString& error);
    bool CopyAssets(wxString& error);
    void ShowError(const wxString& message);

    wxDateTime m_From;
    wxDateTime m_To;
    ReportView* m_View = nullptr;
    bool m_Prepared = false;
    bool m_AssetsCopied = false;
    wxString m_PagePath;
};
