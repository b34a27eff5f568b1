#include "core/app/ShownNotification.h"

#include <wx/translation.h>

#include "core/app/ShownFileName.h"
#include "core/common/ShownWords.h"
#include "core/jobs/Operation.h"

namespace {

// Messages of the upload engines whose parts (service, file) are data.
const char* const kUploadPatterns[] = {
    wxTRANSLATE("%s: Upload of \"%s\" canceled."),
    wxTRANSLATE("Dropbox: File: \"%s\" uploaded successfully."),
    wxTRANSLATE("Google Drive: File: \"%s\" uploaded successfully."),
    wxTRANSLATE("OneDrive: File: \"%s\" uploaded successfully."),
    wxTRANSLATE("pCloud: File: \"%s\" uploaded successfully."),
    wxTRANSLATE("FTP: File: \"%s\" uploaded successfully."),
    wxTRANSLATE("Dropbox: Uploading backup: \"%s\""),
    wxTRANSLATE("FTP: Uploading backup: \"%s\""),
};

}  // namespace

wxString ShownNotificationText(const wxString& stored)
{
    if (const std::optional<wxString> summary = Operation::ShownSummaryText(stored))
        return *summary;
    // A new archive by the name the backup lists show, its folder left to the file.
    const ShownPart archive = [](const wxString& path) { return std::optional<wxString>(ShownStoredName(path)); };
    if (const std::optional<wxString> created =
            ShownComposition(stored, wxTRANSLATE("Full backup created: \"%s\"."), std::span<const ShownPart>(&archive, 1)))
        return *created;
    const ShownPart asStored = [](const wxString& part) { return std::optional<wxString>(part); };
    const ShownPart two[] = {asStored, asStored};
    for (const char* pattern : kUploadPatterns) {
        const int holes = wxString(pattern).Freq('%');
        if (const std::optional<wxString> shown =
                ShownComposition(stored, pattern, std::span<const ShownPart>(two, static_cast<size_t>(holes))))
            return *shown;
    }
    return stored;
}
