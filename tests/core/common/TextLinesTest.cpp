#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/common/TextLines.h"

namespace {

wxString W(const std::string& utf8)
{
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

// Every line comes back as it went in, across block boundaries, whatever its length
// and letters, and a copy reads the same.
TEST(TextLinesTest, LinesComeBackAsTheyWentIn)
{
    std::vector<wxString> lines = {W(""), W("Größe und Maß"), W("日本語のファイル"), W("line with\nbreak"), W("")};
    lines.push_back(W(std::string(3 << 20, 'x')));  // longer than a block
    for (int i = 0; i < 40000; ++i)
        lines.push_back(W("File: \"/home/anna/Fotos/" + std::to_string(i) + ".jpg\" restored successfully."));
    lines.push_back(W("last"));

    TextLines stored;
    for (const wxString& line : lines)
        stored.push_back(line);
    const TextLines copy = stored;
    ASSERT_EQ(stored.size(), lines.size());
    ASSERT_EQ(copy.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(stored[i], lines[i]) << i;
        ASSERT_EQ(copy[i], lines[i]) << i;
        ASSERT_EQ(stored.Utf8(i), std::string(lines[i].utf8_str())) << i;
    }
    EXPECT_EQ(TextLines(lines).ToVector(), lines);
    EXPECT_TRUE(TextLines().empty());
}

}  // namespace
