#include <gtest/gtest.h>

#include <algorithm>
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
    std::vector<wxString> lines = {W(""), W("Größe und Maß"), W("日本語のファイル"), W("line with\nbreak"), W(""),
                                   W("\x7f last ASCII"), W("a\xc2\x80" "b"), W("plain until the end é")};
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

// Lines written out block by block read back the same at every block boundary: lines
// that fill a block exactly, overrun it by a byte, or are longer than a block; in order,
// out of order, from any start, and in copies that each grow on afterwards.
TEST(TextLinesTest, LinesWrittenOutBlockByBlockComeBackAtEveryBoundary)
{
    constexpr std::size_t kBlock = 64;  // each line costs its bytes and 4 for its length
    struct Case {
        const char* name;
        std::vector<std::size_t> lengths;
    };
    const Case kCases[] = {
        {"lines filling a block exactly", {28, 28, 28, 28, 60, 60, 0, 56}},
        {"lines one byte over a block", {61, 61, 30, 31, 61}},
        {"lines longer than a block", {200, 1, 500, 500, 0, 0, 3}},
        {"many short lines", std::vector<std::size_t>(300, 5)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<wxString> lines;
        for (std::size_t i = 0; i < c.lengths.size(); ++i) {
            std::string text(c.lengths[i], static_cast<char>('a' + i % 26));
            if (!text.empty())
                text[0] = static_cast<char>('A' + i % 26);
            lines.push_back(W(text));
        }
        lines.push_back(W("Größe " + std::string(kBlock, 'z') + " 日本語"));
        TextLines stored(kBlock);
        for (const wxString& line : lines)
            stored.push_back(line);
        ASSERT_EQ(stored.size(), lines.size());
        EXPECT_EQ(stored.BlocksInMemory(), 1u) << "every full block is written out";
        EXPECT_EQ(stored.ToVector(), lines);
        for (std::size_t i = lines.size(); i-- > 0;)
            ASSERT_EQ(stored[i], lines[i]) << "backwards, line " << i;
        for (std::size_t first = 0; first < lines.size(); first += 3) {
            TextLines::Reader reader(stored, first);
            std::size_t i = first;
            for (std::string_view line; reader.Next(line); ++i)
                ASSERT_EQ(line, std::string(lines[i].utf8_str())) << "from " << first << ", line " << i;
            ASSERT_EQ(i, lines.size());
        }

        TextLines copy = stored;
        stored.push_back(W("only in the first"));
        for (int i = 0; i < 20; ++i)
            copy.push_back(W("only in the copy " + std::to_string(i)));
        ASSERT_EQ(stored.size(), lines.size() + 1);
        ASSERT_EQ(copy.size(), lines.size() + 20);
        EXPECT_EQ(stored[lines.size()], "only in the first");
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(stored[i], lines[i]) << i;
            ASSERT_EQ(copy[i], lines[i]) << i;
        }
        for (int i = 0; i < 20; ++i)
            ASSERT_EQ(copy[lines.size() + i], W("only in the copy " + std::to_string(i)));
    }
}

// Full-size blocks are read back a part at a time: lines that straddle those parts, lines
// longer than a part or than a block, read in order from many starts, backwards, and
// again after other lines, all come back whole.
TEST(TextLinesTest, LinesOfWrittenBlocksComeBackWholeFromAnyStart)
{
    std::vector<wxString> lines;
    const std::size_t kLongLengths[] = {65 << 10, 64 << 10, 200 << 10, 0, (1 << 20) + 7, 3};
    for (std::size_t i = 0; i < 26000; ++i) {
        std::string text = std::to_string(i) + ":" + std::string(i * 7 % 151, static_cast<char>('a' + i % 26));
        if (i % 2500 == 1250)
            text += std::string(kLongLengths[(i / 2500) % std::size(kLongLengths)], 'L');
        lines.push_back(W(text));
    }
    TextLines stored;
    for (const wxString& line : lines)
        stored.push_back(line);
    ASSERT_EQ(stored.size(), lines.size());
    ASSERT_EQ(stored.BlocksInMemory(), 1u);
    EXPECT_EQ(stored.ToVector(), lines);
    for (std::size_t first = 0; first < lines.size(); first += 997) {
        TextLines::Reader reader(stored, first);
        std::size_t i = first;
        for (std::string_view line; i < first + 3000 && reader.Next(line); ++i)
            ASSERT_EQ(line, std::string(lines[i].utf8_str())) << "from " << first << ", line " << i;
        ASSERT_EQ(i, std::min(first + 3000, lines.size()));
    }
    for (std::size_t i = lines.size(); i-- > 0;)
        ASSERT_EQ(stored[i], lines[i]) << "backwards, line " << i;
    for (std::size_t i = 0; i < lines.size(); i += 1 + i % 5) {
        ASSERT_EQ(stored.Utf8(i), std::string(lines[i].utf8_str())) << "skipping, line " << i;
        ASSERT_EQ(stored.Utf8(i), std::string(lines[i].utf8_str())) << "the same line again, " << i;
    }
}

}  // namespace
