#include "core/restore/BackupArchive.h"

#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "core/backup/WorkFolder.h"
#include "core/backup/patch/PatchFormat.h"
#include "core/common/Paths.h"
#include "core/crypto/AESCryptWorkerThreads.h"
#include "core/crypto/StoredBackupCrypt.h"

const RecordedFile* ArchiveInfo::FindFile(const wxString& storedName) const
{
    const auto it = m_Index.find(storedName);
    return it == m_Index.end() ? nullptr : &Files[it->second];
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
    wxLogNull noToolkitMessages;
    wxMemoryOutputStream out;
    if (!m_Reader.ExtractEntry(*index, out))
        return false;
    wxMemoryInputStream in(out);
    wxXmlDocument document;
    if (!document.Load(in, "UTF-8") || !document.GetRoot())
        return false;

    ArchiveInfo info;
    for (const wxXmlNode* node = document.GetRoot()->GetChildren(); node; node = node->GetNext()) {
        if (node->GetType() != wxXML_ELEMENT_NODE)
            continue;
        const wxString& name = node->GetName();
        if (name == "File") {
            RecordedFile file{node->GetAttribute("name", wxString()), node->GetAttribute("checksum", wxString())};
            const auto [it, added] = info.m_Index.emplace(file.Name, info.Files.size());
            if (added)
                info.Files.push_back(std::move(file));
            else
                info.Files[it->second] = std::move(file);
        } else if (name == "BackupType" && info.Type.empty()) {
            info.Type = node->GetAttribute("Type", wxString());
        } else if (name == "AssociatedParentBackup" && info.Parent.empty()) {
            info.Parent = node->GetAttribute("ParentBackup", wxString());
        }
    }
    m_Info = std::move(info);
    return true;
}
