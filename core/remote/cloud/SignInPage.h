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
    // The service refused the app a link signed in with (its id, or its secret); the
    // session has closed its redirect listener and told the user. The window layer offers
    // to enter the app again and link anew; headless, nothing more happens.
    virtual void AppRefused(CloudProvider) {}

    static SignInPage& Get() { return Service<SignInPage>::Get(); }
    static void Install(SignInPage* page) { Service<SignInPage>::Slot().store(page); }
};
