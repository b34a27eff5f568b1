#include <gtest/gtest.h>

#include "platform/Base64.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(Base64Test, KnownAnswers)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\xFF\xFE\x00", 3), "//4A"},
    };
    for (const auto& [bytes, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(platform::EncodeBase64(bytes), text);
        EXPECT_EQ(platform::DecodeBase64(text), bytes);
    }
}

TEST(Base64Test, RejectsAnythingNotCanonical)
{
    for (const char* text : {"Zg=", "Zg", "Zh==", "Zm9=", "Zm 9v", "Zm9v\n", " Zm9v", "=Zm9", "Zm=v", "Z===", "====",
                             "Zm9v*A==", "Zm9v-_==", "Zg==Zg=="}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(platform::DecodeBase64(text).has_value());
    }
}

TEST(Base64Test, MatchesPythonOnEveryLength)
{
    std::string lines;
    for (std::size_t size = 0; size < 70; ++size) {
        const std::string bytes = RandomBytes(size, static_cast<std::uint32_t>(size));
        const std::string text = platform::EncodeBase64(bytes);
        EXPECT_EQ(platform::DecodeBase64(text), bytes);
        lines += text + "\n";
    }
    const ToolResult python =
        RunTool({Python(), "-c",
                 "import base64,random,sys\n"
                 "for line in sys.stdin.read().split('\\n')[:-1]:\n"
                 "    sys.stdout.write(base64.b64encode(base64.b64decode(line, validate=True)).decode() + '\\n')\n"},
                lines);
    ASSERT_EQ(python.exitCode, 0) << python.output;
    EXPECT_EQ(python.output, lines);
}

}  // namespace
