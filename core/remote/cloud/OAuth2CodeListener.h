#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include <cpprest/http_listener.h>
#include <pplx/pplxtasks.h>

#include "core/common/Constants.h"

// One sign-in attempt: the state its consent page carries, its PKCE verifier and the
// event the listener completes (true: the code was exchanged; false: the user refused).
// Each attempt is new, so a later sign-in is never answered by an earlier one.
struct AuthorizationAttempt {
    std::string state;
    std::string verifier;
    pplx::task_completion_event<bool> done;
    std::string error;  // the redirect's "error" when it completed with false
};

// An exchange failure whose owner has already dealt with the sign-in window (it asks for
// the app again): the listener leaves the window alone, which may show a newer attempt by then.
struct SignInWindowHandled : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Receives the provider's redirect at http://127.0.0.1:<port>/ while a sign-in is
// pending. A request for "/" with a query whose "state" equals the attempt's is handled:
// an "error" completes the attempt with false; a "code" is handed to `exchange`, whose
// success completes it with true. Every other request changes nothing. The browser is
// answered at once with an empty 200 (404 for other paths). A wrong state or a failed
// exchange empties the sign-in window (unless it throws SignInWindowHandled) and leaves the
// attempt pending.
//
// One listener per port in the process: a second one for a port held by another listener
// of this process, or by another program, throws from the constructor. Redirects are
// handled one at a time (the exchanges themselves run without the lock).
class OAuth2CodeListener {
public:
    using Exchange = std::function<pplx::task<void>(const std::string& code)>;

    OAuth2CodeListener(int port, CloudProvider provider, std::shared_ptr<AuthorizationAttempt> attempt,
                       Exchange exchange);
    ~OAuth2CodeListener();
    OAuth2CodeListener(const OAuth2CodeListener&) = delete;
    OAuth2CodeListener& operator=(const OAuth2CodeListener&) = delete;

    // Stops listening and frees the port; later calls return at once.
    void Close();

private:
    void Handle(web::http::http_request request);

    int m_Port;
    CloudProvider m_Provider;
    std::shared_ptr<AuthorizationAttempt> m_Attempt;
    Exchange m_Exchange;
    std::mutex m_ResponseLock;
    std::mutex m_CloseLock;
    bool m_Closed = false;
    std::unique_ptr<web::http::experimental::listener::http_listener> m_pHttpListener;
};
