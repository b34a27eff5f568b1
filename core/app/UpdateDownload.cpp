#include "core/app/UpdateDownload.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include <wx/intl.h>

#include "core/common/DebugLog.h"
#include "core/common/UniqueFd.h"
#include "core/crypto/Sha256.h"
#include "platform/Launcher.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUpdaterName = "HarbellUpdate";

std::string Hex(const std::uint8_t* digest, std::size_t size)
{
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 15];
    }
    return text;
}

// A fresh private folder: in the user's runtime folder when there is one, else the temp folder.
std::string MakePrivateFolder()
{
    std::string base;
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"})
        if (const char* value = std::getenv(variable); value && *value && fs::is_directory(value)) {
            base = value;
            break;
        }
    if (base.empty())
        base = "/tmp";
    std::string folder = base + "/harbell-update-XXXXXX";
    std::vector<char> name(folder.begin(), folder.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data()))
        return std::string();
    return std::string(name.data());
}

UpdateDownload Failed(UpdateDownloadError error, const wxString& message)
{
    UpdateDownload result;
    result.error = error;
    result.message = message;
    return result;
}

// The size and SHA-256 of the file as it is now, read without following a link.
bool Measure(const std::string& path, std::uint64_t& size, std::string& digest)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid())
        return false;
    Sha256Context context;
    Sha256Starts(context);
    std::vector<std::uint8_t> buffer(1 << 16);
    size = 0;
    for (;;) {
        const ssize_t got = ReadFull(fd.Get(), buffer.data(), buffer.size());
        if (got < 0)
            return false;
        if (got == 0)
            break;
        Sha256Update(context, buffer.data(), static_cast<std::size_t>(got));
        size += static_cast<std::uint64_t>(got);
    }
    std::uint8_t out[kSha256Size];
    Sha256Finish(context, out);
    digest = Hex(out, kSha256Size);
    return true;
}

}  // namespace

void DiscardUpdater(const std::string& path)
{
    if (path.empty())
        return;
    std::error_code error;
    fs::remove(path, error);
    fs::remove(fs::path(path).parent_path(), error);
}

UpdateDownload DownloadUpdater(const UpdateInfo& info, const HttpsOptions& options, const HttpsProgress& progress)
{
    if (info.m_Mirrors.empty())
        return Failed(UpdateDownloadError::Transfer, _("The offer names no address to download the update from."));
    const std::string folder = MakePrivateFolder();
    if (folder.empty())
        return Failed(UpdateDownloadError::LocalFile, _("No folder for the download could be made."));
    const std::string path = folder + "/" + kUpdaterName;
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700));
    if (!fd.Valid()) {
        DiscardUpdater(path);
        return Failed(UpdateDownloadError::LocalFile, _("The update could not be saved."));
    }

    Sha256Context context;
    Sha256Starts(context);
    HttpsOptions limited = options;
    limited.maxBytes = static_cast<std::uint64_t>(info.m_PayloadSize);
    const auto sink = [&](const char* data, std::size_t size) {
        Sha256Update(context, reinterpret_cast<const std::uint8_t*>(data), size);
        return WriteFull(fd.Get(), data, size);
    };
    const HttpsResult got = HttpsGet(info.m_Mirrors.front().utf8_string(), sink, limited, progress);
    const bool closed = ::fsync(fd.Get()) == 0 && fd.Close();
    std::uint8_t out[kSha256Size];
    Sha256Finish(context, out);

    UpdateDownload result;
    if (!got.Ok() || !closed) {
        DiscardUpdater(path);
        HB_LOG_DEBUG(wxString::Format("Updater download failed: %s", wxString::FromUTF8(got.message)));
        switch (got.error) {
        case HttpsError::Stalled:
            return Failed(UpdateDownloadError::Stalled,
                          _("The update server stopped sending. The download was given up and nothing was started."));
        case HttpsError::Truncated:
        case HttpsError::TooLarge:
            return Failed(UpdateDownloadError::Truncated,
                          _("The download of the update was incomplete. It was deleted and nothing was started."));
        case HttpsError::Cancelled:
            return Failed(UpdateDownloadError::Cancelled, _("The download was cancelled."));
        case HttpsError::Write:
        case HttpsError::None:
            return Failed(UpdateDownloadError::LocalFile, _("The update could not be saved."));
        default:
            return Failed(UpdateDownloadError::Transfer,
                          wxString::Format(_("The update could not be downloaded: %s"), wxString::FromUTF8(got.message)));
        }
    }
    std::uint64_t size = 0;
    std::string digest;
    if (!Measure(path, size, digest) || size != static_cast<std::uint64_t>(info.m_PayloadSize)) {
        DiscardUpdater(path);
        return Failed(UpdateDownloadError::Truncated,
                      _("The download of the update was incomplete. It was deleted and nothing was started."));
    }
    if (digest != info.m_Sha256 || Hex(out, kSha256Size) != info.m_Sha256) {
        DiscardUpdater(path);
        return Failed(UpdateDownloadError::WrongDigest,
                      _("The downloaded update does not match its published digest. It was deleted and nothing was "
                        "started."));
    }
    result.error = UpdateDownloadError::None;
    result.path = path;
    return result;
}

bool StartVerifiedUpdater(const UpdateInfo& info, const std::string& path, wxString& error)
{
    std::uint64_t size = 0;
    std::string digest;
    if (!Measure(path, size, digest) || size != static_cast<std::uint64_t>(info.m_PayloadSize) ||
        digest != info.m_Sha256) {
        DiscardUpdater(path);
        error = _("The downloaded update changed since it was checked. It was deleted and nothing was started.");
        return false;
    }
    if (!Launcher::Get().Start(path, {})) {
        error = _("The update could not be started.");
        return false;
    }
    return true;
}
