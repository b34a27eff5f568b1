#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

#include "core/app/HttpsTransfer.h"
#include "core/backup/UpdateInfo.h"

// One catalogue line of the translations manifest.
struct TranslationEntry {
    wxString language;   // "German", "French", "Italian" or "Russian"
    std::string signature;  // SHA-1 of the catalogue, 40 lower-case hex digits
    std::string url;
};

struct UpdateCheckerOptions {
    // The update server's base address (scheme and host, no trailing '/'). Empty: no
    // server is configured and the checks do nothing. HARBELL_UPDATE_BASE by default.
    std::string baseAddress = DefaultBaseAddress();
    HttpsOptions transfer;
    // Where downloaded catalogues go: <data folder>locales/ by default.
    wxString userLocales;
    // Where the shipped catalogues are: GetCatalogueFolder() by default.
    wxString programLocales;
    static std::string DefaultBaseAddress();
};

// Looks for a newer program release and newer translation catalogues on worker threads.
// A release is only offered (queued for the updates window); catalogues are replaced
// silently, and only after their SHA-1 matches the manifest. Manifests are read into
// memory, never into files. Nothing is reported to the user.
class UpdateChecker {
public:
    explicit UpdateChecker(UpdateCheckerOptions options = {});

    // Start a detached worker each and return at once.
    void CheckForUpdates();
    void CheckForTranslationUpdates();

    // The workers' bodies (any thread). RunUpdateCheck is true when an offer was queued.
    bool RunUpdateCheck();
    int RunTranslationsCheck();  // the number of catalogues replaced

    // Manifests as text. An update manifest is accepted with FileVersion 1.8 or later (or
    // none), at least one https mirror, a payload size and a SHA-256 of the updater.
    static bool ParseUpdateManifest(const std::string& xml, UpdateInfo& info);
    static bool ParseTranslationsManifest(const std::string& xml, std::vector<TranslationEntry>& entries);
    int InstallTranslations(const std::vector<TranslationEntry>& entries);

    // "de/de_DE.mo" for "German" ...; empty for another language.
    static wxString CatalogFile(const wxString& language);

private:
    UpdateCheckerOptions m_Options;
};
