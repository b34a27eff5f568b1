#pragma once

#include <string>

#include <wx/string.h>

#include "core/app/HttpsTransfer.h"
#include "core/backup/UpdateInfo.h"

// The updater of an offered release: downloaded from the offer's first mirror into a
// folder of its own (mode 0700, a fresh name, never a predictable path), checked against
// the offer's size and SHA-256, and started only from there after a second check of the
// very file that runs. Any thread; the window runs the download on a worker.
enum class UpdateDownloadError { None, Transfer, Stalled, Truncated, WrongDigest, Cancelled, LocalFile };

struct UpdateDownload {
    UpdateDownloadError error = UpdateDownloadError::LocalFile;
    wxString message;  // translated, for the user; empty on success
    std::string path;  // the verified updater, when error is None
    bool Ok() const { return error == UpdateDownloadError::None; }
};

UpdateDownload DownloadUpdater(const UpdateInfo& info, const HttpsOptions& options = {},
                               const HttpsProgress& progress = {});
// Checks the file again and starts it without arguments. False with the reason otherwise
// (the file is then discarded).
bool StartVerifiedUpdater(const UpdateInfo& info, const std::string& path, wxString& error);
// Removes the downloaded file and its folder.
void DiscardUpdater(const std::string& path);
