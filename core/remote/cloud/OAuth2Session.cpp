#include "core/remote/cloud/OAuth2Session.h"

#include <wx/intl.h>

#include "core/common/DebugLog.h"
#include "core/remote/UploadObserver.h"
#include "core/jobs/JobManager.h"
#include "core/remote/cloud/CloudApps.h"
#include "core/remote/cloud/CloudHttp.h"
#include "core/remote/cloud/SignInPage.h"

using namespace web::http;
using cloud::FromUtf8;
using cloud::ToUtf8;

namespace {

class HeadlessSignInPage final : public SignInPage {
public:
    void Show(CloudProvider, const wxString& address) override
    {
        HB_LOG_DEBUG(wxString::Format("No sign-in window to show \"%s\"", address));
    }
};

// The OAuth 2.0 errors of a client the service does not accept: unknown, wrongly
// authenticated, or not allowed to sign in this way.
bool IsAppRefusal(const std::string& error)
{
    return error == "invalid_client" || error == "unauthorized_client";
}

struct AppRefusedError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace

template <>
SignInPage& Service<SignInPage>::Default()
{
    static HeadlessSignInPage page;
    return page;
}

OAuth2Session::OAuth2Session(CloudProvider provider, std::vector<CloudOrigin> ownOrigins, std::string scope,
                             std::vector<std::pair<std::string, std::string>> extraAuthorizationParameters)
    : m_Provider(provider),
      m_Settings(CloudClientSettings(provider)),
      m_OwnOrigins(std::move(ownOrigins)),
      m_Scope(std::move(scope)),
      m_ExtraAuthorizationParameters(std::move(extraAuthorizationParameters)),
      m_HttpConfig(cloud::MakeHttpConfig()),
      m_OAuth2Config(ToUtf8(m_Settings.clientId), ToUtf8(m_Settings.clientSecret),
                     ToUtf8(m_Settings.authorizationEndpoint), ToUtf8(m_Settings.tokenEndpoint),
                     ToUtf8(m_Settings.redirectAddress), m_Scope)
{
    HB_LOG_DEBUG("Creating OAuth2Session");
}

OAuth2Session::~OAuth2Session()
{
    CloseListener();
}

void OAuth2Session::Notify(NotificationType kind, const wxString& text)
{
    UploadObserver::Get().OnNotice(kind, text);
}

bool OAuth2Session::DoLinkProcess()
{
    if (const wxString blocker = CloudLinkBlocker(m_Provider, m_Settings); !blocker.empty()) {
        Notify(NotificationType::Error, blocker);
        return false;
    }
    if (!AccessToken().empty())
        return false;
    auto attempt = std::make_shared<AuthorizationAttempt>();
    attempt->state = cloud::RandomUrlSafeText(32);
    attempt->verifier = cloud::RandomUrlSafeText(48);

    std::weak_ptr<OAuth2Session> weak = weak_from_this();
    const std::string verifier = attempt->verifier;
    {
        std::lock_guard lock(m_ListenerLock);
        if (m_pListener)
            m_pListener->Close();
        m_pListener.reset();
        m_pListener = std::make_unique<OAuth2CodeListener>(
            m_Settings.redirectPort, m_Provider, attempt, [weak, verifier](const std::string& code) {
                if (auto self = weak.lock())
                    return self->ExchangeCode(code, verifier);
                return pplx::task_from_exception<void>(std::runtime_error("the session is gone"));
            });
    }
    // Weak: the continuation is kept by the attempt's own event.
    std::weak_ptr<AuthorizationAttempt> weakAttempt = attempt;
    pplx::create_task(attempt->done).then([weak, weakAttempt](bool authorized) {
        const auto attempt = weakAttempt.lock();
        if (auto self = weak.lock())
            self->OnAuthorizationResult(authorized, attempt ? attempt->error : std::string());
    });

    web::uri_builder address(ToUtf8(m_Settings.authorizationEndpoint));
    address.append_query("response_type", "code");
    address.append_query("client_id", ToUtf8(m_Settings.clientId));
    address.append_query("redirect_uri", ToUtf8(m_Settings.redirectAddress));
    if (!m_Scope.empty())
        address.append_query("scope", m_Scope);
    address.append_query("state", attempt->state);
    address.append_query("code_challenge", cloud::PkceChallenge(attempt->verifier));
    address.append_query("code_challenge_method", "S256");
    for (const auto& [name, value] : m_ExtraAuthorizationParameters)
        address.append_query(name, value);
    const wxString shown = FromUtf8(address.to_string());
    {
        std::lock_guard lock(m_ConfigLock);
        m_OAuth2Config.set_state(attempt->state);
        m_AuthorizationAddress = ToUtf8(shown);
    }
    SignInPage::Get().Show(m_Provider, shown);
    return true;
}

wxString OAuth2Session::PendingAuthorizationAddress() const
{
    std::lock_guard lock(m_ConfigLock);
    return FromUtf8(m_AuthorizationAddress);
}

void OAuth2Session::CloseListener()
{
    std::lock_guard lock(m_ListenerLock);
    if (m_pListener)
        m_pListener->Close();
}

pplx::task<void> OAuth2Session::ExchangeCode(const std::string& code, const std::string& verifier)
{
    std::weak_ptr<OAuth2Session> weak = weak_from_this();
    return RequestToken({{"grant_type", "authorization_code"},
                         {"code", code},
                         {"redirect_uri", ToUtf8(m_Settings.redirectAddress)},
                         {"code_verifier", verifier}},
                        ToUtf8(m_Settings.tokenEndpoint), ClientCredentials::Basic)
        .then([weak](pplx::task<void> exchanged) {
            try {
                exchanged.get();
            } catch (const AppRefusedError& error) {
                auto self = weak.lock();
                if (!self)
                    throw;
                self->OnAppRefused();
                throw SignInWindowHandled(error.what());
            }
        });
}

void OAuth2Session::OnAppRefused()
{
    // The attempt cannot succeed with this app; a new link needs the redirect port.
    CloseListener();
    SignInPage::Get().AppRefused(m_Provider);
    Notify(NotificationType::Error,
           wxString::Format(wxGetTranslation("Error: %s did not accept the app id or secret. Enter them again and "
                                             "link the account anew."),
                            CloudServiceName(m_Provider)));
}

pplx::task<void> OAuth2Session::RequestToken(std::vector<std::pair<std::string, std::string>> fields,
                                             const std::string& endpoint, ClientCredentials credentials)
{
    http_request request(methods::POST);
    if (credentials == ClientCredentials::AppendedToForm) {
        fields.emplace_back("client_id", ToUtf8(m_Settings.clientId));
        fields.emplace_back("client_secret", ToUtf8(m_Settings.clientSecret));
    } else if (credentials == ClientCredentials::InForm) {
        // the caller's fields name the client
    } else if (m_Settings.clientSecret.empty()) {
        fields.emplace_back("client_id", ToUtf8(m_Settings.clientId));
    } else {
        const std::string pair = ToUtf8(m_Settings.clientId) + ":" + ToUtf8(m_Settings.clientSecret);
        request.headers().add(header_names::authorization,
                              "Basic " + utility::conversions::to_base64(
                                             std::vector<unsigned char>(pair.begin(), pair.end())));
    }
    cloud::SetTextBody(request, cloud::FormBody(fields), "application/x-www-form-urlencoded");
    client::http_client token(endpoint, cloud::MakeHttpConfig());
    auto self = shared_from_this();
    return token.request(request)
        .then([](http_response response) {
            return cloud::ReadReplyText(response).then([response](std::string body) {
                return std::make_pair(response.status_code(), body);
            });
        })
        .then([self](std::pair<status_code, std::string> reply) {
            const web::json::value json = cloud::JsonOf(reply.second);
            if (reply.first != status_codes::OK) {
                if (IsAppRefusal(cloud::JsonText(json, "error")))
                    throw AppRefusedError("the token endpoint refused the client (" + std::to_string(reply.first) +
                                          ")");
                throw std::runtime_error("the token endpoint answered " + std::to_string(reply.first));
            }
            const std::string access = cloud::JsonText(json, "access_token");
            if (access.empty())
                throw std::runtime_error("the token reply holds no access token");
            std::string type = cloud::JsonText(json, "token_type");
            for (char& c : type)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (!type.empty() && type != "bearer")
                throw std::runtime_error("the token reply is not a bearer token");
            std::string refresh = cloud::JsonText(json, "refresh_token");
            if (refresh.empty())
                refresh = self->RefreshToken();  // a refresh answer may keep the old one
            self->InstallAccessToken(access, refresh);
        });
}

pplx::task<bool> OAuth2Session::RefreshTokens(const std::string& refreshToken, const std::string& endpoint,
                                              bool credentialsInBody)
{
    if (refreshToken.empty())
        return pplx::task_from_result(false);
    return Renewed(RequestToken({{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}},
                                endpoint.empty() ? ToUtf8(m_Settings.tokenEndpoint) : endpoint,
                                credentialsInBody ? ClientCredentials::AppendedToForm : ClientCredentials::Basic));
}

pplx::task<bool> OAuth2Session::RefreshTokensInForm(const std::string& refreshToken)
{
    if (refreshToken.empty())
        return pplx::task_from_result(false);
    return Renewed(RequestToken({{"grant_type", "refresh_token"},
                                 {"client_id", ToUtf8(m_Settings.clientId)},
                                 {"redirect_uri", ToUtf8(m_Settings.redirectAddress)},
                                 {"client_secret", ToUtf8(m_Settings.clientSecret)},
                                 {"refresh_token", refreshToken}},
                                ToUtf8(m_Settings.tokenEndpoint), ClientCredentials::InForm));
}

pplx::task<bool> OAuth2Session::Renewed(pplx::task<void> request)
{
    return request.then([](pplx::task<void> done) {
        try {
            done.get();
            return true;
        } catch (const std::exception& error) {
            cloud::TraceException(error, "OAuth2Session::RefreshTokens", __LINE__);
            return false;
        }
    });
}

void OAuth2Session::InstallAccessToken(const std::string& accessToken, const std::string& refreshToken)
{
    std::lock_guard lock(m_ConfigLock);
    web::http::oauth2::experimental::oauth2_token token(accessToken);
    token.set_refresh_token(refreshToken);
    m_OAuth2Config.set_token(token);
    m_HttpConfig.set_oauth2(m_OAuth2Config);
}

std::string OAuth2Session::AccessToken() const
{
    std::lock_guard lock(m_ConfigLock);
    return m_OAuth2Config.token().access_token();
}

std::string OAuth2Session::RefreshToken() const
{
    std::lock_guard lock(m_ConfigLock);
    return m_OAuth2Config.token().refresh_token();
}

client::http_client OAuth2Session::Client(const std::string& baseUrl) const
{
    client::http_client_config config = cloud::MakeHttpConfig();
    if (cloud::IsOwnAddress(baseUrl, m_OwnOrigins)) {
        std::lock_guard lock(m_ConfigLock);
        config = m_HttpConfig;
        config.set_timeout(cloud::RequestTimeout());
    }
    return client::http_client(baseUrl, config);
}

pplx::task<http_response> OAuth2Session::SendRenewing(const std::string& baseUrl, std::function<http_request()> make)
{
    auto self = shared_from_this();
    return Client(baseUrl).request(make()).then([self, baseUrl, make](http_response response) {
        if (response.status_code() != status_codes::Unauthorized || self->RefreshToken().empty())
            return pplx::task_from_result(response);
        return self->RenewTokens().then([self, baseUrl, make, response](bool renewed) {
            if (!renewed)
                return pplx::task_from_result(response);
            return self->Client(baseUrl).request(make());
        });
    });
}

void OAuth2Session::OnAuthorizationResult(bool authorized, const std::string& error)
{
    try {
        if (!authorized && IsAppRefusal(error)) {
            OnAppRefused();
            return;
        }
        CloseListener();
        if (!authorized) {
            Notify(NotificationType::Error, wxGetTranslation("Authorization failed. User denied access."));
            return;
        }
        auto self = shared_from_this();
        BeginLinkProcess().then([self](pplx::task<bool> stored) {
            try {
                if (stored.get())
                    self->CreateBackupsBaseFolder();
            } catch (const std::exception& error) {
                cloud::TraceException(error, "OAuth2Session::OnAuthorizationResult", __LINE__);
            }
        });
    } catch (const std::exception& error) {
        cloud::TraceException(error, __func__, __LINE__);
    }
}
