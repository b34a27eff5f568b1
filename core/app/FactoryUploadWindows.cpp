#include "core/app/FactoryUploadWindows.h"

#include "core/foundation/GuiDispatcher.h"
#include "core/foundation/InterfaceManager.h"
#include "core/foundation/UploadProgressWindow.h"
#include "core/jobs/Run.h"
#include "core/settings/ConfigManager.h"

void FactoryUploadWindows::Open(const std::shared_ptr<Run>& run)
{
    if (!run || ConfigManager::Get().GetBoolSetting(SettingKey::SilentMode, false))
        return;
    GuiDispatcher::Get().Run([run] {
        UploadProgressWindow* window = InterfaceManager::Get().CreateBackupUploadProgressDialog();
        if (!window)
            return;
        window->Reset();
        if (std::shared_ptr<RunListener> listener = window->Follow(run))
            run->AddListener(std::move(listener));
        window->PresentRun(true);
    });
}

void FactoryUploadWindows::Install()
{
    static FactoryUploadWindows windows;
    UploadWindows::Install(&windows);
}
