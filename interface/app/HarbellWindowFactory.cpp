#include "interface/app/HarbellWindowFactory.h"

#include "core/common/DebugLog.h"
#include "interface/progress/ProgressDialog.h"
#include "interface/progress/TestDialog.h"
#include "interface/progress/UploadDialog.h"
#include "interface/windows/NotificationsDialog.h"

RunProgressWindow* HarbellWindowFactory::CreateBackupDialog(const wxString& title, const wxString& jobTitle)
{
    return &(new ProgressDialog(m_pParent, title, jobTitle, RunKind::Backup))->Window();
}

RunProgressWindow* HarbellWindowFactory::CreateRestoreDialog(const wxString& title, const wxString& jobTitle)
{
    return &(new ProgressDialog(m_pParent, title, jobTitle, RunKind::Restore))->Window();
}

TestProgressWindow* HarbellWindowFactory::CreateTestDialog(const wxString& title, const wxString& jobTitle,
                                                           const wxString& backupFile)
{
    return &(new TestDialog(m_pParent, title, jobTitle, backupFile))->Window();
}

UploadProgressWindow* HarbellWindowFactory::CreateUploadDialog(const wxString& title)
{
    return &(new BackupUploadProgressDialog(m_pParent, title))->Window();
}

void HarbellWindowFactory::ShowNotificationsDialog()
{
    NotificationsDialog dialog(m_pParent);
    dialog.ShowModal();
}
