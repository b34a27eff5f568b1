#pragma once

#include <wx/string.h>

#include "core/common/Constants.h"
#include "core/settings/CloudAccount.h"

// The OAuth client a cloud session signs in with. A build carries no app id of its own:
// the environment (HARBELL_<SERVICE>_CLIENT_ID / _CLIENT_SECRET) names one for a copy set
// up that way, and otherwise the user registers an app with the service and enters its
// id (and secret, where the service needs one), which is kept in "cloudapps.cfg" with the
// secret protected like the account tokens. Any thread.

// The provider's settings with the client of the environment when it names an id, else
// the one the user entered.
OAuthClientSettings CloudClientSettings(CloudProvider provider);

// Google Drive and pCloud send the secret with the code; Dropbox and OneDrive sign a
// desktop program in with the id and PKCE alone.
bool CloudAppNeedsSecret(CloudProvider provider);
// An id, and a secret where the service needs one.
bool IsCloudClientComplete(CloudProvider provider, const OAuthClientSettings& settings);
bool IsCloudAppSet(CloudProvider provider);  // of CloudClientSettings

// "Dropbox", "pCloud", "Google Drive", "OneDrive".
wxString CloudServiceName(CloudProvider provider);
// One sentence: where to register an app with the service and which redirect address to give.
wxString CloudAppRegistrationText(CloudProvider provider);
// Why an id and secret cannot be used; empty when they can. Both are trimmed first.
wxString CheckCloudApp(CloudProvider provider, const wxString& clientId, const wxString& clientSecret);
// Stores what CheckCloudApp accepts (trimmed); false when it refuses it or the file
// could not be written.
bool StoreCloudAppClient(CloudProvider provider, const wxString& clientId, const wxString& clientSecret);
// The app the user entered for the service; an empty id when none is stored.
CloudApp StoredCloudAppClient(CloudProvider provider);
// Forgets the app entered for the service; false when the file could not be written.
bool RemoveCloudAppClient(CloudProvider provider);
// Whether the environment names the service's app, which then wins over a stored one.
bool IsCloudAppFromEnvironment(CloudProvider provider);
// Why a link of the service with these settings cannot start; empty when it can.
wxString CloudLinkBlocker(CloudProvider provider, const OAuthClientSettings& settings);
