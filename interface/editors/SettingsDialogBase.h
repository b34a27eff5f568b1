#pragma once

#include <wx/dialog.h>

class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxDirPickerCtrl;
class wxListbook;
class wxPanel;
class wxScrolledWindow;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

// The generated layout of the "Options" window: a list book of five pages (General,
// Interface, Logs, Security, Notifications), each a title band over a scrolled area of
// groups, and Save / Cancel / Reset below. Each handler lets the event go on;
// SettingsDialog overrides them. Every control the behaviour uses has a window name.
// GUI thread.
class SettingsDialogBase : public wxDialog {
public:
    SettingsDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                       const wxSize& size, long style);
    ~SettingsDialogBase() override;

    enum Page { GeneralPage, InterfacePage, LogsPage, SecurityPage, NotificationsPage };

protected:
    virtual void OnUpdateUI(wxUpdateUIEvent& event) { event.Skip(); }
    virtual void OnClearTempFolder(wxCommandEvent& event) { event.Skip(); }
    virtual void OnColorSchemeChanged(wxCommandEvent& event) { event.Skip(); }
    virtual void OnLanguageChanged(wxCommandEvent& event) { event.Skip(); }
    virtual void OnGeneratePassword(wxCommandEvent& event) { event.Skip(); }
    virtual void OnEmailSettings(wxCommandEvent& event) { event.Skip(); }
    virtual void OnSave(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }
    virtual void OnReset(wxCommandEvent& event) { event.Skip(); }

    wxPanel* m_Panel = nullptr;
    wxListbook* m_Listbook = nullptr;
    // General
    wxCheckBox* m_AutoStart = nullptr;
    wxCheckBox* m_Integrate = nullptr;
    wxDirPickerCtrl* m_TempFolder = nullptr;
    wxButton* m_Clean = nullptr;
    wxButton* m_TempBrowse = nullptr;  // in place of the pickers' own
    wxButton* m_LogsBrowse = nullptr;
    wxCheckBox* m_UpdateTranslations = nullptr;
    wxCheckBox* m_UpdateCheck = nullptr;
    wxCheckBox* m_Analytics = nullptr;
    // Interface
    wxCheckBox* m_AskBackupCreate = nullptr;
    wxCheckBox* m_AskBackupRestore = nullptr;
    wxCheckBox* m_AskBackupDelete = nullptr;
    wxCheckBox* m_AskJobDelete = nullptr;
    wxCheckBox* m_AlwaysOnTop = nullptr;
    wxCheckBox* m_OddEvenRows = nullptr;
    wxCheckBox* m_GettingStarted = nullptr;
    wxChoice* m_ColorScheme = nullptr;
    wxChoice* m_Accent = nullptr;
    wxChoice* m_Language = nullptr;
    // Logs
    wxDirPickerCtrl* m_LogsFolder = nullptr;
    wxSpinCtrl* m_DeleteOlder = nullptr;
    wxSpinCtrl* m_DeleteLarger = nullptr;
    wxStaticText* m_DeleteOlderUnit = nullptr;  // "days", in the count's form
    wxStaticText* m_DeleteLargerUnit = nullptr;
    // Security
    wxComboBox* m_PasswordLength = nullptr;
    wxCheckBox* m_Letters = nullptr;
    wxCheckBox* m_Lower = nullptr;
    wxCheckBox* m_Digits = nullptr;
    wxCheckBox* m_Symbols = nullptr;
    wxButton* m_Generate = nullptr;
    wxTextCtrl* m_Generated = nullptr;
    wxStaticText* m_ClassesHint = nullptr;  // what each character class holds
    wxCheckBox* m_EnableEncryption = nullptr;
    wxTextCtrl* m_Password = nullptr;
    wxTextCtrl* m_RepeatPassword = nullptr;
    wxStaticText* m_PasswordLabel = nullptr;  // greyed with its field
    wxStaticText* m_RepeatPasswordLabel = nullptr;
    wxStaticText* m_PasswordNote = nullptr;  // greyed with the fields it is about
    // Notifications
    wxCheckBox* m_MailSuccess = nullptr;
    wxCheckBox* m_MailFailure = nullptr;
    wxCheckBox* m_AttachReport = nullptr;
    wxButton* m_EmailSettings = nullptr;
    wxCheckBox* m_SilentMode = nullptr;
    wxCheckBox* m_FadeNotifications = nullptr;
    // Buttons
    wxButton* m_Save = nullptr;
    wxButton* m_Cancel = nullptr;
    wxButton* m_Reset = nullptr;

    // The days unit in the form the days field's number takes.
    void ShowLogUnits();

private:
    // A page: its title band and the scrolled area whose sizer takes the groups.
    wxScrolledWindow* AddPage(const wxString& title, const wxString& image);
    void BuildGeneralPage();
    void BuildInterfacePage();
    void BuildLogsPage();
    void BuildSecurityPage();
    void BuildNotificationsPage();
};
