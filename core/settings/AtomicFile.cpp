#include "core/settings/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "core/common/DebugLog.h"
#include "core/common/UniqueFd.h"
#include "core/common/Utf8.h"
#include "core/common/xml/XmlLoader.h"

namespace {

void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

bool WriteFileAtomically(const wxString& path, const std::string& bytes, wxString* reason)
{
    const std::filesystem::path target = ToFsPath(path);
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
    std::string pattern = target.string() + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');

    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        HB_LOG_DEBUG(wxString::Format("Can't create a temporary file for \"%s\": %s", path, std::strerror(error)));
        if (reason)
            *reason = wxSysErrorMsgStr(static_cast<unsigned long>(error));
        return false;
    }
    bool ok = WriteFull(fd, bytes.data(), bytes.size());
    int error = ok ? 0 : errno;
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = errno;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(name.data(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(name.data());
        HB_LOG_DEBUG(wxString::Format("Can't write \"%s\": %s", path, std::strerror(error)));
        if (reason)
            *reason = wxSysErrorMsgStr(static_cast<unsigned long>(error));
        return false;
    }
    SyncFolder(folder);
    return true;
}

bool SaveXmlAtomically(const wxXmlDocument& document, const wxString& path, int indent, wxString* reason)
{
    wxMemoryOutputStream stream;
    {
        wxLogNull noLog;
        if (!document.Save(stream, indent)) {
            HB_LOG_DEBUG(wxString::Format("Can't serialise the document for \"%s\"", path));
            if (reason)
                *reason = _("The document could not be prepared.");
            return false;
        }
    }
    const std::size_t size = stream.GetLength();
    std::string bytes(size, '\0');
    if (size > 0)
        stream.CopyTo(bytes.data(), size);
    return WriteFileAtomically(path, bytes, reason);
}

bool LoadXmlFile(wxXmlDocument& document, const wxString& path)
{
    return LoadXmlDocumentFile(path, document, {kMaxXmlDepth, std::uint64_t(64) << 20}) == XmlLoadError::None;
}

std::optional<std::string> ReadSmallFile(const wxString& path, std::size_t limit)
{
    std::ifstream in(ToFsPath(path), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > limit)
            return std::nullopt;
    }
    if (in.bad())
        return std::nullopt;
    return bytes;
}
