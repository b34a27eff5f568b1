#include "core/reports/ReportManager.h"

#include <fcntl.h>

#include <filesystem>
#include <system_error>

#include <wx/log.h>
#include <wx/translation.h>

#include "core/common/FileUtils.h"
#include "core/common/Formatting.h"
#include "core/common/Paths.h"
#include "core/common/ScratchFolders.h"
#include "core/common/UniqueFd.h"
#include "core/common/Utf8.h"
#include "core/reports/PageText.h"
#include "platform/ProgramFolder.h"
#include "platform/Service.h"

namespace fs = std::filesystem;

namespace {

bool WritePage(const wxString& path, const wxString& page)
{
    UniqueFd fd(::open(ToFsBytes(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.Valid())
        return false;
    const wxScopedCharBuffer utf8 = page.utf8_str();
    return WriteFull(fd.Get(), utf8.data(), utf8.length()) && fd.Close();
}

wxString ErrorPage(const wxString& message)
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"UTF-8\"><title>Harbell - Report</title></head>\n"
           "<body style=\"font-family: sans-serif\"><h3>" +
           wxString(_("The report cannot be shown.")) + "</h3>\n<p>" +
           wxString(EscapeHtml(message.ToStdWstring())) + "</p>\n</body></html>\n";
}

}  // namespace

template <>
ReportManager& Service<ReportManager>::Default()
{
    static ReportManager instance;
    return instance;
}

ReportManager& ReportManager::Get()
{
    return Service<ReportManager>::Get();
}

const std::vector<wxString>& ReportManager::AssetNames()
{
    static const std::vector<wxString> names = {"ChartNew.js", "master.css",       "sorttable.js",
                                                "format.js",   "shapesInChart.js", "no_data.png"};
    return names;
}

void ReportManager::SetDateRange(const wxDateTime& from, const wxDateTime& to)
{
    m_From = from;
    m_To = to;
}

bool ReportManager::InRange(const wxDateTime& time) const
{
    if (!HasDateRange())
        return true;
    return time.IsValid() && !time.IsEarlierThan(m_From) && !time.IsLaterThan(m_To);
}

wxString ReportManager::GetReportFolder() const
{
    return WithTrailingSeparator(GetHarbellTempFolder()) + "Reports/";
}

void ReportManager::Reset()
{
    m_Prepared = false;
    m_AssetsCopied = false;
    m_PagePath.clear();
}

bool ReportManager::PrepareFolder(wxString& error)
{
    const wxString folder = GetReportFolder();
    if (!PrepareOwnFolder(GetHarbellTempFolder()) || !PrepareOwnFolder(folder)) {
        error = wxString::Format(_("The report folder %s is not a private folder of this user."), folder);
        return false;
    }
    // What an earlier run left goes; links are removed, never followed.
    std::error_code ec;
    for (fs::directory_iterator it(ToFsPath(folder), ec), end; !ec && it != end; it.increment(ec))
        fs::remove_all(it->path(), ec);
    if (ec) {
        error = wxString::Format(_("The report folder %s cannot be emptied."), folder);
        return false;
    }
    m_Prepared = true;
    m_AssetsCopied = false;
    m_PagePath.clear();
    return true;
}

bool ReportManager::CopyAssets(wxString& error)
{
    const wxString source = wxString::FromUTF8(GetProgramFilesFolder()) + "res/";
    for (const wxString& name : AssetNames()) {
        if (!CopySingleFile(source + name, GetReportFolder() + name)) {
            error = wxString::Format(_("The report file %s is missing or cannot be copied."), source + name);
            return false;
        }
    }
    m_AssetsCopied = true;
    return true;
}

void ReportManager::ShowError(const wxString& message)
{
    if (m_View)
        m_View->LoadReportHtml(ErrorPage(message));
}

bool ReportManager::ShowReport(const wxString& page)
{
    wxLogNull noToolkitMessages;
    wxString error;
    // The folder lies in the temp folder, which may have been emptied since it was made.
    std::error_code missing;
    if (m_Prepared && !fs::is_directory(ToFsPath(GetReportFolder()), missing))
        Reset();
    if (!m_Prepared && !PrepareFolder(error)) {
        ShowError(error);
        return false;
    }
    if (!m_AssetsCopied && !CopyAssets(error)) {
        ShowError(error);
        return false;
    }
    wxString path;
    for (int attempt = 0; attempt < 8 && path.empty(); ++attempt) {
        const wxString candidate = GetReportFolder() + RandomLetters(10) + ".html";
        if (WritePage(candidate, page))
            path = candidate;
    }
    if (path.empty()) {
        ShowError(wxString::Format(_("The report page cannot be written into %s."), GetReportFolder()));
        return false;
    }
    if (!m_PagePath.empty()) {
        std::error_code ec;
        fs::remove(ToFsPath(m_PagePath), ec);
    }
    m_PagePath = path;
    if (m_View)
        m_View->LoadReportFile(path);
    return true;
}
