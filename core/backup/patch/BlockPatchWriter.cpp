#include "core/backup/patch/BlockPatchWriter.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#include "core/backup/patch/PatchFileIo.h"
#include "core/backup/patch/PatchInfo.h"
#include "core/common/Formatting.h"
#include "core/common/SafeJoin.h"
#include "core/common/Utf8.h"

namespace fs = std::filesystem;

namespace {

// SafeJoin takes '\\' for a separator; in a relative path found on disk it is part of a
// name (stored paths escape it).
bool SafeRelative(const wxString& folder, wxString relative)
{
    relative.Replace("\\", "_");
    return SafeJoin(folder, relative).has_value();
}

// A patch data file being written; removed again unless Keep() was called. `room`:
// the letters its entry name can take, which restores write out under that name.
class DataFile {
public:
    explicit DataFile(std::size_t room) : m_room(room) {}
    ~DataFile()
    {
        if (!m_path.empty() && !m_keep) {
            m_fd.Reset();
            std::error_code ignored;
            fs::remove(m_path, ignored);
        }
    }
    bool Open() const { return m_fd.Valid(); }

    // base + n random letters, created new so that no other staged file is overwritten.
    bool Create(const fs::path& base, int letters)
    {
        if (static_cast<std::size_t>(letters) > m_room) {
            errno = ENAMETOOLONG;
            return false;
        }
        for (int attempt = 0; attempt < 16; ++attempt) {
            const wxString suffix = RandomLetters(letters);
            fs::path candidate = base;
            candidate += ToFsPath(suffix);
            const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                m_fd = UniqueFd(fd);
                m_path = candidate;
                m_suffix = suffix;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }
    bool Append(const char* data, std::size_t size)
    {
        if (!WriteExactly(m_fd.Get(), data, size, m_size))
            return false;
        m_size += size;
        return true;
    }
    bool Finish() { return m_fd.Close(); }
    void Keep() { m_keep = true; }
    const fs::path& Path() const { return m_path; }
    const wxString& Suffix() const { return m_suffix; }
    std::uint64_t Size() const { return m_size; }

private:
    std::size_t m_room;
    UniqueFd m_fd;
    fs::path m_path;
    wxString m_suffix;
    std::uint64_t m_size = 0;
    bool m_keep = false;
};

PatchStatus Fail(PatchError code, const wxString& what, const wxString& path)
{
    return PatchStatus::Failure(code, what + " \"" + path + "\"");
}

// True when the first `length` bytes of the two blocks are equal.
bool PrefixesEqual(const char* oldBlock, const char* newBlock, std::uint64_t length)
{
    return std::memcmp(oldBlock, newBlock, length) == 0;
}

// One changed block: its bytes from the new file go to the block data file (made on
// the first changed block), its place to the patch information.
PatchStatus WriteBlockPatchData(DataFile& data, const fs::path& base, const wxString& relative,
                                const char* newBlock, std::uint64_t offset, std::uint64_t size, PatchInfo& info)
{
    if (!data.Open() && !data.Create(base, kBlockDataLetters))
        return Fail(PatchError::StagingWriteFailed, "cannot create patch data for", relative);
    if (!data.Append(newBlock, size))
        return Fail(PatchError::StagingWriteFailed, "cannot write", FromFsPath(data.Path()));
    info.blocks.push_back({offset, size});
    return {};
}

// Bytes of the new file past the old file's end, appended to the appended-bytes file.
PatchStatus WriteTailPatchData(DataFile& data, const fs::path& base, const wxString& relative, const char* bytes,
                               std::uint64_t size)
{
    if (!data.Open() && !data.Create(base, kTailDataLetters))
        return Fail(PatchError::StagingWriteFailed, "cannot create patch data for", relative);
    if (!data.Append(bytes, size))
        return Fail(PatchError::StagingWriteFailed, "cannot write", FromFsPath(data.Path()));
    return {};
}

}  // namespace

BlockPatchWriter::BlockPatchWriter(const wxString& stagingFolder, const wxString& namePrefix)
    : m_PatchFolder(stagingFolder + kPatchFolderName + "/"),
      m_NamePrefix(namePrefix),
      m_OldBlock(kPatchBlockSize),
      m_NewBlock(kPatchBlockSize)
{
}

PatchResult<CreatedPatch> BlockPatchWriter::CreatePatch(const wxString& oldFile, const wxString& newFile,
                                                        const wxString& relative)
{
    if (!SafeRelative(m_PatchFolder, relative) || relative.EndsWith("/"))
        return {Fail(PatchError::UnsafePath, "cannot store the name", relative)};
    const fs::path base = ToFsPath(m_PatchFolder + m_NamePrefix +
                                   wxString::Format("%llu", static_cast<unsigned long long>(++m_Written)));
    const wxString entry = kPatchFolderName + "/" + relative;
    // The files are unpacked under their entry names, so those must fit in a file name.
    const std::size_t leaf = ToFsBytes(relative.AfterLast('/')).size();
    const std::size_t room = leaf < NAME_MAX ? NAME_MAX - leaf : 0;
    if (room < kPatchInfoExtension.length())
        return {Fail(PatchError::StagingWriteFailed, "no room for the patch names of", relative)};

    UniqueFd oldFd(::open(ToFsPath(oldFile).c_str(), O_RDONLY | O_CLOEXEC));
    const std::int64_t oldSize = oldFd.Valid() ? RegularFileSize(oldFd.Get()) : -1;
    if (oldSize < 0)
        return {Fail(PatchError::OldFileUnreadable, "cannot open", oldFile)};
    UniqueFd newFd(::open(ToFsPath(newFile).c_str(), O_RDONLY | O_CLOEXEC));
    const std::int64_t newSize = newFd.Valid() ? RegularFileSize(newFd.Get()) : -1;
    if (newSize < 0)
        return {Fail(PatchError::NewFileUnreadable, "cannot open", newFile)};
    if (oldSize == 0 && newSize == 0)
        return {Fail(PatchError::NothingToPatch, "both versions are empty:", relative)};

    std::error_code error;
    fs::create_directories(base.parent_path(), error);
    if (error)
        return {Fail(PatchError::StagingWriteFailed, "cannot create", m_PatchFolder)};

    const std::uint64_t O = static_cast<std::uint64_t>(oldSize);
    const std::uint64_t N = static_cast<std::uint64_t>(newSize);
    const std::uint64_t common = std::min(O, N);
    char* oldBlock = m_OldBlock.data();
    char* newBlock = m_NewBlock.data();

    PatchInfo info;
    DataFile blockData(room);
    DataFile tailData(room);
    bool prefixDiffers = false;
    // Once the first O bytes are known to be equal in a grown file, only the
    // appended bytes are left to copy and the old file is done with.
    bool appending = false;
    std::uint64_t chunk = 0;
    for (std::uint64_t offset = 0; offset < N; offset += chunk) {
        chunk = std::min(kPatchBlockSize, N - offset);
        if (!ReadExactly(newFd.Get(), newBlock, chunk, offset))
            return {Fail(PatchError::NewFileUnreadable, "cannot read", newFile)};
        if (!appending) {
            const std::uint64_t oldBytes = offset < O ? std::min(chunk, O - offset) : 0;
            if (oldBytes > 0 && !ReadExactly(oldFd.Get(), oldBlock, oldBytes, offset))
                return {Fail(PatchError::OldFileUnreadable, "cannot read", oldFile)};
            // Bytes of the old file past its end count as zero bytes.
            std::memset(oldBlock + oldBytes, 0, chunk - oldBytes);
            if (!prefixDiffers && offset < common)
                prefixDiffers = !PrefixesEqual(oldBlock, newBlock, std::min(chunk, common - offset));
            if (N > O && !prefixDiffers && offset + chunk > O) {
                appending = true;
            } else if (!PrefixesEqual(oldBlock, newBlock, chunk)) {
                if (PatchStatus written = WriteBlockPatchData(blockData, base, relative, newBlock, offset, chunk, info);
                    !written.Ok())
                    return {written};
            }
        }
        if (appending) {
            const std::uint64_t from = offset < O ? O - offset : 0;
            if (PatchStatus written = WriteTailPatchData(tailData, base, relative, newBlock + from, chunk - from);
                !written.Ok())
                return {written};
        }
    }

    DataFile* data = nullptr;
    if (N == O) {
        info.type = PatchType::Constant;
        data = &blockData;
    } else if (N < O) {
        info.type = prefixDiffers ? PatchType::ReductionNotEqual : PatchType::ReductionEqual;
        data = prefixDiffers ? &blockData : nullptr;
    } else {
        info.type = prefixDiffers ? PatchType::IncreaseNotEqual : PatchType::IncreaseEqual;
        data = prefixDiffers ? &blockData : &tailData;
    }
    if (info.type != PatchType::Constant)
        info.finalSize = N;

    CreatedPatch created;
    if (data) {
        // A Constant patch whose blocks all match still names an (empty) data file.
        if (!data->Open() && !data->Create(base, kBlockDataLetters))
            return {Fail(PatchError::StagingWriteFailed, "cannot create patch data for", relative)};
        if (!data->Finish())
            return {Fail(PatchError::StagingWriteFailed, "cannot write", FromFsPath(data->Path()))};
        info.dataPath = kPatchFolderName + "\\" + ToStoredPath(relative) + data->Suffix();
        created.dataFile = FromFsPath(data->Path());
        created.dataEntry = entry + data->Suffix();
        created.dataBytes = data->Size();
    }

    fs::path infoFile = base;
    infoFile += ToFsPath(kPatchInfoExtension);
    const wxString infoPath = FromFsPath(infoFile);
    if (PatchStatus saved = info.Save(infoPath); !saved.Ok()) {
        if (fs::is_regular_file(fs::symlink_status(infoFile, error)))
            fs::remove(infoFile, error);
        return {saved};
    }
    if (data)
        data->Keep();

    created.type = info.type;
    created.patchInfoStoredPath = PatchInfoStoredPath(relative);
    created.patchInfoFile = infoPath;
    created.patchInfoEntry = entry + kPatchInfoExtension;
    created.finalSize = N;
    created.changedBlocks = info.blocks.size();
    return {{}, created};
}
