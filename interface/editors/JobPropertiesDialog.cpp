#include "interface/editors/JobPropertiesDialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "core/jobs/Job.h"
#include "core/jobs/JobProperties.h"
#include "interface/app/PersistentWindows.h"
#include "interface/art/AppFrameBitmaps.h"
#include "interface/art/SchemeColours.h"
#include "interface/art/SettingsDialogBitmaps.h"
#include "interface/art/UiFonts.h"
#include "interface/common/DialogParts.h"

namespace {

// The header picture of each data category (0 images ... 4 other); any other value is "other".
wxString CategoryPicture(int jobDataType)
{
    static const char* const kPictures[] = {"JobCategoryImages", "JobCategoryAudio", "JobCategoryVideos",
                                            "JobCategoryDocuments", "JobCategoryOther"};
    return kPictures[jobDataType >= 0 && jobDataType < 4 ? jobDataType : 4];
}

}  // namespace

JobPropertiesDialog::JobPropertiesDialog(wxWindow* parent, const Job& job)
    : JobPropertiesDialogBase(parent, wxID_ANY, wxGetTranslation("Job Properties"), wxDefaultPosition,
                              wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    ApplySchemeBackground(this);
    ApplyAccentBackground(m_buttonOk);
    ApplyAccentBackground(m_buttonCancel);
    m_propertyGrid->Freeze();
    wxPropertyGrid* grid = m_propertyGrid->GetGrid();
    // A sheet of label and value rows on the window's own ground, its caption a heading over
    // them: no cell lines, no band, no frame; nothing on it is edited.
    const wxColour ground = GetBackgroundColour();
    grid->SetCaptionTextColour(*wxBLACK);
    grid->SetCaptionBackgroundColour(ground);
    grid->SetMarginColour(ground);
    grid->SetCellBackgroundColour(ground);
    grid->SetEmptySpaceColour(ground);
    grid->SetLineColour(ground);
    grid->SetCellDisabledTextColour(grid->GetCellTextColour());
    if (wxWindow* frame = m_propertyGrid->GetParent(); frame != this)
        frame->SetBackgroundColour(ground);
    for (wxPGProperty* row : m_Rows)
        row->SetFlagRecursively(wxPG_PROP_READONLY, true);
    m_propertyGrid->Thaw();
    FillFromJob(job);
}

void JobPropertiesDialog::FillFromJob(const Job& job)
{
    m_labelJobTitle->SetLabel(job.Title);
    m_bitmapJobType->SetBitmap(LoadAppFrameBitmap(CategoryPicture(job.JobDataType)));
    const std::vector<JobPropertyRow> rows = JobPropertyRows(job);
    for (size_t row = 0; row < rows.size() && row < m_Rows.size(); ++row)
        m_propertyGrid->SetPropertyValue(m_Rows[row], rows[row].Value);  // not shown as modified
    Layout();
}

void JobPropertiesDialog::OnOk(wxCommandEvent& event)
{
    EndModal(wxID_OK);
}

void JobPropertiesDialog::OnCancel(wxCommandEvent& event)
{
    EndModal(wxID_CANCEL);
}
