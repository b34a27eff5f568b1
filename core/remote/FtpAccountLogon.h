#pragma once

#include <memory>

#include <wx/string.h>

#include "core/settings/FTPAccount.h"
#include "ftpclient/FTPClient.h"

// How the program uses the FTP client with a stored FTP account: every use (a backup's
// upload, the account dialog's tests) builds its own client with these settings.

constexpr unsigned kFtpTimeoutSeconds = 10;  // every connect, reply, send and accept wait
constexpr unsigned kFtpBufferBytes = 2048;
constexpr const char* kFtpAnonymousUser = "anonymous";
constexpr const char* kFtpAnonymousPassword = "anonymous@";  // the customary address-like password
// Uploads open the data connection to the server (passive mode). In active mode the client
// listens for the server, and any program on the server's machine that connects first
// (another user's, when the server runs on this machine) would read the file.
constexpr bool kFtpPassiveData = true;

enum class FtpLogonType : int { Anonymous = 0, Normal = 1 };

// The account counts as set for routing a finished backup: host, user and folder filled
// and a port other than 0.
bool IsFtpAccountSet(const FTPAccount& account);
// The account can log on: host and folder filled, a port of 1–65535, and for a normal
// logon a user and a password (an anonymous logon needs neither).
bool HasFtpCredentials(const FTPAccount& account);
// The logon record of the account (an anonymous logon as "anonymous" with "anonymous@"
// when no password is stored); no firewall.
nsFTP::CLogonData FtpLogonFor(const FTPAccount& account);
// A new client on a new socket with the program's settings (start folder "/").
std::unique_ptr<nsFTP::CFTPClient> NewFtpClient();
// The remote file for `name` in `folder`, joined with exactly one '/' (an empty folder
// leaves the name as it is).
wxString FtpRemotePath(const wxString& folder, const wxString& name);
// The folder text with a trailing '/' when it is not empty and has none.
wxString WithTrailingSlash(const wxString& folder);

// The user's words for why a logon failed (translated), naming `host`.
wxString FtpLogonFailureText(nsFTP::FtpError error, const wxString& host);
