#include "core/remote/cloud/OAuth2CodeListener.h"

#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <set>
#include <stdexcept>

#include "core/common/DebugLog.h"
#include "core/jobs/JobManager.h"
#include "core/remote/cloud/CloudHttp.h"

namespace {

// Ports with an open listener in this process: a second listener on the same port would
// silently take the first one's connections.
std::mutex g_PortLock;
std::set<int> g_OpenPorts;

bool ClaimPort(int port)
{
    std::lock_guard lock(g_PortLock);
    return g_OpenPorts.insert(port).second;
}

void ReleasePort(int port)
{
    std::lock_guard lock(g_PortLock);
    g_OpenPorts.erase(port);
}

// Answers and lets the browser's connection go, so the port is free once the listener closes.
// The returned task ends once the answer has gone (or could not go).
pplx::task<void> Answer(web::http::http_request& request, web::http::status_code status)
{
    web::http::http_response response(status);
    response.headers().add("Connection", "close");
    return request.reply(response).then([](pplx::task<void> sent) {
        try {
            sent.get();
        } catch (...) {
        }
    });
}

bool SameText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// The HTTP library opens its sockets without close-on-exec, so a program started while the
// listener is open (the sign-in window's browser processes, a job's command) would keep
// the listening socket, and the redirect port taken after the listener has closed.
void KeepPortFromChildren(int port)
{
    DIR* fds = opendir("/proc/self/fd");
    if (!fds)
        return;
    while (const dirent* entry = readdir(fds)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == dirfd(fds))
            continue;
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&address), &length) != 0)
            continue;
        int bound = -1;
        if (address.ss_family == AF_INET)
            bound = ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
        else if (address.ss_family == AF_INET6)
            bound = ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
        if (bound != port)
            continue;
        const int flags = fcntl(static_cast<int>(fd), F_GETFD);
        if (flags >= 0)
            fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC);
    }
    closedir(fds);
}

void ResetSignInPage(CloudProvider provider)
{
    JobManager::Get().ResetAccountSetupPage(static_cast<int>(provider));
}

}  // namespace

OAuth2CodeListener::OAuth2CodeListener(int port, CloudProvider provider, std::shared_ptr<AuthorizationAttempt> attempt,
                                       Exchange exchange)
    : m_Port(port), m_Provider(provider), m_Attempt(std::move(attempt)), m_Exchange(std::move(exchange))
{
    if (!ClaimPort(port))
        throw std::runtime_error("the redirect port is held by another sign-in of this program");
    try {
        m_pHttpListener = std::make_unique<web::http::experimental::listener::http_listener>(
            web::uri("http://127.0.0.1:" + std::to_string(port) + "/"));
        m_pHttpListener->support([this](web::http::http_request request) { Handle(std::move(request)); });
        m_pHttpListener->open().wait();
        KeepPortFromChildren(port);
    } catch (...) {
        m_pHttpListener.reset();
        ReleasePort(port);
        throw;
    }
}

OAuth2CodeListener::~OAuth2CodeListener()
{
    Close();
}

void OAuth2CodeListener::Close()
{
    std::lock_guard lock(m_CloseLock);
    if (m_Closed)
        return;
    m_Closed = true;
    try {
        if (m_pHttpListener)
            m_pHttpListener->close().wait();
    } catch (const std::exception& error) {
        cloud::TraceException(error, __func__, __LINE__);
    }
    ReleasePort(m_Port);
}

void OAuth2CodeListener::Handle(web::http::http_request request)
{
    try {
        const web::uri uri = request.request_uri();
        if (uri.path() != "/" || uri.query().empty()) {
            Answer(request, web::http::status_codes::NotFound);
            return;
        }
        std::lock_guard lock(m_ResponseLock);
        std::map<std::string, std::string> query;
        for (const auto& [name, value] : web::uri::split_query(uri.query()))
            query[web::uri::decode(name)] = web::uri::decode(value);
        // What follows may close this listener: it starts once the browser has its answer.
        const pplx::task<void> answered = Answer(request, web::http::status_codes::OK);

        const auto state = query.find("state");
        if (state == query.end() || !SameText(state->second, m_Attempt->state)) {
            HB_LOG_DEBUG("Error: Caught an exception of type: the redirect's state is not the pending one");
            ResetSignInPage(m_Provider);
            return;
        }
        if (query.count("error")) {
            HB_LOG_DEBUG(wxString::Format("The provider refused the sign-in: %s", cloud::FromUtf8(query["error"])));
            ResetSignInPage(m_Provider);
            const auto attempt = m_Attempt;
            attempt->error = query["error"];
            answered.then([attempt] { attempt->done.set(false); });
            return;
        }
        const auto code = query.find("code");
        if (code == query.end())
            return;
        const CloudProvider provider = m_Provider;
        const auto attempt = m_Attempt;
        const std::string value = code->second;
        const Exchange exchange = m_Exchange;
        answered.then([exchange, value] { return exchange(value); }).then([attempt, provider](pplx::task<void> exchanged) {
            try {
                exchanged.get();
                attempt->done.set(true);
            } catch (const SignInWindowHandled& error) {
                cloud::TraceException(error, "OAuth2CodeListener::Handle", __LINE__);
            } catch (const std::exception& error) {
                cloud::TraceException(error, "OAuth2CodeListener::Handle", __LINE__);
                ResetSignInPage(provider);
            }
        });
    } catch (const std::exception& error) {
        cloud::TraceException(error, __func__, __LINE__);
    }
}
