#include "core/restore/BackupArchive.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "core/backup/WorkFolder.h"
#include "core/backup/patch/PatchFormat.h"
#include "core/common/Paths.h"
#include "core/crypto/AESCryptWorkerThreads.h"
#include "core/crypto/StoredBackupCrypt.h"

std::optional<RecordedFile> ArchiveInfo::FindFile(const wxString& storedName) const
{
    const std::optional<std::size_t> index = Files.Find(storedName);
    if (!index)
        return std::nullopt;
    return Files[*index];
}

BackupArchive::BackupArchive(const wxString& path) : m_Path(path), m_PlainPath(path) {}

BackupArchive::~BackupArchive() = default;

bool BackupArchive::IsEncrypted() const
{
    return StoredBackupCrypt::IsEncryptedBackup(m_Path);
}

AesCryptStatus BackupArchive::Decrypt(const wxString& password)
{
    if (password.empty())
        return AesCryptStatus::Failure(AesCryptError::EmptyPassword, "No password for " + m_Path);
    m_Reader.Close();
    m_Opened = false;
    m_Decrypted = std::make_unique<WorkFolder>();
    const wxString name = GetLastPathComponent(m_Path);
    const wxString plain = m_Decrypted->Path() + name.Left(name.length() - 4);
    const AesCryptStatus status = AESCryptWorkerThreads::DecryptFile(m_Path, plain, password);
    if (status.Ok())
        m_PlainPath = plain;
    return status;
}

ZipStatus BackupArchive::Open()
{
    if (m_Opened)
        return ZipStatus::Success();
    const ZipStatus status = m_Reader.Open(m_PlainPath);
    m_Opened = status.Ok();
    return status;
}

bool BackupArchive::ReadInfo()
{
    if (!m_Opened)
        return false;
    const std::optional<std::size_t> index = m_Reader.Find(kInfoFileName);
    if (!index)
        return false;
    // Streamed from the archive into the reader: the document is never held whole.
    InfoFileReader reader;
    const ZipReader::ScratchPtr scratch = ZipReader::NewScratch();
    const ZipStatus broken = ZipStatus::Error(ZipErrorCode::DataError, "not XML");
    const ZipStatus read = m_Reader.ReadEntry(
        *index, *scratch, [&](const unsigned char* data, std::size_t size) { return reader.Feed(data, size); }, broken);
    if (!read.Ok() || !reader.Finish())
        return false;
    ArchiveInfo info;
    info.Type = std::move(reader.Contents().Type);
    info.Parent = std::move(reader.Contents().Parent);
    info.Files = std::move(reader.Contents().Files);
    m_Info = std::move(info);
    return true;
}
