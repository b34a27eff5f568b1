#include "interface/app/SignInTrust.h"

#include <dlfcn.h>

#include <gio/gio.h>
#include <wx/toplevel.h>
#include <wx/webview.h>

#include "core/common/DebugLog.h"
#include "core/remote/cloud/CloudHttp.h"

namespace {

// The embedded browser's own calls, found in the engine the toolkit's web view loaded.
using GetContextCall = void* (*)(void* view);
using AllowCertificateCall = void (*)(void* context, GTlsCertificate* certificate, const char* host);
using LoadUriCall = void (*)(void* view, const char* uri);

template <class Call>
Call Find(const char* name)
{
    return reinterpret_cast<Call>(dlsym(RTLD_DEFAULT, name));
}

// True when `certificate` chains to the test authority and names the page's host.
bool VerifiedByTestAuthority(GTlsCertificate* certificate, const std::string& authorityFile, GUri* page)
{
    GError* error = nullptr;
    GTlsCertificate* authority = g_tls_certificate_new_from_file(authorityFile.c_str(), &error);
    if (!authority) {
        g_clear_error(&error);
        return false;
    }
    const int port = g_uri_get_port(page);
    GSocketConnectable* identity = g_network_address_new(g_uri_get_host(page), port > 0 ? port : 443);
    const GTlsCertificateFlags flags = g_tls_certificate_verify(certificate, identity, authority);
    g_object_unref(identity);
    g_object_unref(authority);
    return flags == G_TLS_CERTIFICATE_NO_FLAGS;
}

gboolean OnTlsErrors(void* view, const char* uri, GTlsCertificate* certificate, GTlsCertificateFlags, gpointer)
{
    const std::string authorityFile = cloud::GetTestTrustedCertificates();
    if (authorityFile.empty())
        return FALSE;
    const auto getContext = Find<GetContextCall>("webkit_web_view_get_context");
    const auto allow = Find<AllowCertificateCall>("webkit_web_context_allow_tls_certificate_for_host");
    const auto load = Find<LoadUriCall>("webkit_web_view_load_uri");
    if (!getContext || !allow || !load)
        return FALSE;
    GUri* page = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
    if (!page)
        return FALSE;
    const bool verified = g_uri_get_host(page) && VerifiedByTestAuthority(certificate, authorityFile, page);
    if (verified) {
        HB_LOG_DEBUG(wxString::Format("Sign-in page of a test peer trusted: %s", uri));
        allow(getContext(view), certificate, g_uri_get_host(page));
        load(view, uri);
    }
    g_uri_unref(page);
    return verified ? TRUE : FALSE;
}

}  // namespace

void TakeInputWhileShown(wxTopLevelWindow* window, bool on)
{
    using SetModalCall = void (*)(void* window, gboolean modal);
    static const auto setModal = Find<SetModalCall>("gtk_window_set_modal");
    if (setModal && window->GetHandle())
        setModal(window->GetHandle(), on ? TRUE : FALSE);
}

void TrustTestAuthorityIn(wxWebView* view)
{
    // On this toolkit the web view is always the WebKit one.
    if (void* native = view ? view->GetNativeBackend() : nullptr)
        g_signal_connect(native, "load-failed-with-tls-errors", G_CALLBACK(OnTlsErrors), nullptr);
}
