#pragma once

#include <wx/string.h>

#include "core/common/Constants.h"
#include "platform/Service.h"

// The job editor's sign-in window as the sessions see it: it shows a provider's consent
// page. The window layer installs the real one; without it (headless runs) nothing is
// shown and the address goes to the debug log. Emptying and hiding the window is
// JobManager::ResetAccountSetupPage. Any thread: the window work is handed to the GUI thread.
class SignInPage {
public:
    virtual ~SignInPage() = default;
    virtual void Show(CloudProvider provider, const wxString& address) = 0;

    static SignInPage& Get() { return Service<SignInPage>::Get(); }
    static void Install(SignInPage* page) { Service<SignInPage>::Slot().store(page); }
};
