#include "core/settings/AccountFiles.h"

#include <algorithm>
#include <exception>
#include <mutex>

#include <wx/log.h>
#include <wx/xml/xml.h>

#include "core/common/DebugLog.h"
#include "core/common/Paths.h"
#include "core/settings/AtomicFile.h"
#include "core/settings/StoredValues.h"

namespace {

// A missing attribute keeps the record's default (an FTP account without LogonType is 1).
void ReadText(const wxXmlNode& node, const char* name, wxString& field)
{
    wxString value;
    if (node.GetAttribute(name, &value))
        field = value;
}

void ReadSecret(const wxXmlNode& node, const char* name, wxString& field)
{
    wxString value;
    if (node.GetAttribute(name, &value))
        field = UnprotectSecret(value);
}

void ReadNumber(const wxXmlNode& node, const char* name, std::int32_t& field)
{
    wxString value;
    if (node.GetAttribute(name, &value))
        field = DecodeStoredNumber(value);
}

void ReadBool(const wxXmlNode& node, const char* name, bool& field)
{
    wxString value;
    if (node.GetAttribute(name, &value))
        field = DecodeStoredBool(value);
}

void ReadCloud(const wxXmlNode& node, CloudAccount& account)
{
    ReadText(node, "DisplayName", account.DisplayName);
    ReadText(node, "Email", account.Email);
    ReadSecret(node, "AccessToken", account.AccessToken);
}

void WriteCloud(wxXmlNode& node, const CloudAccount& account)
{
    node.AddAttribute("DisplayName", account.DisplayName);
    node.AddAttribute("Email", account.Email);
    node.AddAttribute("AccessToken", ProtectSecret(account.AccessToken));
}

template <class Record>
struct AccountFile {
    const char* fileName;
    const char* root;
    const char* list;
    const char* element;
    void (*read)(const wxXmlNode&, Record&);
    void (*write)(wxXmlNode&, const Record&);  // throws when a secret cannot be protected
    std::mutex& lock;
};

std::mutex g_EmailLock, g_FtpLock, g_DropboxLock, g_PCloudLock, g_GoogleDriveLock, g_OneDriveLock;

const AccountFile<EmailAccount> kEmailFile{
    "email.cfg", "EmailInfo", "EmailAccounts", "EmailAccount",
    [](const wxXmlNode& node, EmailAccount& account) {
        ReadText(node, "smtpserver", account.Server);
        ReadNumber(node, "smtpport", account.Port);
        ReadText(node, "smtpemail", account.Email);
        ReadSecret(node, "smtppassword", account.Password);
        ReadBool(node, "active", account.Active);
    },
    [](wxXmlNode& node, const EmailAccount& account) {
        node.AddAttribute("smtpserver", account.Server);
        node.AddAttribute("smtpport", EncodeStoredNumber(account.Port));
        node.AddAttribute("smtpemail", account.Email);
        node.AddAttribute("smtppassword", ProtectSecret(account.Password));
        node.AddAttribute("active", EncodeStoredBool(account.Active));
    },
    g_EmailLock};

const AccountFile<FTPAccount> kFtpFile{
    "ftp.cfg", "FTPInfo", "Accounts", "FTPAccount",
    [](const wxXmlNode& node, FTPAccount& account) {
        ReadText(node, "RemoteAddress", account.RemoteAddress);
        ReadNumber(node, "RemotePort", account.RemotePort);
        ReadNumber(node, "LogonType", account.LogonType);
        ReadText(node, "RemoteUser", account.RemoteUser);
        ReadSecret(node, "RemotePass", account.RemotePass);
        ReadText(node, "RemoteFolder", account.RemoteFolder);
    },
    [](wxXmlNode& node, const FTPAccount& account) {
        node.AddAttribute("RemoteAddress", account.RemoteAddress);
        node.AddAttribute("RemotePort", EncodeStoredNumber(account.RemotePort));
        node.AddAttribute("LogonType", EncodeStoredNumber(account.LogonType));
        node.AddAttribute("RemoteUser", account.RemoteUser);
        node.AddAttribute("RemotePass", ProtectSecret(account.RemotePass));
        node.AddAttribute("RemoteFolder", account.RemoteFolder);
    },
    g_FtpLock};

const AccountFile<CloudAccount> kDropboxFile{"dropbox.cfg", "DropboxInfo", "Accounts", "DropboxAccount",
                                             ReadCloud, WriteCloud, g_DropboxLock};

const AccountFile<pCloudAccount> kPCloudFile{
    "pcloud.cfg", "pCloudInfo", "Accounts", "pCloudAccount",
    [](const wxXmlNode& node, pCloudAccount& account) {
        ReadCloud(node, account);
        ReadNumber(node, "BackupsBaseFolder", account.BackupsBaseFolderId);
    },
    [](wxXmlNode& node, const pCloudAccount& account) {
        WriteCloud(node, account);
        node.AddAttribute("BackupsBaseFolder", EncodeStoredNumber(account.BackupsBaseFolderId));
    },
    g_PCloudLock};

void ReadDrive(const wxXmlNode& node, CloudDriveAccount& account)
{
    ReadCloud(node, account);
    ReadSecret(node, "RefreshToken", account.RefreshToken);
    ReadText(node, "BackupsBaseFolder", account.BackupsBaseFolderId);
}

void WriteDrive(wxXmlNode& node, const CloudDriveAccount& account)
{
    WriteCloud(node, account);
    node.AddAttribute("RefreshToken", ProtectSecret(account.RefreshToken));
    node.AddAttribute("BackupsBaseFolder", account.BackupsBaseFolderId);
}

const AccountFile<CloudDriveAccount> kGoogleDriveFile{"gdrive.cfg",         "GoogleDriveInfo", "Accounts",
                                                      "GoogleDriveAccount", ReadDrive,         WriteDrive,
                                                      g_GoogleDriveLock};
const AccountFile<CloudDriveAccount> kOneDriveFile{"onedrive.cfg", "OneDriveInfo", "Accounts", "OneDriveAccount",
                                                   ReadDrive,      WriteDrive,     g_OneDriveLock};

template <class Record>
wxString PathOf(const AccountFile<Record>& file)
{
    return GetSettingsFolder() + file.fileName;
}

// The *Unlocked functions expect the file's lock to be held.
template <class Record>
std::vector<Record> LoadUnlocked(const AccountFile<Record>& file)
{
    std::vector<Record> accounts;
    wxXmlDocument document;
    if (!LoadXmlFile(document, PathOf(file)))
        return accounts;
    for (const wxXmlNode* list = document.GetRoot()->GetChildren(); list; list = list->GetNext()) {
        if (list->GetType() != wxXML_ELEMENT_NODE || list->GetName() != file.list)
            continue;
        for (const wxXmlNode* node = list->GetChildren(); node; node = node->GetNext()) {
            if (node->GetType() != wxXML_ELEMENT_NODE || node->GetName() != file.element)
                continue;
            Record account;
            file.read(*node, account);
            accounts.push_back(account);
        }
    }
    return accounts;
}

template <class Record>
bool SaveUnlocked(const AccountFile<Record>& file, const std::vector<Record>& accounts)
{
    const wxString path = PathOf(file);
    auto* root = new wxXmlNode(nullptr, wxXML_ELEMENT_NODE, file.root);
    wxXmlDocument document;
    document.SetRoot(root);
    auto* list = new wxXmlNode(root, wxXML_ELEMENT_NODE, file.list);
    try {
        for (const Record& account : accounts) {
            auto* node = new wxXmlNode(nullptr, wxXML_ELEMENT_NODE, file.element);
            list->AddChild(node);
            file.write(*node, account);
        }
    } catch (const std::exception& error) {
        // Never fall back to writing the secrets in the clear.
        HB_LOG_DEBUG(wxString::Format("Can't protect the secrets of \"%s\": %s", path, error.what()));
        return false;
    }
    return SaveXmlAtomically(document, path, 2);
}

template <class Record>
std::vector<Record> Load(const AccountFile<Record>& file)
{
    std::lock_guard lock(file.lock);
    return LoadUnlocked(file);
}

template <class Record>
bool Save(const AccountFile<Record>& file, const std::vector<Record>& accounts)
{
    std::lock_guard lock(file.lock);
    return SaveUnlocked(file, accounts);
}

template <class Record>
void RemoveFirstMatching(const AccountFile<Record>& file, const Record& account)
{
    std::lock_guard lock(file.lock);
    std::vector<Record> accounts = LoadUnlocked(file);
    const auto found = std::find(accounts.begin(), accounts.end(), account);
    if (found == accounts.end())
        return;
    accounts.erase(found);
    SaveUnlocked(file, accounts);
}

// Every matching entry goes, so fresh tokens never lose to an older duplicate.
template <class Record>
void StoreReplacingAll(const AccountFile<Record>& file, const Record& account)
{
    std::lock_guard lock(file.lock);
    std::vector<Record> accounts = LoadUnlocked(file);
    std::erase(accounts, account);
    accounts.push_back(account);
    SaveUnlocked(file, accounts);
}

// A stored entry keeps its own token and folder id.
template <class Record>
void AddUnlessListed(const AccountFile<Record>& file, const Record& account)
{
    std::lock_guard lock(file.lock);
    std::vector<Record> accounts = LoadUnlocked(file);
    if (std::find(accounts.begin(), accounts.end(), account) != accounts.end())
        return;
    accounts.push_back(account);
    SaveUnlocked(file, accounts);
}

}  // namespace

std::vector<EmailAccount> LoadEmailAccounts() { return Load(kEmailFile); }

bool SaveEmailAccounts(const std::vector<EmailAccount>& accounts)
{
    const bool saved = Save(kEmailFile, accounts);
    if (!saved)
        wxLogError("Can't write the e-mail accounts file \"%s\".", PathOf(kEmailFile));
    return saved;
}

std::vector<FTPAccount> LoadFTPAccounts() { return Load(kFtpFile); }
bool SaveFTPAccounts(const std::vector<FTPAccount>& accounts) { return Save(kFtpFile, accounts); }

std::vector<CloudAccount> LoadDropboxAccounts() { return Load(kDropboxFile); }
bool SaveDropboxAccounts(const std::vector<CloudAccount>& accounts) { return Save(kDropboxFile, accounts); }
void AddDropboxAccount(const CloudAccount& account) { AddUnlessListed(kDropboxFile, account); }

std::vector<pCloudAccount> LoadPCloudAccounts() { return Load(kPCloudFile); }
bool SavePCloudAccounts(const std::vector<pCloudAccount>& accounts) { return Save(kPCloudFile, accounts); }

void AddPCloudAccount(const pCloudAccount& account)
{
    AddUnlessListed(kPCloudFile, account);
}

void RemovePCloudAccount(const pCloudAccount& account) { RemoveFirstMatching(kPCloudFile, account); }

std::vector<CloudDriveAccount> LoadGoogleDriveAccounts() { return Load(kGoogleDriveFile); }
bool SaveGoogleDriveAccounts(const std::vector<CloudDriveAccount>& accounts) { return Save(kGoogleDriveFile, accounts); }
void StoreGoogleDriveAccount(const CloudDriveAccount& account) { StoreReplacingAll(kGoogleDriveFile, account); }
void RemoveGoogleDriveAccount(const CloudDriveAccount& account) { RemoveFirstMatching(kGoogleDriveFile, account); }

std::vector<CloudDriveAccount> LoadOneDriveAccounts() { return Load(kOneDriveFile); }
bool SaveOneDriveAccounts(const std::vector<CloudDriveAccount>& accounts) { return Save(kOneDriveFile, accounts); }
void StoreOneDriveAccount(const CloudDriveAccount& account) { StoreReplacingAll(kOneDriveFile, account); }
void RemoveOneDriveAccount(const CloudDriveAccount& account) { RemoveFirstMatching(kOneDriveFile, account); }
