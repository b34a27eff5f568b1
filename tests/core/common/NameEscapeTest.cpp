#include <gtest/gtest.h>

#include <string>

#include "core/common/NameEscape.h"
#include "core/common/Utf8.h"

namespace {

TEST(NameEscape, EscapesOnlyWhatAStoredFormCannotHoldAndComesBackByteForByte)
{
    const struct {
        const char* name;
        std::string bytes;
        std::string escaped;
    } kCases[] = {
        {"plain", "report.txt", "report.txt"},
        {"spaces and punctuation", "a b&c<d>'e\"f", "a b&c<d>'e\"f"},
        {"valid UTF-8 stays", "\xc3\x9cn\xc3\xaf" "c\xc3\xb8" "de \xe6\x97\xa5\xf0\x9f\x98\x80", "\xc3\x9cn\xc3\xaf" "c\xc3\xb8" "de \xe6\x97\xa5\xf0\x9f\x98\x80"},
        {"right-to-left mark stays", "a\xe2\x80\x8f" "b", "a\xe2\x80\x8f" "b"},
        {"percent", "100%.txt", "100%25.txt"},
        {"an old-style escape in a name", "a%41%2F", "a%2541%252F"},
        {"backslash", "dir\\file", "dir%5Cfile"},
        {"tab, CR, LF, ESC, DEL", "a\tb\rc\nd\x1b" "e\x7f", "a%09b%0Dc%0Ad%1Be%7F"},
        {"control byte 1", std::string("\x01", 1), "%01"},
        {"a lone continuation byte", "a\x80z", "a%80z"},
        {"Latin-1", "caf\xe9", "caf%E9"},
        {"a surrogate's bytes", "x\xed\xa0\x80y", "x%ED%A0%80y"},
        {"overlong slash", "\xc0\xaf", "%C0%AF"},
        {"cut-off sequence", "\xe6\x97", "%E6%97"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "%F4%90%80%80"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EscapeNameBytes(c.bytes), c.escaped);
        EXPECT_EQ(UnescapeNameBytes(c.escaped), c.bytes);
    }
}

TEST(NameEscape, UndoesOnlyItsOwnEscapesSoNoSeparatorOrNulAppears)
{
    const struct {
        const char* escaped;
        std::string bytes;
    } kCases[] = {
        {"%2F", "%2F"},     {"%00", "%00"},     {"%2E%2E", "%2E%2E"}, {"%41", "%41"},   {"%", "%"},
        {"%4", "%4"},       {"%G0", "%G0"},     {"a%5c", "a\\"},      {"%e9", "\xe9"},  {"%%25", "%%"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.escaped);
        EXPECT_EQ(UnescapeNameBytes(c.escaped), c.bytes);
    }
}

TEST(NameEscape, DisplayShowsWhatCannotBeSeenOrCarried)
{
    const struct {
        const char* name;
        std::string bytes;
        std::string shown;
    } kCases[] = {
        {"plain", "File: \"a b.txt\".", "File: \"a b.txt\"."},
        {"the printable range's ends", " ~\x1f", " ~%1F"},
        {"percent and backslash stay", "100% a\\b", "100% a\\b"},
        {"control bytes", "a\tb\x1b[31mc\x7f", "a%09b%1B[31mc%7F"},
        {"not UTF-8", "caf\xe9 x\xed\xa0\x80y", "caf%E9 x%ED%A0%80y"},
        {"bidirectional controls", "a\xe2\x80\x8f" "b\xe2\x80\xae" "c\xe2\x81\xa6" "d", "a%E2%80%8Fb%E2%80%AEc%E2%81%A6d"},
        {"other text stays", "\xc3\x9c \xe6\x97\xa5", "\xc3\x9c \xe6\x97\xa5"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const wxString shown = DisplayText(FromFsBytes(c.bytes));
        EXPECT_EQ(shown.utf8_string(), c.shown);
        EXPECT_EQ(wxString::FromUTF8(shown.utf8_string()), shown) << "the shown text is valid UTF-8";
    }
}

}  // namespace
