#include "core/common/TreeWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "core/common/ParallelFor.h"

namespace {

struct FolderId {
    dev_t device;
    ino_t inode;
};

struct Entry {
    std::string name;
    bool folder;
    int64_t size;
};

bool IsSpecialFile(mode_t mode)
{
    return S_ISFIFO(mode) || S_ISSOCK(mode) || S_ISCHR(mode) || S_ISBLK(mode);
}

// Reads the whole directory first and closes it, so one descriptor is open at a time
// however deep the tree is.
bool ReadFolder(const std::string& folder, bool wantSizes, std::vector<FolderId>& walkPath,
                std::vector<Entry>& entries, int flags)
{
    const int fd = ::open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
    if (fd < 0)
        return false;
    struct stat self {};
    if (::fstat(fd, &self) != 0) {
        ::close(fd);
        return false;
    }
    for (const FolderId& id : walkPath) {
        if (id.device == self.st_dev && id.inode == self.st_ino) {
            ::close(fd);
            return false;
        }
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (const dirent* item = ::readdir(dir)) {
        const char* name = item->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        Entry entry{name, false, -1};
        const unsigned char type = item->d_type;
        if (type == DT_DIR) {
            entry.folder = true;
        } else if (type == DT_FIFO || type == DT_SOCK || type == DT_CHR || type == DT_BLK) {
            continue;
        } else if (type != DT_REG || wantSizes) {
            // A link is an entry of its own, never entered: its size is that of its target text.
            struct stat info {};
            if (::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
                if (IsSpecialFile(info.st_mode))
                    continue;
                entry.folder = S_ISDIR(info.st_mode);
                if (!entry.folder)
                    entry.size = static_cast<int64_t>(info.st_size);
            }
        }
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    walkPath.push_back({self.st_dev, self.st_ino});
    return true;
}

// `flags` opens the folder: the top one may be reached through a link, a folder below it
// (listed as a folder, not a link) is opened with O_NOFOLLOW, so that one swapped for a
// link meanwhile is not entered either.
void Walk(const std::string& folder, bool wantSizes, std::vector<FolderId>& walkPath, const FileVisitor& visit,
          int flags)
{
    std::vector<Entry> entries;
    if (!ReadFolder(folder, wantSizes, walkPath, entries, flags))
        return;
    for (const Entry& entry : entries) {
        const std::string path = folder + '/' + entry.name;
        if (entry.folder)
            Walk(path, wantSizes, walkPath, visit, O_NOFOLLOW);
        else
            visit(path, entry.size);
    }
    walkPath.pop_back();
}

}  // namespace

void WalkFiles(const std::string& folder, bool wantSizes, const FileVisitor& visit)
{
    std::vector<FolderId> walkPath;
    Walk(folder, wantSizes, walkPath, visit, 0);
}

void MeasureFiles(const std::string& folder, uint64_t& total, uint64_t& count)
{
    std::vector<FolderId> walkPath;
    std::vector<Entry> entries;
    if (!ReadFolder(folder, true, walkPath, entries, 0))
        return;
    // Each entry of the top folder is walked on its own thread, from the same walk path.
    std::vector<std::pair<uint64_t, uint64_t>> sums(entries.size());
    ParallelFor(entries.size(), [&](std::size_t i) {
        const Entry& entry = entries[i];
        auto& [bytes, files] = sums[i];
        const auto add = [&bytes, &files](int64_t size) {
            bytes += size > 0 ? static_cast<uint64_t>(size) : 0;
            ++files;
        };
        if (!entry.folder) {
            add(entry.size);
            return;
        }
        std::vector<FolderId> path = walkPath;
        Walk(folder + '/' + entry.name, true, path, [&add](const std::string&, int64_t size) { add(size); },
             O_NOFOLLOW);
    });
    for (const auto& [bytes, files] : sums) {
        total += bytes;
        count += files;
    }
}
