#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "core/settings/CloudAccount.h"
#include "core/settings/EmailAccount.h"
#include "core/settings/FTPAccount.h"

// The account files in the settings folder ("email.cfg", "ftp.cfg", "dropbox.cfg",
// "pcloud.cfg", "gdrive.cfg", "onedrive.cfg", and "cloudapps.cfg" for the apps users
// registered with the cloud services).
//
// Loaders return an empty list for a missing or malformed file. Savers replace the
// whole file (temporary file, fsync, rename) and return false, with a debug line,
// when it could not be written; the old file then stays as it was. Operations that
// change one entry (add, store, remove) refuse a file that exists but does not read,
// so a damaged file is never written over with what little could be read from it. A file
// past 16 MiB or nested past kMaxXmlDepth is no account file of the program's: it is
// renamed aside (SetDamagedFileAside) and reads as missing. Secrets are
// written protected for the current user (SecretProtector); values that do not
// unprotect are read as they stand (older clear files).
//
// Any thread: each file has its own lock, held by every operation from its load to
// its save, so an add, remove or store reads and writes its file as one step.

// The outcome of changing one stored entry.
enum class AccountFileChange {
    Done,
    NotFound,  // no such entry (any more)
    Failed,    // the file is damaged or could not be written
};

std::vector<EmailAccount> LoadEmailAccounts();
bool SaveEmailAccounts(const std::vector<EmailAccount>& accounts);

std::vector<FTPAccount> LoadFTPAccounts();
bool SaveFTPAccounts(const std::vector<FTPAccount>& accounts);
// Goes last; a stored server with the same address, port, user and folder is replaced.
bool AddFTPAccount(const FTPAccount& account);

std::vector<CloudAccount> LoadDropboxAccounts();
bool SaveDropboxAccounts(const std::vector<CloudAccount>& accounts);
bool AddDropboxAccount(const CloudAccount& account);  // unless a matching one is stored

std::vector<pCloudAccount> LoadPCloudAccounts();
bool SavePCloudAccounts(const std::vector<pCloudAccount>& accounts);
bool AddPCloudAccount(const pCloudAccount& account);     // unless a matching one is stored
bool RemovePCloudAccount(const pCloudAccount& account);  // the first matching one

std::vector<CloudDriveAccount> LoadGoogleDriveAccounts();
bool SaveGoogleDriveAccounts(const std::vector<CloudDriveAccount>& accounts);
bool StoreGoogleDriveAccount(const CloudDriveAccount& account);   // replaces every matching one; goes last
bool RemoveGoogleDriveAccount(const CloudDriveAccount& account);  // the first matching one

std::vector<CloudDriveAccount> LoadOneDriveAccounts();
bool SaveOneDriveAccounts(const std::vector<CloudDriveAccount>& accounts);
bool StoreOneDriveAccount(const CloudDriveAccount& account);
bool RemoveOneDriveAccount(const CloudDriveAccount& account);

std::vector<CloudApp> LoadCloudApps();
bool StoreCloudApp(const CloudApp& app);   // replaces the entry of its service
bool RemoveCloudApp(const CloudApp& app);  // the entry of its service; true when none is left

// Removes the entry at `index` of the file when `is` still accepts it (the entry a
// list row was made from); NotFound when the file changed meanwhile.
template <class Record>
using AccountCheck = std::function<bool(const Record&)>;
AccountFileChange RemoveFTPAccountAt(std::size_t index, const AccountCheck<FTPAccount>& is);
AccountFileChange RemoveDropboxAccountAt(std::size_t index, const AccountCheck<CloudAccount>& is);
AccountFileChange RemovePCloudAccountAt(std::size_t index, const AccountCheck<pCloudAccount>& is);
AccountFileChange RemoveGoogleDriveAccountAt(std::size_t index, const AccountCheck<CloudDriveAccount>& is);
AccountFileChange RemoveOneDriveAccountAt(std::size_t index, const AccountCheck<CloudDriveAccount>& is);

// Deletes "dropbox.cfg", "pcloud.cfg", "gdrive.cfg", "onedrive.cfg" and the app ids and
// secrets of "cloudapps.cfg", each under its lock. False when one of them exists still.
bool DeleteCloudAccountFiles();
