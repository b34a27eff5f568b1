#include "core/settings/DesktopIntegration.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <vector>

#include <wx/intl.h>


#include "core/settings/AtomicFile.h"
#include "platform/Launcher.h"
#include "platform/DesktopFiles.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kRegistrationLimit = std::chrono::minutes(1);
constexpr const char* kForwarder = "hbHelper";
constexpr const char* kModule = "hbShellExt_64.so";

// A desktop entry's Exec argument in double quotes: '"', '`', '$' and '\' are escaped
// with a backslash, '%' is doubled (field codes).
std::string QuoteExecArgument(const std::string& argument)
{
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    return quoted + '"';
}

// A desktop entry's string value: '\\' and the control characters it can hold are escaped.
std::string EscapeEntryString(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\n': escaped += "\\n"; break;
        case '\t': escaped += "\\t"; break;
        case '\r': escaped += "\\r"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// TryExec makes the desktop skip the entry once the forwarder is gone (the program removed).
std::string AutostartEntry(const std::string& programFolder)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Harbell\n"
           "Comment=Starts Harbell at logon\n"
           "TryExec=" +
           EscapeEntryString(programFolder + kForwarder) +
           "\n"
           "Exec=" +
           QuoteExecArgument(programFolder + kForwarder) +
           " /onboot\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace

bool SetAutostart(bool on, const std::string& programFolder, wxString& error)
{
    // The entry is what the desktop reads; the old copy of the command is dropped.
    RemoveLegacyRegistry();
    const fs::path entry = AutostartEntryPath();
    std::error_code ec;
    if (!on) {
        fs::remove(entry, ec);
        if (ec) {
            error = wxString::Format(_("The autostart entry %s could not be removed: %s"),
                                     wxString::FromUTF8(entry.string()), wxString::FromUTF8(ec.message()));
            return false;
        }
        return true;
    }
    fs::create_directories(entry.parent_path(), ec);
    wxString reason;
    if (ec || !WriteFileAtomically(wxString::FromUTF8(entry.string()), AutostartEntry(programFolder), &reason)) {
        error = wxString::Format(_("The autostart entry %s could not be written: %s"),
                                 wxString::FromUTF8(entry.string()),
                                 ec ? wxString::FromUTF8(ec.message()) : reason);
        return false;
    }
    return true;
}

bool SetFileManagerIntegration(bool on, const std::string& programFolder, wxString& error)
{
    std::vector<std::string> args{programFolder + kModule};
    if (!on)
        args.push_back("/u");
    const ProcessResult result = Launcher::Get().Run(programFolder + "hbregsvr", args, kRegistrationLimit);
    if (!result.started) {
        error = wxString::Format(_("%s could not be started."), wxString::FromUTF8(programFolder + "hbregsvr"));
        return false;
    }
    if (result.timedOut || result.exitCode != 0) {
        wxString output = wxString::FromUTF8(result.output);
        output.Trim();
        error = result.timedOut ? wxString(_("The registration tool did not finish within a minute.")) : output;
        if (error.empty())
            error = wxString::Format(_("The registration tool ended with code %d."), result.exitCode);
        return false;
    }
    return true;
}
