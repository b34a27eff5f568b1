#pragma once

#include <wx/string.h>

#include "core/crypto/AesCryptStatus.h"

class Job;
struct CatalogueResult;

// The user's texts for the failures that end a backup run after its archive was
// written. Each says why, in the system's words where it has them.

// An encryption of the new archive into `destination` (ending with '/') that failed.
wxString EncryptionFailureText(const AesCryptStatus& status, const wxString& destination);

// A backup the job's catalogue could not record; `removed` names the backup that was
// removed for it (empty: nothing was removed).
wxString CatalogueFailureText(const Job& job, const CatalogueResult& result, const wxString& removed);
