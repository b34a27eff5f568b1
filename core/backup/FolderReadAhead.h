#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/types.h>

#include <wx/string.h>

#include "core/backup/SourceScanner.h"
#include "core/common/zip/ZipEntryFacts.h"

// One entry of a folder as the walk lists it (a link not followed).
struct FolderItem {
    std::string name;
    bool folder = false;
    int64_t size = -1;
    SpecialFile special = SpecialFile::None;
    dev_t device = 0;
    ino_t inode = 0;
    std::optional<ZipEntryFacts> facts;
};

enum class FolderRead { Ok, Failed, Loop };

// Pipe, Socket or Device for those; None for anything else.
SpecialFile SpecialFileKind(mode_t mode);

using WalkPath = std::vector<std::pair<dev_t, ino_t>>;  // the folders being walked, root first

// Reads a whole folder and closes it before its subfolders are walked, so one descriptor
// is open at a time however deep the tree is. Loop: the folder is already on `walkPath`;
// Ok: it is appended to `walkPath`.
FolderRead ReadFolderItems(const std::string& folder, WalkPath& walkPath, std::vector<FolderItem>& items, int& error);

// Reads the folders of a depth-first walk on several threads ahead of the walk, which
// takes each folder's listing in its own order through Read. A folder is read ahead only
// where `enters` says the walk enters it; the folders nearest in the walk's order are
// read first, and at most a bounded number of listings wait to be taken. A folder that
// is not read yet when the walk reaches it is read on the walk's thread. Should the walk
// ask for another folder than the next one foreseen, reading ahead stops and every
// further folder is read on the walk's thread: the walk sees what it would see alone.
class FolderReadAhead {
public:
    // Called on the reading threads for each subfolder of a folder read ahead, with the
    // path the walk would give it (the folder's path, its name and '/'); must not touch
    // the walk's state.
    using Enters = std::function<bool(const FolderItem& item, const wxString& subfolder)>;

    // `items`: entries of the listings read ahead and not yet taken, at most (0: 32768).
    explicit FolderReadAhead(Enters enters, unsigned threads = 0, std::size_t items = 0);
    ~FolderReadAhead();
    FolderReadAhead(const FolderReadAhead&) = delete;
    FolderReadAhead& operator=(const FolderReadAhead&) = delete;

    // As ReadFolderItems for `folder` (its path ending with '/'; `bytes` the same in file
    // name bytes). The first call, and the first after a walk is done, starts a walk there.
    FolderRead Read(const wxString& folder, const std::string& bytes, WalkPath& walkPath,
                    std::vector<FolderItem>& items, int& error);

private:
    using Key = std::vector<uint32_t>;  // child positions from the walk's root: the walk's order
    enum class State { Waiting, Reading, Done };
    struct Node {
        wxString folder;
        std::string bytes;
        WalkPath walkPath;  // its parents
        std::pair<dev_t, ino_t> self{};  // when read Ok
        State state = State::Waiting;
        bool ahead = false;  // read by a reading thread
        FolderRead read = FolderRead::Failed;
        std::vector<FolderItem> items;
        int error = 0;
    };
    struct Child {
        wxString folder;
        std::string bytes;
    };

    void Work();
    // Under the lock: whether a reading thread may take the next waiting folder.
    bool CanRead();
    // Reads `node` (marked Reading, no lock held) and lists the subfolders the walk enters.
    void ReadNode(Node& node, std::vector<Child>& children);
    // Under the lock: stores the subfolders of `key` and marks it Done.
    void Finish(const Key& key, Node& node, std::vector<Child>& children);
    // Under the lock: leaves the walk to read every further folder itself.
    void TurnOff();

    Enters m_enters;
    std::mutex m_mutex;
    std::condition_variable m_work;  // something to read, or room to read it
    std::condition_variable m_done;  // a listing was read
    std::map<Key, Node> m_nodes;  // not yet taken by the walk
    std::set<Key> m_waiting;      // of m_nodes, not yet being read
    std::size_t m_aheadNodes = 0;  // read ahead and not yet taken
    std::size_t m_aheadItems = 0;
    std::size_t m_itemLimit;
    uint32_t m_walks = 0;
    bool m_full = false;  // no room until a quarter of it is free again
    unsigned m_idle = 0;  // reading threads waiting for work
    const Node* m_wanted = nullptr;  // what the walk waits for
    bool m_off = false;  // the walk went its own way
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};
