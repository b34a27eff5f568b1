#include "core/backup/FolderReadAhead.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/common/Paths.h"
#include "core/common/Utf8.h"

namespace {

// Listings read ahead and not yet taken, and the entries they hold at most (a larger
// folder is still read once nothing else waits).
constexpr std::size_t kAheadNodes = 512;
constexpr std::size_t kAheadItems = 32768;
constexpr unsigned kMaxThreads = 8;

}  // namespace

SpecialFile SpecialFileKind(mode_t mode)
{
    if (S_ISFIFO(mode))
        return SpecialFile::Pipe;
    if (S_ISSOCK(mode))
        return SpecialFile::Socket;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return SpecialFile::Device;
    return SpecialFile::None;
}

FolderRead ReadFolderItems(const std::string& folder, WalkPath& walkPath, std::vector<FolderItem>& items, int& error)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return FolderRead::Failed;
    }
    struct stat self {};
    if (::fstat(fd, &self) != 0) {
        error = errno;
        ::close(fd);
        return FolderRead::Failed;
    }
    for (const auto& id : walkPath) {
        if (id.first == self.st_dev && id.second == self.st_ino) {
            ::close(fd);
            return FolderRead::Loop;
        }
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        error = errno;
        ::close(fd);
        return FolderRead::Failed;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        FolderItem item;
        item.name = name;
        struct stat info {};
        // A link is an entry of its own, stored as a link: never followed.
        if (::fstatat(::dirfd(dir), name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
            item.folder = S_ISDIR(info.st_mode);
            item.special = SpecialFileKind(info.st_mode);
            item.device = info.st_dev;
            item.inode = info.st_ino;
            item.facts = ZipEntryFacts{static_cast<uint32_t>(info.st_mode), static_cast<int64_t>(info.st_mtime)};
            if (!item.folder)
                item.size = static_cast<int64_t>(info.st_size);
        }
        items.push_back(std::move(item));
        errno = 0;
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0) {
        error = readError;
        return FolderRead::Failed;
    }
    walkPath.emplace_back(self.st_dev, self.st_ino);
    return FolderRead::Ok;
}

FolderReadAhead::FolderReadAhead(Enters enters, unsigned threads, std::size_t items)
    : m_enters(std::move(enters)), m_itemLimit(items ? items : kAheadItems)
{
    if (threads == 0)
        threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
    for (unsigned i = 0; i < threads; ++i) {
        try {
            m_threads.emplace_back([this] { Work(); });
        } catch (...) {
            break;  // fewer threads read ahead; the walk reads the rest itself
        }
    }
}

FolderReadAhead::~FolderReadAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_work.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

FolderRead FolderReadAhead::Read(const wxString& folder, const std::string& bytes, WalkPath& walkPath,
                                 std::vector<FolderItem>& items, int& error)
{
    std::unique_lock lock(m_mutex);
    if (!m_off && m_nodes.empty()) {
        Node root;
        root.folder = folder;
        root.bytes = bytes;
        root.walkPath = walkPath;
        const Key key{m_walks++};
        m_nodes.emplace(key, std::move(root));
        m_waiting.insert(key);
    }
    if (!m_off && m_nodes.begin()->second.bytes != bytes)
        TurnOff();
    if (m_off) {
        lock.unlock();
        return ReadFolderItems(bytes, walkPath, items, error);
    }
    const auto next = m_nodes.begin();
    Node& node = next->second;
    while (node.state != State::Done) {
        if (node.state == State::Reading) {
            m_wanted = &node;
            m_done.wait(lock);
            m_wanted = nullptr;
            continue;
        }
        m_waiting.erase(next->first);
        node.state = State::Reading;
        lock.unlock();
        std::vector<Child> children;
        ReadNode(node, children);
        lock.lock();
        Finish(next->first, node, children);
    }
    const FolderRead read = node.read;
    if (read == FolderRead::Ok)
        walkPath.push_back(node.self);
    error = node.error;
    items = std::move(node.items);
    if (node.ahead) {
        --m_aheadNodes;
        m_aheadItems -= items.size();
    }
    m_nodes.erase(next);
    // Reading resumes once a quarter of the room is free, not at every listing taken.
    if (m_full && m_aheadNodes <= kAheadNodes / 4 * 3 && m_aheadItems <= m_itemLimit / 4 * 3) {
        m_full = false;
        if (m_idle > 0)
            m_work.notify_all();
    }
    return read;
}

bool FolderReadAhead::CanRead()
{
    if (m_off || m_waiting.empty())
        return false;
    if (!m_full && (m_aheadNodes >= kAheadNodes || (m_aheadItems >= m_itemLimit && m_aheadNodes > 0)))
        m_full = true;
    return !m_full;
}

void FolderReadAhead::Work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        while (!m_stop && !CanRead()) {
            ++m_idle;
            m_work.wait(lock);
            --m_idle;
        }
        if (m_stop)
            return;
        const Key key = *m_waiting.begin();
        m_waiting.erase(m_waiting.begin());
        Node& node = m_nodes.at(key);
        node.state = State::Reading;
        node.ahead = true;
        ++m_aheadNodes;
        lock.unlock();
        std::vector<Child> children;
        try {
            ReadNode(node, children);
        } catch (...) {
            // Left to the walk's thread, which reads it again.
            lock.lock();
            node.state = State::Waiting;
            node.ahead = false;
            node.items.clear();
            --m_aheadNodes;
            m_waiting.insert(key);
            if (m_wanted == &node)
                m_done.notify_one();
            return;
        }
        lock.lock();
        m_aheadItems += node.items.size();
        Finish(key, node, children);
    }
}

void FolderReadAhead::ReadNode(Node& node, std::vector<Child>& children)
{
    WalkPath walkPath = node.walkPath;
    node.read = ReadFolderItems(node.bytes, walkPath, node.items, node.error);
    if (node.read != FolderRead::Ok)
        return;
    node.self = walkPath.back();
    for (const FolderItem& item : node.items) {
        if (!item.folder)
            continue;
        wxString subfolder = node.folder + FromFsBytes(item.name) + kPathSeparator;
        if (!m_enters(item, subfolder))
            continue;
        std::string bytes = ToFsBytes(subfolder);
        children.push_back({std::move(subfolder), std::move(bytes)});
    }
}

void FolderReadAhead::Finish(const Key& key, Node& node, std::vector<Child>& children)
{
    Key childKey = key;
    childKey.push_back(0);
    for (Child& child : children) {
        Node entered;
        entered.folder = std::move(child.folder);
        entered.bytes = std::move(child.bytes);
        entered.walkPath = node.walkPath;
        entered.walkPath.push_back(node.self);
        m_nodes.emplace(childKey, std::move(entered));
        m_waiting.insert(childKey);
        ++childKey.back();
    }
    node.state = State::Done;
    if (m_wanted == &node)
        m_done.notify_one();
    // A reading thread goes on with one of the subfolders; idle ones take the others.
    if (m_idle > 0 && children.size() > (node.ahead ? 1u : 0u))
        m_work.notify_all();
}

void FolderReadAhead::TurnOff()
{
    m_off = true;
    if (m_idle > 0)
        m_work.notify_all();
}
