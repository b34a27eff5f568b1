#pragma once

#include <cstddef>
#include <vector>

#include <wx/string.h>

#include "core/jobs/Job.h"
#include "core/settings/AccountFiles.h"

// One stored remote account as the account lists show it: the service's fixed name, the
// account (e-mail, or the FTP server's address) and its user (display name, or FTP user),
// and which entry of its account file it was read from.
struct RemoteAccountRow {
    StorageService Service = StorageService::FTP;
    std::size_t Index = 0;  // position in the service's account file when listed
    wxString ServiceText;
    wxString Account;
    wxString User;
};

// "FTP", "Dropbox", "pCloud", "Google Drive", "OneDrive" (not translated).
wxString RemoteServiceText(StorageService service);

// Every stored account: FTP, Dropbox, pCloud, Google Drive and OneDrive, each in file order.
std::vector<RemoteAccountRow> ListRemoteAccounts();
// The stored accounts of one service; nothing for any other value.
std::vector<RemoteAccountRow> ListRemoteAccounts(StorageService service);

// Removes exactly the entry the row was made from, under its file's lock; NotFound when
// that entry is no longer where the row found it.
AccountFileChange DeleteRemoteAccount(const RemoteAccountRow& row);

// Copies the whole stored entry the row was made from (tokens, password and folder ids
// included) into the job's account of that service; NotFound leaves the job unchanged.
AccountFileChange CopyRemoteAccountInto(const RemoteAccountRow& row, Job& job);

// The job editor's view of a job's account of one service: whether it is complete (the
// fields routing needs), the text its replace question quotes, and emptying it.
bool HasRemoteAccount(const Job& job, StorageService service);
wxString ReplaceAccountQuestion(const Job& job, StorageService service);
wxString RemoveAccountQuestion(StorageService service);
void ClearRemoteAccount(Job& job, StorageService service);
