#include <gtest/gtest.h>

#include "core/remote/cloud/CloudHttp.h"

namespace {

// Every byte value, in order: only ALPHA, DIGIT and "-._~" stay, the rest is %XX in capitals.
const char kFormEncodedBytes[] =
    "%00%01%02%03%04%05%06%07%08%09%0A%0B%0C%0D%0E%0F%10%11%12%13%14%15%16%17%18%19%1A%1B%1C%1D%1E%1F"
    "%20%21%22%23%24%25%26%27%28%29%2A%2B%2C-.%2F0123456789%3A%3B%3C%3D%3E%3F%40ABCDEFGHIJKLMNOPQRSTU"
    "VWXYZ%5B%5C%5D%5E_%60abcdefghijklmnopqrstuvwxyz%7B%7C%7D~%7F%80%81%82%83%84%85%86%87%88%89%8A%8B"
    "%8C%8D%8E%8F%90%91%92%93%94%95%96%97%98%99%9A%9B%9C%9D%9E%9F%A0%A1%A2%A3%A4%A5%A6%A7%A8%A9%AA%AB"
    "%AC%AD%AE%AF%B0%B1%B2%B3%B4%B5%B6%B7%B8%B9%BA%BB%BC%BD%BE%BF%C0%C1%C2%C3%C4%C5%C6%C7%C8%C9%CA%CB"
    "%CC%CD%CE%CF%D0%D1%D2%D3%D4%D5%D6%D7%D8%D9%DA%DB%DC%DD%DE%DF%E0%E1%E2%E3%E4%E5%E6%E7%E8%E9%EA%EB"
    "%EC%ED%EE%EF%F0%F1%F2%F3%F4%F5%F6%F7%F8%F9%FA%FB%FC%FD%FE%FF";

std::string AllByteValues()
{
    std::string bytes;
    for (int c = 0; c < 256; ++c)
        bytes += static_cast<char>(c);
    return bytes;
}

TEST(CloudHttpTest, FormBodyPercentEncodesNamesAndValues)
{
    using Fields = std::vector<std::pair<std::string, std::string>>;
    const std::pair<Fields, std::string> cases[] = {
        {{}, ""},
        {{{"grant_type", "refresh_token"}}, "grant_type=refresh_token"},
        {{{"a b", "x&y=z"}, {"", "J\xC3\xBCrgen~"}}, "a%20b=x%26y%3Dz&=J%C3%BCrgen~"},
        {{{"redirect_uri", "http://127.0.0.1:53682/?a=1#f"}}, "redirect_uri=http%3A%2F%2F127.0.0.1%3A53682%2F%3Fa%3D1%23f"},
        {{{"code", "4/0A+b/c=="}}, "code=4%2F0A%2Bb%2Fc%3D%3D"},
        {{{"k", std::string("\0%", 2)}}, "k=%00%25"},
        {{{"all", AllByteValues()}}, std::string("all=") + kFormEncodedBytes},
    };
    for (const auto& [fields, body] : cases) {
        SCOPED_TRACE(body);
        EXPECT_EQ(cloud::FormBody(fields), body);
    }
}

// Base64url without padding, as the authorization servers compare it.
TEST(CloudHttpTest, PkceChallengeIsUnpaddedBase64UrlOfSha256)
{
    EXPECT_EQ(cloud::PkceChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    for (std::size_t bytes : {1u, 2u, 3u, 32u, 33u}) {
        const std::string text = cloud::RandomUrlSafeText(bytes);
        EXPECT_EQ(text.size(), (bytes * 4 + 2) / 3) << bytes;
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos)
            << text;
    }
}

}  // namespace
