#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <cpprest/http_client.h>
#include <cpprest/oauth2.h>
#include <pplx/pplxtasks.h>
#include <wx/string.h>

#include "core/common/Constants.h"
#include "core/foundation/Notification.h"
#include "core/remote/cloud/OAuth2CodeListener.h"

// The base of the cloud sessions: one per job and provider (or one linking a new account).
// It owns the HTTP configuration every request of the session is built from, the
// provider's OAuth 2.0 client configuration, and the loopback redirect listener, which is
// open only while a sign-in page is pending.
//
// Linking: DoLinkProcess opens the listener, makes a new attempt (unpredictable state,
// PKCE verifier) and shows the consent page in the sign-in window; the listener exchanges
// the returned code at the token endpoint; then the session installs the token, closes
// the listener and asks the subclass for the account (BeginLinkProcess), and once that has
// stored it, for the base folder (CreateBackupsBaseFolder). When the service refuses the
// app (the redirect's or the token endpoint's error "invalid_client" or
// "unauthorized_client"), the listener closes, the user is told and the sign-in page is
// asked to offer entering the app again (SignInPage::AppRefused).
//
// Threads: requests and their continuations run on the HTTP library's task threads;
// m_ConfigLock guards the configurations, which those threads replace.
class UploadRun;

class OAuth2Session : public std::enable_shared_from_this<OAuth2Session> {
public:
    virtual ~OAuth2Session();
    OAuth2Session(const OAuth2Session&) = delete;
    OAuth2Session& operator=(const OAuth2Session&) = delete;

    // Signs in with the stored token, or, when the account has none, starts linking.
    // Throws when the redirect listener cannot open its port.
    virtual void Start() = 0;
    // Starts the upload of one backup and returns at once. The upload reports into its run
    // and finishes it; one the session gives up on ends Failed once let go (UploadRun).
    virtual void UploadFile(const wxString& backupFile, const wxString& title, std::shared_ptr<UploadRun> upload) = 0;

    bool IsSignedIn() const { return m_SignedIn.load(); }
    CloudProvider Provider() const { return m_Provider; }

    // Starts a new sign-in attempt: true when its page is shown. False with nothing started
    // while a token is held, or without a client id (and secret, where the service needs
    // one), which the user is told. Throws when the redirect port cannot be opened.
    bool DoLinkProcess();
    // Closes the redirect listener, if open (waits until the port is free).
    void CloseListener();
    // The address of the consent page of the pending attempt (empty when none).
    wxString PendingAuthorizationAddress() const;

protected:
    OAuth2Session(CloudProvider provider, std::vector<CloudOrigin> ownOrigins, std::string scope = {},
                  std::vector<std::pair<std::string, std::string>> extraAuthorizationParameters = {});

    // Asks the provider for the account and stores it; true when stored.
    virtual pplx::task<bool> BeginLinkProcess() = 0;
    virtual void CreateBackupsBaseFolder() = 0;

    // A client for `baseUrl` on the session's configuration. The bearer token goes only
    // to the provider's own origins.
    web::http::client::http_client Client(const std::string& baseUrl) const;
    void InstallAccessToken(const std::string& accessToken, const std::string& refreshToken = {});
    std::string AccessToken() const;
    std::string RefreshToken() const;

    // Exchanges a refresh token at `endpoint` (empty: the token endpoint) with a form body;
    // the client authenticates with HTTP Basic, or with its id and secret in the body when
    // `credentialsInBody`. On success installs the new tokens. False on any failure.
    pplx::task<bool> RefreshTokens(const std::string& refreshToken, const std::string& endpoint = {},
                                   bool credentialsInBody = false);
    // The same at the token endpoint with the form grant_type, client_id, redirect_uri,
    // client_secret, refresh_token, in this order.
    pplx::task<bool> RefreshTokensInForm(const std::string& refreshToken);

    // Sends the request `make` builds to `baseUrl`. A 401 answer renews the tokens once,
    // when a refresh token is held (RenewTokens), and sends a new request; the answer of
    // that one is returned whatever it is.
    pplx::task<web::http::http_response> SendRenewing(const std::string& baseUrl,
                                                      std::function<web::http::http_request()> make);
    // Renews the tokens with the held refresh token and stores them; false when it could not.
    virtual pplx::task<bool> RenewTokens() { return pplx::task_from_result(false); }

    static void Notify(NotificationType kind, const wxString& text);

    std::atomic<bool> m_SignedIn{false};
    const CloudProvider m_Provider;
    const OAuthClientSettings m_Settings;

private:
    pplx::task<void> ExchangeCode(const std::string& code, const std::string& verifier);
    enum class ClientCredentials { Basic, AppendedToForm, InForm };
    pplx::task<void> RequestToken(std::vector<std::pair<std::string, std::string>> fields,
                                  const std::string& endpoint, ClientCredentials credentials);
    static pplx::task<bool> Renewed(pplx::task<void> request);
    void OnAuthorizationResult(bool authorized, const std::string& error);
    void OnAppRefused();

    const std::vector<CloudOrigin> m_OwnOrigins;
    const std::string m_Scope;
    const std::vector<std::pair<std::string, std::string>> m_ExtraAuthorizationParameters;

    mutable std::mutex m_ConfigLock;
    web::http::client::http_client_config m_HttpConfig;
    web::http::oauth2::experimental::oauth2_config m_OAuth2Config;
    std::string m_AuthorizationAddress;

    std::mutex m_ListenerLock;
    std::unique_ptr<OAuth2CodeListener> m_pListener;
};
