#pragma once

#include <vector>

#include "core/settings/CloudAccount.h"
#include "core/settings/EmailAccount.h"
#include "core/settings/FTPAccount.h"

// The six account files in the settings folder ("email.cfg", "ftp.cfg",
// "dropbox.cfg", "pcloud.cfg", "gdrive.cfg", "onedrive.cfg").
//
// Loaders return an empty list for a missing or malformed file. Savers replace the
// whole file (temporary file, fsync, rename) and return false, with a debug line,
// when it could not be written; the old file then stays as it was. Secrets are
// written protected for the current user (SecretProtector); values that do not
// unprotect are read as they stand (older clear files).
//
// Any thread: each file has its own lock, held by every operation from its load to
// its save, so an add, remove or store reads and writes its file as one step.

std::vector<EmailAccount> LoadEmailAccounts();
bool SaveEmailAccounts(const std::vector<EmailAccount>& accounts);

std::vector<FTPAccount> LoadFTPAccounts();
bool SaveFTPAccounts(const std::vector<FTPAccount>& accounts);

std::vector<CloudAccount> LoadDropboxAccounts();
bool SaveDropboxAccounts(const std::vector<CloudAccount>& accounts);
void AddDropboxAccount(const CloudAccount& account);  // unless a matching one is stored

std::vector<pCloudAccount> LoadPCloudAccounts();
bool SavePCloudAccounts(const std::vector<pCloudAccount>& accounts);
void AddPCloudAccount(const pCloudAccount& account);     // unless a matching one is stored
void RemovePCloudAccount(const pCloudAccount& account);  // the first matching one

std::vector<CloudDriveAccount> LoadGoogleDriveAccounts();
bool SaveGoogleDriveAccounts(const std::vector<CloudDriveAccount>& accounts);
void StoreGoogleDriveAccount(const CloudDriveAccount& account);   // replaces every matching one; goes last
void RemoveGoogleDriveAccount(const CloudDriveAccount& account);  // the first matching one

std::vector<CloudDriveAccount> LoadOneDriveAccounts();
bool SaveOneDriveAccounts(const std::vector<CloudDriveAccount>& accounts);
void StoreOneDriveAccount(const CloudDriveAccount& account);
void RemoveOneDriveAccount(const CloudDriveAccount& account);
