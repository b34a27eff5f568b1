#pragma once

#include <vector>

#include <wx/string.h>

#include "core/common/TextLines.h"
#include "core/reports/PdfDocument.h"
#include "core/reports/ReportStatus.h"

// The task log of one finished backup, restore or test as a PDF file: every page has a
// header (logo, the task's title, the page number) and a footer (creation date, program
// version); the body holds "Task Summary:" with the summary lines and "Task Details:"
// with the detail lines, in recording order.
//
// The fonts come from the folder "Fonts" and the logo from "resources/ReportLogo.png" in
// the program folder. Constructed, printed once and destroyed on the calling log thread;
// the header and footer of long logs are drawn on the document's drawing threads too.
class PrintLogToPdf final : public PdfDocument {
public:
    PrintLogToPdf(const std::vector<wxString>& summaryLines, const TextLines& detailLines,
                  const wxString& title, const wxString& filePath);

    // Lays the document out and writes it to the output path. Fails when the file could
    // not be written; nothing is left at the path then.
    ReportStatus PrintLog();
    void PrintSectionTitle(const wxString& heading);

protected:
    void Header() override;
    void Footer() override;

private:
    wxString m_Title;
    wxString m_FilePath;
    wxString m_PageFormat;  // the header's and footer's texts, made before drawing
    wxString m_DateLine;
    wxString m_VersionLine;
    wxString m_LogoPath;
    std::vector<wxString> m_SummaryLines;
    TextLines m_DetailLines;
};
