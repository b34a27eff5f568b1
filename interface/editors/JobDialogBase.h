#pragma once

#include <functional>
#include <vector>

#include <wx/bookctrl.h>
#include <wx/dataview.h>
#include <wx/dialog.h>

class wxBitmapButton;
class wxButton;
class wxCheckBox;
class wxDirPickerCtrl;
class wxListBox;
class wxListbook;
class wxPanel;
class wxScrolledWindow;
class wxSizerItem;
class wxSlider;
class wxSpinCtrl;
class wxStaticBitmap;
class wxStaticLine;
class wxStaticText;
class wxStyledTextCtrl;
class wxTextCtrl;
class wxToolBar;

// The job editor's form: five list-book pages ("Basics", "Activities", "Actions",
// "Filters", "Locations") with every control, picture and layout, and one virtual
// handler per control event. Each handler lets the event go on; JobDialog overrides
// them. GUI thread.
class JobDialogBase : public wxDialog {
public:
    // Tool identifiers, unique within the dialog.
    enum {
        ID_DELETE_ALL_FOLDERS = 10001,
        ID_DELETE_FOLDER = 10002,
        ID_ADD_FOLDER = 10003,
        ID_EDIT_SCHEDULE = 10004,
        ID_ADD_FILE = 10005,
        ID_DELETE_ALL_FILES = 10006,
        ID_ADD_SCHEDULE = 10007,
        ID_DELETE_FILE = 10008,
        ID_DELETE_SCHEDULE = 10009,
    };

    JobDialogBase(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = wxGetTranslation("New job"),
                  const wxPoint& pos = wxPoint(500, 500), const wxSize& size = wxSize(970, 650),
                  long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxRESIZE_BORDER);
    ~JobDialogBase() override;

protected:
    virtual void OnUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnPageChanged(wxBookCtrlEvent& event) { event.Skip(); }
    virtual void OnPageChanging(wxBookCtrlEvent& event) { event.Skip(); }
    virtual void OnTitleTextChanged(wxCommandEvent& event) { event.Skip(); }
    virtual void OnJobTypeCheck1(wxCommandEvent& event) { event.Skip(); }
    virtual void OnJobTypeTileClick1(wxMouseEvent& event) { event.Skip(); }
    virtual void OnJobTypeCheck2(wxCommandEvent& event) { event.Skip(); }
    virtual void OnJobTypeTileClick2(wxMouseEvent& event) { event.Skip(); }
    virtual void OnJobTypeCheck3(wxCommandEvent& event) { event.Skip(); }
    virtual void OnJobTypeTileClick3(wxMouseEvent& event) { event.Skip(); }
    virtual void OnJobTypeCheck4(wxCommandEvent& event) { event.Skip(); }
    virtual void OnJobTypeTileClick4(wxMouseEvent& event) { event.Skip(); }
    virtual void OnJobTypeCheck5(wxCommandEvent& event) { event.Skip(); }
    virtual void OnJobTypeTileClick5(wxMouseEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }
    virtual void OnValidateBasicsPage(wxCommandEvent& event) { event.Skip(); }
    virtual void OnScheduleActivated(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnScheduleExpanding(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnScheduleContextMenu(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnScheduleCollapsing(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnScheduleItemChanged(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnMenuAddSchedule(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMenuEditSchedule(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMenuDeleteSchedule(wxCommandEvent& event) { event.Skip(); }
    virtual void OnConnectedDevices(wxCommandEvent& event) { event.Skip(); }
    virtual void OnActivitiesBack(wxCommandEvent& event) { event.Skip(); }
    virtual void OnActivitiesNext(wxCommandEvent& event) { event.Skip(); }
    virtual void OnAddPreBackupAction(wxCommandEvent& event) { event.Skip(); }
    virtual void OnEditPreBackupAction(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDeletePreBackupAction(wxCommandEvent& event) { event.Skip(); }
    virtual void OnAddPostBackupAction(wxCommandEvent& event) { event.Skip(); }
    virtual void OnEditPostBackupAction(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDeletePostBackupAction(wxCommandEvent& event) { event.Skip(); }
    virtual void OnActionsBack(wxCommandEvent& event) { event.Skip(); }
    virtual void OnActionsNext(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMenuExcludeFile(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMenuDeleteExcludedFile(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMenuDeleteAllExcludedFiles(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMenuExcludeFolder(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMenuDeleteExcludedFolder(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMenuDeleteAllExcludedFolders(wxCommandEvent& event) { event.Skip(); }
    virtual void OnFiltersBack(wxCommandEvent& event) { event.Skip(); }
    virtual void OnFiltersNext(wxCommandEvent& event) { event.Skip(); }
    virtual void OnManageSources(wxCommandEvent& event) { event.Skip(); }
    virtual void OnClearLocalFolder(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDropboxLinkClick(wxMouseEvent& event) { event.Skip(); }
    virtual void OnSelectDropboxAccount(wxCommandEvent& event) { event.Skip(); }
    virtual void OnRemoveDropboxAccount(wxCommandEvent& event) { event.Skip(); }
    virtual void OnPCloudLinkClick(wxMouseEvent& event) { event.Skip(); }
    virtual void OnSelectPCloudAccount(wxCommandEvent& event) { event.Skip(); }
    virtual void OnRemovePCloudAccount(wxCommandEvent& event) { event.Skip(); }
    virtual void OnGoogleDriveLinkClick(wxMouseEvent& event) { event.Skip(); }
    virtual void OnSelectGoogleDriveAccount(wxCommandEvent& event) { event.Skip(); }
    virtual void OnRemoveGoogleDriveAccount(wxCommandEvent& event) { event.Skip(); }
    virtual void OnOneDriveLinkClick(wxMouseEvent& event) { event.Skip(); }
    virtual void OnSelectOneDriveAccount(wxCommandEvent& event) { event.Skip(); }
    virtual void OnRemoveOneDriveAccount(wxCommandEvent& event) { event.Skip(); }
    virtual void OnFtpLinkClick(wxMouseEvent& event) { event.Skip(); }
    virtual void OnSelectFtpAccount(wxCommandEvent& event) { event.Skip(); }
    virtual void OnRemoveFtpAccount(wxCommandEvent& event) { event.Skip(); }
    virtual void OnLocationsBack(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSave(wxCommandEvent& event) { event.Skip(); }

    wxListbook* m_listbook = nullptr;

    // Page 0
    wxPanel* m_panelBasics = nullptr;
    wxScrolledWindow* m_scrollWinBasics = nullptr;
    wxStaticText* m_staticTextTitle = nullptr;
    wxTextCtrl* m_textCtrlTitle = nullptr;
    wxStaticText* m_staticTextDescription = nullptr;
    wxStyledTextCtrl* m_stcDescription = nullptr;
    wxStaticText* m_staticTextJobType = nullptr;
    wxCheckBox* m_checkBoxImages = nullptr;
    wxStaticBitmap* m_staticBitmapImages = nullptr;
    wxStaticText* m_staticTextImages = nullptr;
    wxCheckBox* m_checkBoxAudio = nullptr;
    wxStaticBitmap* m_staticBitmapAudio = nullptr;
    wxStaticText* m_staticTextAudio = nullptr;
    wxCheckBox* m_checkBoxVideo = nullptr;
    wxStaticBitmap* m_staticBitmapVideo = nullptr;
    wxStaticText* m_staticTextVideo = nullptr;
    wxCheckBox* m_checkBoxDocuments = nullptr;
    wxStaticBitmap* m_staticBitmapDocuments = nullptr;
    wxStaticText* m_staticTextDocuments = nullptr;
    wxCheckBox* m_checkBoxOther = nullptr;
    wxStaticBitmap* m_staticBitmapOther = nullptr;
    wxStaticText* m_staticTextOther = nullptr;
    wxButton* m_buttonBasicsCancel = nullptr;
    wxButton* m_buttonBasicsNext = nullptr;

    // Page 1
    wxPanel* m_panelActivities = nullptr;
    wxStaticText* m_staticTextActivities = nullptr;
    wxStaticText* m_staticTextActivitiesHelp = nullptr;
    wxListbook* m_listbookActivities = nullptr;
    wxPanel* m_panelSchedules = nullptr;
    wxDataViewListCtrl* m_dvListCtrlSchedules = nullptr;
    wxToolBar* m_toolbarSchedules = nullptr;
    wxStaticText* m_ScheduleNote = nullptr;  // says which schedule another one switched off
    wxPanel* m_panelEvents = nullptr;
    wxStaticText* m_staticTextSystemStartup = nullptr;
    wxCheckBox* m_checkBoxRunOnSystemStartup = nullptr;
    wxStaticText* m_staticTextPowerResumed = nullptr;
    wxCheckBox* m_checkBoxRunOnPowerResumed = nullptr;
    wxStaticText* m_staticTextDeviceConnected = nullptr;
    wxCheckBox* m_checkBoxRunOnDeviceConnected = nullptr;
    wxButton* m_buttonConfigureDevices = nullptr;
    wxButton* m_buttonActivitiesCancel = nullptr;
    wxButton* m_buttonActivitiesBack = nullptr;
    wxButton* m_buttonActivitiesNext = nullptr;

    // Page 2
    wxPanel* m_panelActions = nullptr;
    wxScrolledWindow* m_scrollWinActions = nullptr;
    wxStaticText* m_staticTextActions = nullptr;
    wxStaticText* m_staticTextActionsHelp = nullptr;
    wxStaticLine* m_staticLineActions = nullptr;
    wxStaticText* m_staticTextPreActions = nullptr;
    wxStaticText* m_staticTextPreActionsHelp = nullptr;
    wxListBox* m_listBoxPreActions = nullptr;
    wxButton* m_buttonAddPreAction = nullptr;
    wxButton* m_buttonEditPreAction = nullptr;
    wxButton* m_buttonDeletePreAction = nullptr;
    wxStaticText* m_staticTextPostActions = nullptr;
    wxStaticText* m_staticTextPostActionsHelp = nullptr;
    wxListBox* m_listBoxPostActions = nullptr;
    wxButton* m_buttonAddPostAction = nullptr;
    wxButton* m_buttonEditPostAction = nullptr;
    wxButton* m_buttonDeletePostAction = nullptr;
    wxButton* m_buttonActionsCancel = nullptr;
    wxButton* m_buttonActionsBack = nullptr;
    wxButton* m_buttonActionsNext = nullptr;

    // Page 3
    wxPanel* m_panelFilters = nullptr;
    wxScrolledWindow* m_scrollWinFilters = nullptr;
    wxStaticText* m_staticTextSizeFilters = nullptr;
    wxStaticText* m_staticTextSizeFiltersHelp = nullptr;
    wxStaticText* m_staticTextSizeFiltersHint = nullptr;
    wxStaticLine* m_staticLineSizeFilters = nullptr;
    wxStaticText* m_staticTextExcludeLessThan = nullptr;
    wxStaticText* m_staticTextExcludeLessThanLabel = nullptr;
    wxSpinCtrl* m_spinCtrlExcludeLessThan = nullptr;
    wxStaticText* m_staticTextExcludeLessThanUnit = nullptr;
    wxStaticText* m_staticTextExcludeGreaterThan = nullptr;
    wxStaticText* m_staticTextExcludeGreaterThanLabel = nullptr;
    wxSpinCtrl* m_spinCtrlExcludeGreaterThan = nullptr;
    wxStaticText* m_staticTextExcludeGreaterThanUnit = nullptr;
    wxStaticText* m_staticTextFilterRules = nullptr;
    wxStaticText* m_staticTextFilterRulesHelp = nullptr;
    wxStaticText* m_staticTextFilterRulesExample = nullptr;
    wxStaticLine* m_staticLineFilterRules = nullptr;
    wxStaticText* m_staticTextIncludeFilters = nullptr;
    wxStaticText* m_staticTextIncludeFiltersLabel = nullptr;
    wxTextCtrl* m_textCtrlIncludedFileFilter = nullptr;
    wxStaticText* m_staticTextExcludeFilters = nullptr;
    wxStaticText* m_staticTextExcludeFiltersLabel = nullptr;
    wxTextCtrl* m_textCtrlExcludedFileFilter = nullptr;
    wxStaticText* m_staticTextExcludedFiles = nullptr;
    wxStaticText* m_staticTextExcludedFilesLabel = nullptr;
    wxListBox* m_listBoxExcludedFiles = nullptr;
    wxToolBar* m_toolbarExcludedFiles = nullptr;
    wxStaticText* m_staticTextExcludedFolders = nullptr;
    wxStaticText* m_staticTextExcludedFoldersLabel = nullptr;
    wxListBox* m_listBoxExcludedFolders = nullptr;
    wxToolBar* m_toolbarExcludedFolders = nullptr;
    wxButton* m_buttonFiltersCancel = nullptr;
    wxButton* m_buttonFiltersBack = nullptr;
    wxButton* m_buttonFiltersNext = nullptr;

    // Page 4
    wxPanel* m_panelLocations = nullptr;
    wxScrolledWindow* m_scrollWinLocations = nullptr;
    wxStaticText* m_staticTextFiles = nullptr;
    wxStaticText* m_staticTextFilesLabel = nullptr;
    wxStaticText* m_staticTextSourcesSummary = nullptr;
    wxButton* m_buttonManageSources = nullptr;
    wxStaticText* m_staticTextLocalStorage = nullptr;
    wxStaticText* m_staticTextLocalStorageLabel = nullptr;
    wxDirPickerCtrl* m_dirPickerLocalFolder = nullptr;
    wxButton* m_BrowseLocalFolderButton = nullptr;  // in place of the picker's own
    wxButton* m_buttonClearLocalFolder = nullptr;
    wxStaticText* m_staticTextDestinationLabel = nullptr;
    wxTextCtrl* m_textCtrlDestinationFolder = nullptr;
    wxStaticText* m_staticTextRemoteStorage = nullptr;
    wxStaticText* m_staticTextRemoteStorageLabel = nullptr;
    wxStaticText* m_staticTextDropbox = nullptr;
    wxStaticBitmap* m_staticBitmapDropboxStatus = nullptr;
    wxStaticBitmap* m_staticBitmapDropbox = nullptr;
    wxButton* m_buttonSelectDropboxAccount = nullptr;
    wxButton* m_bmpButtonRemoveDropboxAccount = nullptr;
    wxStaticText* m_DropboxAccountText = nullptr;  // the account, or that there is none
    wxStaticText* m_staticTextPCloud = nullptr;
    wxStaticBitmap* m_staticBitmapPCloudStatus = nullptr;
    wxStaticBitmap* m_staticBitmapPCloud = nullptr;
    wxButton* m_buttonSelectPCloudAccount = nullptr;
    wxButton* m_bmpButtonRemovePCloudAccount = nullptr;
    wxStaticText* m_PCloudAccountText = nullptr;  // the account, or that there is none
    wxStaticText* m_staticTextGoogleDrive = nullptr;
    wxStaticBitmap* m_staticBitmapGoogleDriveStatus = nullptr;
    wxStaticBitmap* m_staticBitmapGoogleDrive = nullptr;
    wxButton* m_buttonSelectGoogleDriveAccount = nullptr;
    wxButton* m_bmpButtonRemoveGoogleDriveAccount = nullptr;
    wxStaticText* m_GoogleDriveAccountText = nullptr;  // the account, or that there is none
    wxStaticText* m_staticTextOneDrive = nullptr;
    wxStaticBitmap* m_staticBitmapOneDriveStatus = nullptr;
    wxStaticBitmap* m_staticBitmapOneDrive = nullptr;
    wxButton* m_buttonSelectOneDriveAccount = nullptr;
    wxButton* m_bmpButtonRemoveOneDriveAccount = nullptr;
    wxStaticText* m_OneDriveAccountText = nullptr;  // the account, or that there is none
    wxStaticText* m_staticTextFtp = nullptr;
    wxStaticBitmap* m_staticBitmapFtpStatus = nullptr;
    wxStaticBitmap* m_staticBitmapFtp = nullptr;
    wxButton* m_buttonSelectFtpAccount = nullptr;
    wxButton* m_bmpButtonRemoveFtpAccount = nullptr;
    wxStaticText* m_FtpAccountText = nullptr;  // the account, or that there is none
    wxStaticText* m_staticTextSecurity = nullptr;
    wxCheckBox* m_checkBoxEncryptBackups = nullptr;
    wxStaticText* m_EncryptionHint = nullptr;
    wxStaticText* m_StartupHint = nullptr;
    wxStaticText* m_staticTextCompression = nullptr;
    wxStaticText* m_staticTextCompressionLabel = nullptr;
    wxStaticText* m_staticTextCompressionMin = nullptr;
    wxSlider* m_sliderCompression = nullptr;
    wxStaticText* m_staticTextCompressionMax = nullptr;
    wxButton* m_buttonLocationsCancel = nullptr;
    wxButton* m_buttonLocationsBack = nullptr;
    wxButton* m_buttonSave = nullptr;

private:
    void BuildBasics();
    void BuildActivities();
    void BuildActions();
    void BuildFilters();
    void BuildLocations();
    void SpreadLocationsSections();
    void ConnectEvents();

    // The room above each Locations section after the first: what the page has spare, up to
    // a group gap, so the sections stand apart where there is room and still fit a laptop.
    std::vector<wxSizerItem*> m_LocationsGaps;

    // Every connection the constructor made, undone by the destructor in the same order.
    std::vector<std::function<void()>> m_Unbind;
};
