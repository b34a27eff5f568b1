#include <gtest/gtest.h>

#include "platform/Base64.h"
#include "tests/support/TestSupport.h"

namespace {

std::string AllByteValues()
{
    std::string bytes;
    for (int c = 0; c < 256; ++c)
        bytes += static_cast<char>(c);
    return bytes;
}

TEST(Base64Test, KnownAnswers)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\xFF\xFE\x00", 3), "//4A"},
        {std::string(1, '\0'), "AA=="}, {std::string(2, '\0'), "AAA="}, {"\xFB\xFF", "+/8="}, {"\xFB\xEF\xBE", "++++"},
        {"\xFF", "/w=="}, {"\xFF\xFF", "//8="},
        // Far beyond a line's length: one line, no breaks.
        {AllByteValues(),
         "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+P0BBQkNERUZHSElKS0xNTk9Q"
         "UVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6Ch"
         "oqOkpaanqKmqq6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v8PHy"
         "8/T19vf4+fr7/P3+/w=="},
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
                             "Zm9v*A==", "Zm9v-_==", "Zg==Zg==", "Zm9v\r\n", "Zm9v====", "Zm9vYg", "Zm9vYg=", "Zm9vYmF=",
                             "Zm9vYmE", "\xC3\xA4Zm9v"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(platform::DecodeBase64(text).has_value());
    }
    EXPECT_FALSE(platform::DecodeBase64(std::string_view("Zm9v\0\0\0\0", 8)).has_value());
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
