#include "core/settings/AccountFiles.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <optional>

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include "core/common/DebugLog.h"
#include "core/common/Paths.h"
#include "core/common/xml/XmlLoader.h"
#include "core/settings/AtomicFile.h"
#include "core/settings/DamagedFiles.h"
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

std::mutex g_EmailLock, g_FtpLock, g_DropboxLock, g_PCloudLock, g_GoogleDriveLock, g_OneDriveLock, g_CloudAppLock;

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

const AccountFile<CloudApp> kCloudAppFile{
    "cloudapps.cfg", "CloudAppInfo", "Apps", "CloudApp",
    [](const wxXmlNode& node, CloudApp& app) {
        ReadNumber(node, "Service", app.Service);
        ReadText(node, "ClientId", app.ClientId);
        ReadSecret(node, "ClientSecret", app.ClientSecret);
    },
    [](wxXmlNode& node, const CloudApp& app) {
        node.AddAttribute("Service", EncodeStoredNumber(app.Service));
        node.AddAttribute("ClientId", app.ClientId);
        node.AddAttribute("ClientSecret", ProtectSecret(app.ClientSecret));
    },
    g_CloudAppLock};

template <class Record>
wxString PathOf(const AccountFile<Record>& file)
{
    return GetSettingsFolder() + file.fileName;
}

template <class Record>
std::vector<Record> ReadDocument(const AccountFile<Record>& file, const wxXmlDocument& document)
{
    std::vector<Record> accounts;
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

// A few hundred bytes an account; what is larger was not written by the program.
constexpr std::uint64_t kAccountFileLimit = 16 << 20;

// Reads the file; one too large or too deep to be the program's own is renamed aside, so
// that it is not read again and the next change starts an empty file.
XmlLoadError LoadAccountDocument(const wxString& path, wxXmlDocument& document)
{
    const XmlLoadError error = LoadXmlDocumentFile(path, document, {kMaxXmlDepth, kAccountFileLimit});
    if (error == XmlLoadError::TooLarge || error == XmlLoadError::TooDeep)
        SetDamagedFileAside(path, DescribeXmlLoadError(error, kAccountFileLimit));
    return error;
}

// The *Unlocked functions expect the file's lock to be held.
template <class Record>
std::vector<Record> LoadUnlocked(const AccountFile<Record>& file)
{
    wxXmlDocument document;
    if (LoadAccountDocument(PathOf(file), document) != XmlLoadError::None)
        return {};
    return ReadDocument(file, document);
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

// What a change starts from: the stored entries, an empty list for a missing file, and
// nothing for a file that exists but does not read (left for the user to look at).
template <class Record>
std::optional<std::vector<Record>> LoadForChange(const AccountFile<Record>& file)
{
    const wxString path = PathOf(file);
    if (!wxFileExists(path))
        return std::vector<Record>();
    wxXmlDocument document;
    const XmlLoadError error = LoadAccountDocument(path, document);
    if ((error == XmlLoadError::TooLarge || error == XmlLoadError::TooDeep) && !wxFileExists(path))
        return std::vector<Record>();  // set aside: the change starts a fresh file
    if (error != XmlLoadError::None || document.GetRoot()->GetName() != file.root) {
        HB_LOG_DEBUG(wxString::Format("\"%s\" is damaged; it is left as it is", path));
        return std::nullopt;
    }
    return ReadDocument(file, document);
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

// Loads, changes and writes back one file under its lock; `change` returns false when it
// changed nothing (nothing is written then).
template <class Record, class Change>
AccountFileChange ChangeFile(const AccountFile<Record>& file, Change change)
{
    std::lock_guard lock(file.lock);
    std::optional<std::vector<Record>> accounts = LoadForChange(file);
    if (!accounts)
        return AccountFileChange::Failed;
    if (!change(*accounts))
        return AccountFileChange::NotFound;
    return SaveUnlocked(file, *accounts) ? AccountFileChange::Done : AccountFileChange::Failed;
}

template <class Record>
bool RemoveFirstMatching(const AccountFile<Record>& file, const Record& account)
{
    return ChangeFile(file, [&](std::vector<Record>& accounts) {
               const auto found = std::find(accounts.begin(), accounts.end(), account);
               if (found == accounts.end())
                   return false;
               accounts.erase(found);
               return true;
           }) != AccountFileChange::Failed;
}

template <class Record>
AccountFileChange RemoveAt(const AccountFile<Record>& file, std::size_t index, const AccountCheck<Record>& is)
{
    return ChangeFile(file, [&](std::vector<Record>& accounts) {
        if (index >= accounts.size() || !is(accounts[index]))
            return false;
        accounts.erase(accounts.begin() + static_cast<std::ptrdiff_t>(index));
        return true;
    });
}

// Every matching entry goes, so fresh tokens never lose to an older duplicate.
template <class Record, class Same>
bool StoreReplacingAll(const AccountFile<Record>& file, const Record& account, Same same)
{
    return ChangeFile(file, [&](std::vector<Record>& accounts) {
               std::erase_if(accounts, [&](const Record& stored) { return same(stored, account); });
               accounts.push_back(account);
               return true;
           }) == AccountFileChange::Done;
}

template <class Record>
bool StoreReplacingAll(const AccountFile<Record>& file, const Record& account)
{
    return StoreReplacingAll(file, account, std::equal_to<Record>());
}

// The first matching entry goes and the account is added at the end, unless a second
// matching entry is still listed: that one stays as it is.
template <class Record>
bool StoreReplacingFirst(const AccountFile<Record>& file, const Record& account)
{
    return ChangeFile(file, [&](std::vector<Record>& accounts) {
               bool changed = false;
               if (const auto found = std::find(accounts.begin(), accounts.end(), account); found != accounts.end()) {
                   accounts.erase(found);
                   changed = true;
               }
               if (std::find(accounts.begin(), accounts.end(), account) == accounts.end()) {
                   accounts.push_back(account);
                   changed = true;
               }
               return changed;
           }) != AccountFileChange::Failed;
}

// A stored entry keeps its own token and folder id.
template <class Record>
bool AddUnlessListed(const AccountFile<Record>& file, const Record& account)
{
    return ChangeFile(file, [&](std::vector<Record>& accounts) {
               if (std::find(accounts.begin(), accounts.end(), account) != accounts.end())
                   return false;
               accounts.push_back(account);
               return true;
           }) != AccountFileChange::Failed;
}

bool SameFtpServer(const FTPAccount& a, const FTPAccount& b)
{
    return a.RemoteAddress == b.RemoteAddress && a.RemotePort == b.RemotePort && a.RemoteUser == b.RemoteUser &&
           a.RemoteFolder == b.RemoteFolder;
}

template <class Record>
bool RemoveAccountFile(const AccountFile<Record>& file)
{
    std::lock_guard lock(file.lock);
    const wxString path = PathOf(file);
    wxLogNull noLog;
    if (wxFileExists(path))
        wxRemoveFile(path);
    return !wxFileExists(path);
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
bool AddFTPAccount(const FTPAccount& account) { return StoreReplacingAll(kFtpFile, account, SameFtpServer); }

std::vector<CloudAccount> LoadDropboxAccounts() { return Load(kDropboxFile); }
bool SaveDropboxAccounts(const std::vector<CloudAccount>& accounts) { return Save(kDropboxFile, accounts); }
bool AddDropboxAccount(const CloudAccount& account) { return AddUnlessListed(kDropboxFile, account); }

std::vector<pCloudAccount> LoadPCloudAccounts() { return Load(kPCloudFile); }
bool SavePCloudAccounts(const std::vector<pCloudAccount>& accounts) { return Save(kPCloudFile, accounts); }
bool AddPCloudAccount(const pCloudAccount& account) { return AddUnlessListed(kPCloudFile, account); }
bool RemovePCloudAccount(const pCloudAccount& account) { return RemoveFirstMatching(kPCloudFile, account); }

std::vector<CloudDriveAccount> LoadGoogleDriveAccounts() { return Load(kGoogleDriveFile); }
bool SaveGoogleDriveAccounts(const std::vector<CloudDriveAccount>& accounts) { return Save(kGoogleDriveFile, accounts); }
bool StoreGoogleDriveAccount(const CloudDriveAccount& account) { return StoreReplacingFirst(kGoogleDriveFile, account); }
bool RemoveGoogleDriveAccount(const CloudDriveAccount& account) { return RemoveFirstMatching(kGoogleDriveFile, account); }

std::vector<CloudDriveAccount> LoadOneDriveAccounts() { return Load(kOneDriveFile); }
bool SaveOneDriveAccounts(const std::vector<CloudDriveAccount>& accounts) { return Save(kOneDriveFile, accounts); }
bool StoreOneDriveAccount(const CloudDriveAccount& account) { return StoreReplacingFirst(kOneDriveFile, account); }
bool RemoveOneDriveAccount(const CloudDriveAccount& account) { return RemoveFirstMatching(kOneDriveFile, account); }

std::vector<CloudApp> LoadCloudApps() { return Load(kCloudAppFile); }
bool StoreCloudApp(const CloudApp& app) { return StoreReplacingAll(kCloudAppFile, app); }
bool RemoveCloudApp(const CloudApp& app) { return RemoveFirstMatching(kCloudAppFile, app); }

AccountFileChange RemoveFTPAccountAt(std::size_t index, const AccountCheck<FTPAccount>& is)
{
    return RemoveAt(kFtpFile, index, is);
}
AccountFileChange RemoveDropboxAccountAt(std::size_t index, const AccountCheck<CloudAccount>& is)
{
    return RemoveAt(kDropboxFile, index, is);
}
AccountFileChange RemovePCloudAccountAt(std::size_t index, const AccountCheck<pCloudAccount>& is)
{
    return RemoveAt(kPCloudFile, index, is);
}
AccountFileChange RemoveGoogleDriveAccountAt(std::size_t index, const AccountCheck<CloudDriveAccount>& is)
{
    return RemoveAt(kGoogleDriveFile, index, is);
}
AccountFileChange RemoveOneDriveAccountAt(std::size_t index, const AccountCheck<CloudDriveAccount>& is)
{
    return RemoveAt(kOneDriveFile, index, is);
}

bool DeleteCloudAccountFiles()
{
    bool deleted = RemoveAccountFile(kDropboxFile);
    deleted = RemoveAccountFile(kPCloudFile) && deleted;
    deleted = RemoveAccountFile(kGoogleDriveFile) && deleted;
    deleted = RemoveAccountFile(kOneDriveFile) && deleted;
    return RemoveAccountFile(kCloudAppFile) && deleted;
}
