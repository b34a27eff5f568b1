#include "interface/common/ReportOpening.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/translation.h>

#include "core/common/DebugLog.h"
#include "core/foundation/GuiDispatcher.h"
#include "interface/common/MessageBoxes.h"
#include "platform/Launcher.h"

std::pair<wxString, wxString> ReportNotOpenedText(const wxString& file, bool exists)
{
    const wxFileName name(file);
    const wxString extended =
        exists ? wxString::Format(wxGetTranslation("No program on this computer opens it; a PDF viewer would. The "
                                                   "report is the file \"%s\" in the folder \"%s\"."),
                                  name.GetFullName(), name.GetPath())
               : wxString::Format(wxGetTranslation("The file \"%s\" is no longer in the folder \"%s\"."),
                                  name.GetFullName(), name.GetPath());
    return {wxGetTranslation("Harbell could not open the report."), extended};
}

void OpenReportFile(const wxString& file)
{
    if (file.empty())
        return;
    Launcher::Get().OpenDocument(file.utf8_string(), [file](bool opened) {
        if (opened)
            return;
        GuiDispatcher::Get().Post([file] {
            const auto [message, extended] = ReportNotOpenedText(file, wxFileExists(file));
            HB_LOG_DEBUG("Report not opened: " + file);
            TranslatedMessageDialog box(nullptr, message, " ", wxOK | wxICON_WARNING | wxCENTRE);
            box.SetExtendedMessage(extended);
            box.ShowModal();
        });
    });
}
