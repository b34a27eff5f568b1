#pragma once

#include <wx/dataview.h>
#include <wx/dialog.h>
#include <wx/timer.h>

class wxButton;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;
class wxStaticBitmap;
class wxToolBar;
class wxWebView;

// The generated layouts of the remote-account dialogs: the account manager, the
// service choice, the account choice and the sign-in window. Each handler lets the
// event go on; the derived dialogs override them. GUI thread.

// "Manage Remote Storage Accounts": the toolbar (Refresh, Add, Delete, Delete All), the
// account list (Service, Account, User) and Close; the list is rebuilt every ten seconds.
class ManageCloudStorageAccountsDialogBase : public wxDialog {
public:
    enum ToolId { ID_DELETE_ALL = 10001, ID_DELETE = 10002, ID_REFRESH = 10003, ID_ADD = 10004 };
    static constexpr int kRefreshMilliseconds = 10000;

    explicit ManageCloudStorageAccountsDialogBase(wxWindow* parent, const wxString& title);
    ~ManageCloudStorageAccountsDialogBase() override;

protected:
    virtual void OnUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnRefresh(wxCommandEvent& event) { event.Skip(); }
    virtual void OnAddAccount(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDeleteAccount(wxCommandEvent& event) { event.Skip(); }
    virtual void OnDeleteAllAccounts(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCloseButton(wxCommandEvent& event) { event.Skip(); }
    virtual void OnRefreshTimer(wxTimerEvent& event) { event.Skip(); }

    wxToolBar* m_ToolBar = nullptr;
    wxDataViewListCtrl* m_AccountList = nullptr;
    wxButton* m_CloseButton = nullptr;
    wxTimer m_RefreshTimer;
};

// "Select a storage service to add:" with five pictured choices and Add Service / App Id /
// Cancel.
class SelectServiceLinkDialogBase : public wxDialog {
public:
    explicit SelectServiceLinkDialogBase(wxWindow* parent, const wxString& title);
    ~SelectServiceLinkDialogBase() override;

protected:
    virtual void OnDropboxClick(wxMouseEvent& event) { event.Skip(); }
    virtual void OnPCloudClick(wxMouseEvent& event) { event.Skip(); }
    virtual void OnGoogleDriveClick(wxMouseEvent& event) { event.Skip(); }
    virtual void OnOneDriveClick(wxMouseEvent& event) { event.Skip(); }
    virtual void OnFtpClick(wxMouseEvent& event) { event.Skip(); }
    virtual void OnOk(wxCommandEvent& event) { event.Skip(); }
    virtual void OnAppId(wxCommandEvent& event) { event.Skip(); }
    virtual void OnAppIdUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }

    static constexpr int kServices = 5;  // Dropbox, pCloud, Google Drive, OneDrive, FTP
    wxStaticBitmap* m_Pictures[kServices] = {};
    wxRadioButton* m_Choices[kServices] = {};
    wxButton* m_AddButton = nullptr;
    wxButton* m_AppIdButton = nullptr;
    wxButton* m_CancelButton = nullptr;

private:
    void BindPictureClicks(bool bind);
};

// "<Service> app": a sentence on registering an app, the app id, the app secret (hidden
// where the service needs none), a line for what is wrong, and Continue / Remove (hidden
// at first) / Cancel.
class CloudAppDialogBase : public wxDialog {
public:
    CloudAppDialogBase(wxWindow* parent, const wxString& title, bool withSecret);
    ~CloudAppDialogBase() override;

protected:
    virtual void OnContinue(wxCommandEvent& event) { event.Skip(); }
    virtual void OnRemove(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }

    wxStaticText* m_Explanation = nullptr;
    wxTextCtrl* m_AppId = nullptr;
    wxTextCtrl* m_AppSecret = nullptr;  // null without a secret
    wxStaticText* m_Problem = nullptr;
    wxButton* m_ContinueButton = nullptr;
    wxButton* m_RemoveButton = nullptr;
    wxButton* m_CancelButton = nullptr;
};

// "Select an account to use:" over the account list, with Select and Cancel.
class SelectCloudStorageAccountsDialogBase : public wxDialog {
public:
    SelectCloudStorageAccountsDialogBase(wxWindow* parent, const wxString& title, const wxSize& size);
    ~SelectCloudStorageAccountsDialogBase() override;

protected:
    virtual void OnUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnItemActivated(wxDataViewEvent& event) { event.Skip(); }
    virtual void OnSelect(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }

    wxDataViewListCtrl* m_AccountList = nullptr;
    wxButton* m_SelectButton = nullptr;
    wxButton* m_CancelButton = nullptr;
};

// The sign-in window: its icons and an empty vertical layout for the web view.
class ConnectedServiceConnectorDialogBase : public wxDialog {
public:
    ConnectedServiceConnectorDialogBase(wxWindow* parent, const wxString& title, const wxSize& size);
};

// The three text columns "Service", "Account" and "User" of the account lists, 100, 200
// and 250 pixels wide.
void AddAccountColumns(wxDataViewListCtrl* list);
