#include "core/backup/FolderScanner.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "core/common/Paths.h"
#include "core/common/Utf8.h"

namespace {

using WalkPath = std::vector<std::pair<dev_t, ino_t>>;

class Walker {
public:
    explicit Walker(std::vector<wxString>& out) : m_out(out) {}

    // `folder` ends with '/'; `relative` is empty or ends with '/'. The root may be
    // reached through a link; a folder below it is opened with O_NOFOLLOW.
    void Walk(const std::string& folder, const std::string& relative)
    {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (relative.empty() ? 0 : O_NOFOLLOW));
        if (fd < 0)
            return;
        struct stat self {};
        if (::fstat(fd, &self) != 0) {
            ::close(fd);
            return;
        }
        for (const auto& id : m_path) {
            if (id.first == self.st_dev && id.second == self.st_ino) {
                ::close(fd);
                return;
            }
        }
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            return;
        }
        // Read the whole folder first, so one descriptor is open at a time however deep
        // the tree is.
        std::vector<std::string> subfolders;
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)
                continue;
            struct stat info {};
            if (::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode))
                subfolders.emplace_back(name);
        }
        ::closedir(dir);

        m_path.emplace_back(self.st_dev, self.st_ino);
        for (const std::string& name : subfolders) {
            const std::string path = folder + name + "/";
            m_out.push_back(FromFsBytes(relative + name));
            Walk(path, relative + name + "/");
        }
        m_path.pop_back();
    }

private:
    std::vector<wxString>& m_out;
    WalkPath m_path;
};

}  // namespace

std::vector<wxString> FolderScanner::ListAll(const wxString& root)
{
    std::vector<wxString> folders;
    Walker walker(folders);
    walker.Walk(ToFsBytes(WithTrailingSeparator(root)), std::string());
    return folders;
}
