#pragma once

#include <wx/string.h>

#include "core/app/HttpsTransfer.h"

// The newsletter sign-up: one form post of EMAIL and FNAME (percent-encoded) to the
// mailing list's subscribe form, whose address is HARBELL_NEWSLETTER_ADDRESS; a build has
// none of its own, so without it nothing is sent and the sign-up fails. True only on a
// final 2xx answer. Blocks for the length of the request (within the options' time
// limits): any thread but the GUI thread.
struct NewsletterOptions {
    wxString address = DefaultAddress();  // empty: none configured
    HttpsOptions transfer = DefaultTransfer();
    static wxString DefaultAddress();
    static HttpsOptions DefaultTransfer();
};
bool SubscribeToNewsletter(const wxString& email, const wxString& firstName,
                           const NewsletterOptions& options = {});
