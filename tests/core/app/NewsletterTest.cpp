#include <gtest/gtest.h>

#include "core/app/Newsletter.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/TestSupport.h"

namespace {

// The sign-up against a real HTTPS server on loopback: the fields percent-encoded, success
// only on a 2xx answer, and every failure a user can meet reported as one.
TEST(NewsletterTest, SucceedsOnlyOnASuccessAnswer)
{
    const TempDir dir;
    std::string error;
    const auto server = HttpsTestServer::Start(dir / "www", error);
    ASSERT_TRUE(server) << error;
    NewsletterOptions trusted;
    trusted.address = wxString::FromUTF8(server->Base() + "/subscribe/post?u=1&id=2");
    trusted.transfer.caFile = server->CaFile();

    EXPECT_TRUE(SubscribeToNewsletter("ann@example.test", wxString::FromUTF8("Ann&EMAIL=x y\xC3\xA9"), trusted));
    EXPECT_EQ(ReadFile(dir / "www" / "posted.txt"), "EMAIL=ann%40example.test&FNAME=Ann%26EMAIL%3Dx%20y%C3%A9\n");

    struct Case { const char* name; const char* status; bool trust; std::string address; };
    const Case failures[] = {
        {"server error", "500", true, trusted.address.utf8_string()},
        {"not found", "404", true, trusted.address.utf8_string()},
        {"untrusted certificate", nullptr, false, trusted.address.utf8_string()},
        {"refused port", nullptr, true, "https://127.0.0.1:1/subscribe"},
        {"plain http", nullptr, true, "http://127.0.0.1:1/subscribe"},
        {"no address configured", nullptr, true, ""},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        if (c.status)
            WriteFile(dir / "www" / "post-status", c.status);
        else
            fs::remove(dir / "www" / "post-status");
        NewsletterOptions options = trusted;
        options.address = wxString::FromUTF8(c.address);
        if (!c.trust)
            options.transfer.caFile.clear();
        EXPECT_FALSE(SubscribeToNewsletter("ann@example.test", "Ann", options));
    }
}

}  // namespace
