#include "core/backup/patch/PatchApplier.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/backup/patch/StoredPathJoin.h"
#include "core/common/HoleWriter.h"
#include "core/common/Utf8.h"

namespace {

wxString Quoted(const wxString& path)
{
    return "\"" + path + "\"";
}

wxString Number(std::uint64_t value)
{
    return wxString::Format("%llu", static_cast<unsigned long long>(value));
}

bool AllZero(const char* data, std::size_t size)
{
    return size == 0 || (data[0] == 0 && std::memcmp(data, data + 1, size - 1) == 0);
}

bool PunchHole(int fd, std::uint64_t at, std::uint64_t size)
{
    int result;
    do {
        result = ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(at),
                             static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

wxString SystemReason(int error)
{
    return error == ENOSPC || error == EDQUOT ? wxString("the disk is full") : wxString::FromUTF8(std::strerror(error));
}

}  // namespace

PatchApplier::PatchApplier(const wxString& targetPath, const wxString& patchInfoPath,
                           const wxString& patchDataFolder)
    : m_TargetPath(targetPath),
      m_PatchInfoPath(patchInfoPath),
      m_PatchDataFolder(patchDataFolder),
      m_BufferSize(kPatchBlockSize)
{
}

char* PatchApplier::Buffer()
{
    // Made when first needed: a streamed patch may never need it, and its stream's
    // buffers are gone by the time its result is checked. Never zero-filled: each use
    // writes what it reads, and a small file touches only the pages it needs.
    if (!m_Buffer)
        m_Buffer = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(m_BufferSize));
    return m_Buffer.get();
}

PatchStatus PatchApplier::ApplyPatch()
{
    auto loaded = PatchInfo::Load(m_PatchInfoPath);
    if (!loaded.Ok())
        return loaded.status;
    m_Info = std::move(loaded.value);
    m_Stream = nullptr;
    return Apply();
}

PatchStatus PatchApplier::ApplyPatch(PatchInfo info, const PatchDataStream& data)
{
    m_Info = std::move(info);
    m_Stream = &data;
    PatchStatus status = Apply();
    m_Stream = nullptr;
    return status;
}

PatchStatus PatchApplier::Apply()
{
    m_Changed = false;

    // O_NOFOLLOW: a link planted at the target's name must not redirect the writes.
    m_Target = UniqueFd(::open(ToFsPath(m_TargetPath).c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    const std::int64_t targetSize = m_Target.Valid() ? RegularFileSize(m_Target.Get()) : -1;
    if (targetSize < 0)
        return PatchStatus::Failure(PatchError::TargetMissing, "no regular file at " + Quoted(m_TargetPath));
    m_TargetSize = static_cast<std::uint64_t>(targetSize);
    m_FileEnd = m_TargetSize;

    if (!m_TargetChecksum.empty() &&
        FileCrc32Text(m_Target.Get(), Buffer(), m_BufferSize) != m_TargetChecksum)
        return PatchStatus::Failure(PatchError::WrongTargetChecksum,
                                    Quoted(m_TargetPath) + " is not the version the patch was made from");

    PatchStatus status;
    switch (m_Info.type) {
    case PatchType::Constant: status = ApplyConstantPatch(); break;
    case PatchType::ReductionEqual: status = ApplyReductionEqualPatch(); break;
    case PatchType::ReductionNotEqual: status = ApplyReductionNotEqualPatch(); break;
    case PatchType::IncreaseEqual: status = ApplyIncreaseEqualPatch(); break;
    case PatchType::IncreaseNotEqual: status = ApplyIncreaseNotEqualPatch(); break;
    }
    m_Data.Reset();
    if (status.Ok() && !m_Target.Close())
        status = PatchStatus::Failure(PatchError::IoError,
                                      "cannot write " + Quoted(m_TargetPath) + ": " + SystemReason(errno));
    if (status.Ok() && !m_ResultChecksum.empty()) {
        UniqueFd result(::open(ToFsPath(m_TargetPath).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!result.Valid() || FileCrc32Text(result.Get(), Buffer(), m_BufferSize) != m_ResultChecksum)
            status = PatchStatus::Failure(PatchError::WrongTargetChecksum,
                                          "patched " + Quoted(m_TargetPath) + " does not match its checksum");
    }
    m_Target.Reset();
    status.targetChanged = m_Changed;
    return status;
}

PatchStatus PatchApplier::ApplyConstantPatch()
{
    if (m_Info.finalSize && *m_Info.finalSize != m_TargetSize)
        return PatchStatus::Failure(PatchError::WrongTargetSize,
                                    "a Constant patch gives " + Quoted(m_TargetPath) + " another final size");
    for (const auto& block : m_Info.blocks) {
        if (block.pos + block.size > m_TargetSize)
            return PatchStatus::Failure(PatchError::BlockOutOfRange,
                                        "block at " + Number(block.pos) + " ends past the end of " +
                                            Quoted(m_TargetPath));
    }
    if (PatchStatus status = CheckBlockData(); !status.Ok())
        return status;
    return WriteBlocks();
}

PatchStatus PatchApplier::ApplyReductionEqualPatch()
{
    if (*m_Info.finalSize >= m_TargetSize)
        return PatchStatus::Failure(PatchError::WrongTargetSize,
                                    Quoted(m_TargetPath) + " is not longer than the final size");
    return Resize(*m_Info.finalSize);
}

PatchStatus PatchApplier::ApplyReductionNotEqualPatch()
{
    if (*m_Info.finalSize >= m_TargetSize)
        return PatchStatus::Failure(PatchError::WrongTargetSize,
                                    Quoted(m_TargetPath) + " is not longer than the final size");
    if (PatchStatus status = CheckBlockData(); !status.Ok())
        return status;
    if (PatchStatus status = WriteBlocks(); !status.Ok())
        return status;
    return Resize(*m_Info.finalSize);
}

PatchStatus PatchApplier::ApplyIncreaseEqualPatch()
{
    const std::uint64_t finalSize = *m_Info.finalSize;
    if (finalSize <= m_TargetSize)
        return PatchStatus::Failure(PatchError::WrongTargetSize,
                                    Quoted(m_TargetPath) + " is not shorter than the final size");
    if (PatchStatus status = OpenData(); !status.Ok())
        return status;
    // The data file holds exactly the appended bytes, so the target must be as long
    // as the final size less the data.
    if (m_TargetSize + m_DataSize < finalSize)
        return PatchStatus::Failure(PatchError::ShortData, "the appended bytes are too few for " +
                                                               Quoted(m_TargetPath));
    if (m_TargetSize + m_DataSize > finalSize)
        return PatchStatus::Failure(PatchError::WrongTargetSize,
                                    Quoted(m_TargetPath) + " is not the version the patch was made from");
    if (PatchStatus status = CheckRoomToGrow(finalSize); !status.Ok())
        return status;
    return WriteData({{m_TargetSize, m_DataSize}});
}

PatchStatus PatchApplier::ApplyIncreaseNotEqualPatch()
{
    if (*m_Info.finalSize <= m_TargetSize)
        return PatchStatus::Failure(PatchError::WrongTargetSize,
                                    Quoted(m_TargetPath) + " is not shorter than the final size");
    if (PatchStatus status = CheckBlockData(); !status.Ok())
        return status;
    if (PatchStatus status = CheckRoomToGrow(*m_Info.finalSize); !status.Ok())
        return status;
    // Zero-extend first: blocks of zero bytes past the old end were not stored.
    if (PatchStatus status = Resize(*m_Info.finalSize); !status.Ok())
        return status;
    return WriteBlocks();
}

PatchStatus PatchApplier::OpenData()
{
    if (!m_Info.dataPath)
        return PatchStatus::Failure(PatchError::MalformedInfo, "no BinaryPatchData in " + Quoted(m_PatchInfoPath));
    if (m_Stream) {
        if (!m_Stream->size)
            return PatchStatus::Failure(PatchError::DataMissing, "no patch data " + Quoted(*m_Info.dataPath));
        m_DataSize = *m_Stream->size;
        return {};
    }
    std::filesystem::path dataPath;
    if (PatchStatus status = ResolveUnderRoot(ToFsPath(m_PatchDataFolder), *m_Info.dataPath, dataPath);
        !status.Ok())
        return status;
    m_Data = UniqueFd(::open(dataPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    const std::int64_t size = m_Data.Valid() ? RegularFileSize(m_Data.Get()) : -1;
    if (size < 0)
        return PatchStatus::Failure(PatchError::DataMissing, "no patch data file " + Quoted(FromFsPath(dataPath)));
    m_DataSize = static_cast<std::uint64_t>(size);
    return {};
}

PatchStatus PatchApplier::CheckRoomToGrow(std::uint64_t finalSize)
{
    // Bytes of zeros that no block carries cost nothing to describe, so only the disk
    // bounds them: a final size of terabytes is refused here, before a byte is written,
    // not after the restore has spent minutes reading a sparse file back.
    struct statvfs disk {};
    if (::fstatvfs(m_Target.Get(), &disk) != 0)
        return PatchStatus::Failure(PatchError::IoError, "cannot read the free space of the disk holding " +
                                                             Quoted(m_TargetPath) + ": " + SystemReason(errno));
    const std::uint64_t growth = finalSize - m_TargetSize;
    const std::uint64_t blockSize = disk.f_frsize;
    const std::uint64_t available = static_cast<std::uint64_t>(disk.f_bavail);
    if (blockSize == 0 || available > UINT64_MAX / blockSize || growth <= available * blockSize)
        return {};
    return PatchStatus::Failure(PatchError::NoSpace, "too little free space: " + Quoted(m_TargetPath) + " would grow by " +
                                                         Number(growth) + " bytes to " + Number(finalSize) +
                                                         ", with " + Number(available * blockSize) + " bytes free");
}

PatchStatus PatchApplier::CheckBlockData()
{
    // Blocks are known not to overlap, so their sum cannot overflow.
    std::uint64_t needed = 0;
    for (const auto& block : m_Info.blocks)
        needed += block.size;
    if (needed == 0)
        return {};
    if (PatchStatus status = OpenData(); !status.Ok())
        return status;
    if (m_DataSize < needed)
        return PatchStatus::Failure(PatchError::ShortData, "patch data for " + Quoted(m_TargetPath) + " holds " +
                                                               Number(m_DataSize) + " of " + Number(needed) + " bytes");
    if (m_DataSize > needed)
        return PatchStatus::Failure(PatchError::ExcessData, "patch data for " + Quoted(m_TargetPath) + " holds " +
                                                                Number(m_DataSize) + " bytes, not " + Number(needed));
    return {};
}

PatchStatus PatchApplier::WriteBlocks()
{
    return WriteData(m_Info.blocks);
}

PatchStatus PatchApplier::WriteData(const std::vector<PatchBlock>& pieces)
{
    if (m_Stream)
        return StreamData(pieces);
    std::uint64_t dataOffset = 0;
    for (const auto& piece : pieces) {
        if (PatchStatus status = Copy(dataOffset, piece.pos, piece.size); !status.Ok())
            return status;
        dataOffset += piece.size;
    }
    return {};
}

PatchStatus PatchApplier::StreamData(const std::vector<PatchBlock>& pieces)
{
    // The pieces take exactly the data's size (checked before): more or fewer bytes
    // mean the stream is not the data it was said to be.
    std::size_t piece = 0;
    std::uint64_t done = 0;  // of the current piece
    PatchStatus failed;
    // The stream's chunks may end anywhere: they are gathered up to a block boundary, so
    // zero blocks are seen whole and stay holes.
    constexpr std::size_t kStage = 16 * HoleWriter::kBlock;
    const auto stage = std::make_unique_for_overwrite<char[]>(kStage);
    std::uint64_t stagedAt = 0;
    std::size_t staged = 0;
    const auto sink = [&](const char* data, std::size_t size) {
        while (size > 0) {
            while (piece < pieces.size() && done == pieces[piece].size) {
                ++piece;
                done = 0;
            }
            if (piece == pieces.size()) {
                failed = PatchStatus::Failure(PatchError::ExcessData,
                                              "patch data for " + Quoted(m_TargetPath) + " holds more bytes than " +
                                                  Number(m_DataSize));
                return false;
            }
            m_Changed = true;  // held bytes count as written: a stream that fails now leaves them out
            if (staged == 0)
                stagedAt = pieces[piece].pos + done;
            const std::size_t limit = kStage - static_cast<std::size_t>(stagedAt % HoleWriter::kBlock);
            const std::size_t chunk = static_cast<std::size_t>(
                std::min<std::uint64_t>({size, pieces[piece].size - done, limit - staged}));
            std::memcpy(stage.get() + staged, data, chunk);
            staged += chunk;
            data += chunk;
            size -= chunk;
            done += chunk;
            if (staged == limit || done == pieces[piece].size) {
                if (PatchStatus status = Put(stage.get(), staged, stagedAt); !status.Ok()) {
                    failed = status;
                    return false;
                }
                staged = 0;
            }
        }
        return true;
    };
    const PatchStatus read = m_Stream->read(sink);
    if (!failed.Ok())
        return failed;
    if (!read.Ok())
        return read;
    while (piece < pieces.size() && done == pieces[piece].size) {
        ++piece;
        done = 0;
    }
    if (piece < pieces.size())
        return PatchStatus::Failure(PatchError::ShortData,
                                    "patch data for " + Quoted(m_TargetPath) + " ends before " + Number(m_DataSize) +
                                        " bytes");
    return {};
}

PatchStatus PatchApplier::Copy(std::uint64_t from, std::uint64_t to, std::uint64_t size)
{
    // A block larger than the buffer is copied in several chunks.
    while (size > 0) {
        const std::size_t chunk = static_cast<std::size_t>(std::min(size, m_BufferSize));
        if (!ReadExactly(m_Data.Get(), Buffer(), chunk, from))
            return PatchStatus::Failure(PatchError::IoError, "cannot read the patch data for " + Quoted(m_TargetPath));
        if (PatchStatus status = Put(Buffer(), chunk, to); !status.Ok())
            return status;
        from += chunk;
        to += chunk;
        size -= chunk;
    }
    return {};
}

PatchStatus PatchApplier::Put(const char* data, std::size_t size, std::uint64_t to)
{
    // Runs of data go in one write each; a run of whole zero blocks becomes a hole, so a
    // sparse file stays sparse and old data under the zeros is gone.
    constexpr std::size_t kBlock = HoleWriter::kBlock;
    m_Changed = true;
    std::size_t at = 0;
    while (at < size) {
        std::size_t end = at;
        bool zero = false;
        for (bool first = true; end < size; first = false) {
            const std::size_t length = std::min<std::size_t>(size - end, kBlock - (to + end) % kBlock);
            const bool blockZero = length == kBlock && AllZero(data + end, length);
            if (!first && blockZero != zero)
                break;
            zero = blockZero;
            end += length;
        }
        const std::uint64_t pos = to + at;
        const std::uint64_t length = end - at;
        bool written = false;
        if (zero) {
            // Past the end the file only grows; before it the zeros must replace what is there.
            const std::uint64_t inside = pos < m_FileEnd ? std::min(length, m_FileEnd - pos) : 0;
            written = inside == 0 || PunchHole(m_Target.Get(), pos, inside);
            if (written && pos + length > m_FileEnd) {
                if (PatchStatus status = Resize(pos + length); !status.Ok())
                    return status;
            }
        }
        // A file system without holes gets the zeros written.
        if (!written && !WriteExactly(m_Target.Get(), data + at, static_cast<std::size_t>(length), pos))
            return PatchStatus::Failure(PatchError::IoError,
                                        "cannot write " + Quoted(m_TargetPath) + ": " + SystemReason(errno));
        m_FileEnd = std::max(m_FileEnd, pos + length);
        at = end;
    }
    return {};
}

PatchStatus PatchApplier::Resize(std::uint64_t size)
{
    if (size > static_cast<std::uint64_t>(INT64_MAX))
        return PatchStatus::Failure(PatchError::IoError, "cannot resize " + Quoted(m_TargetPath));
    int result;
    do {
        result = ::ftruncate(m_Target.Get(), static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    if (result != 0)
        return PatchStatus::Failure(PatchError::IoError, "cannot resize " + Quoted(m_TargetPath) + ": " +
                                                             SystemReason(errno));
    m_Changed = true;
    m_FileEnd = size;
    return {};
}
