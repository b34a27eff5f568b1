#include "core/app/CommandRecord.h"

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <wx/intl.h>

CommandRecord& CommandRecord::SetCode(std::int32_t code)
{
    Code = code;
    return *this;
}

CommandRecord& CommandRecord::SetText(const wxString& text)
{
    Text.fill(0);
    const wxScopedCharBuffer utf8 = text.utf8_str();
    std::size_t length = std::min(utf8.length(), kTextSize - 1);
    // Cut before a continuation byte, so the text stays whole UTF-8.
    if (length < utf8.length())
        while (length > 0 && (static_cast<unsigned char>(utf8.data()[length]) & 0xC0) == 0x80)
            --length;
    std::memcpy(Text.data(), utf8.data(), length);
    return *this;
}

bool CommandRecord::Fits(const wxString& text)
{
    return text.utf8_str().length() <= kTextSize - 1;
}

CommandRecord::Bytes CommandRecord::Encode() const
{
    Bytes bytes{};
    const auto code = static_cast<std::uint32_t>(Code);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(code >> (8 * i));
    std::memcpy(bytes.data() + 4, Text.data(), kTextSize);
    return bytes;
}

CommandRecord CommandRecord::Decode(const Bytes& bytes)
{
    CommandRecord record;
    std::uint32_t code = 0;
    for (int i = 0; i < 4; ++i)
        code |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    record.Code = static_cast<std::int32_t>(code);
    std::memcpy(record.Text.data(), bytes.data() + 4, kTextSize);
    return record;
}

wxString CommandRecord::GetText() const
{
    const std::size_t length = strnlen(Text.data(), kTextSize);
    if (length == 0)
        return wxString();
    const wxString text = wxString::FromUTF8(Text.data(), length);
    return text;  // empty when the bytes are not valid UTF-8
}

std::int32_t CommandCodeForVerb(const wxString& verb)
{
    if (verb == "/import")
        return 2;
    if (verb == "/showavailablebackups")
        return 3;
    return 0;
}

namespace {

constexpr char kSocketVariable[] = "HARBELL_COMMAND_SOCKET";
constexpr char kSocketName[] = "Harbell3.command";

bool IsPrivateFolder(const std::string& folder, wxString& why)
{
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        why = wxString::Format(wxGetTranslation("The folder \"%s\" cannot be read: %s"), wxString::FromUTF8(folder),
                               wxString::FromUTF8(std::strerror(errno)));
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0) {
        why = wxString::Format(wxGetTranslation("The folder \"%s\" is not a private folder of this user."), wxString::FromUTF8(folder));
        return false;
    }
    return true;
}

std::string FallbackFolder()
{
    std::error_code ec;
    std::string temp = std::filesystem::temp_directory_path(ec).string();
    if (ec || temp.empty())
        temp = "/tmp";
    const std::string folder = (std::filesystem::path(temp) / ("harbell-" + std::to_string(::getuid()))).string();
    ::mkdir(folder.c_str(), 0700);  // an existing one is checked like any other
    return folder;
}

}  // namespace

std::string CommandSocketPath(wxString* error)
{
    std::string path;
    if (const char* given = std::getenv(kSocketVariable); given && *given == '/')
        path = given;
    else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        path = (std::filesystem::path(runtime) / kSocketName).string();
    else
        path = (std::filesystem::path(FallbackFolder()) / "command").string();

    return IsUsableCommandSocketPath(path, error) ? path : std::string();
}

bool IsUsableCommandSocketPath(const std::string& path, wxString* error)
{
    wxString why;
    if (path.size() >= sizeof(sockaddr_un::sun_path))
        why = wxString::Format(wxGetTranslation("The path \"%s\" is too long for a socket."), wxString::FromUTF8(path));
    else
        IsPrivateFolder(std::filesystem::path(path).parent_path().string(), why);
    if (error)
        *error = why;
    return why.empty();
}
