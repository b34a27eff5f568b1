#include "core/app/Newsletter.h"

#include <cstdlib>

#include "core/common/DebugLog.h"

wxString NewsletterOptions::DefaultAddress()
{
    const char* address = std::getenv("HARBELL_NEWSLETTER_ADDRESS");
    return address ? wxString::FromUTF8(address) : wxString();
}

HttpsOptions NewsletterOptions::DefaultTransfer()
{
    HttpsOptions options;
    options.connectTimeout = std::chrono::seconds(10);
    options.stallTime = std::chrono::seconds(15);
    options.totalTimeout = std::chrono::seconds(30);
    options.maxBytes = 1 << 20;
    return options;
}

bool SubscribeToNewsletter(const wxString& email, const wxString& firstName, const NewsletterOptions& options)
{
    if (options.address.empty()) {
        HB_LOG_DEBUG("No newsletter address is configured");
        return false;
    }
    const HttpsResult result = HttpsPostForm(options.address.utf8_string(),
                                             {{"EMAIL", email.utf8_string()}, {"FNAME", firstName.utf8_string()}},
                                             options.transfer);
    if (!result.Ok() || result.status < 200 || result.status > 299) {
        HB_LOG_DEBUG(wxString::Format("Newsletter sign-up failed (status %ld): %s", result.status,
                                      wxString::FromUTF8(result.message)));
        return false;
    }
    return true;
}
