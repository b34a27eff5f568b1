#include <gtest/gtest.h>

#include <algorithm>

#include "interface/common/FittedText.h"

namespace {

// One unit a character, so the widths below count characters.
int Characters(const wxString& text)
{
    return static_cast<int>(text.length());
}

wxString U(const char* text)
{
    return wxString::FromUTF8(text);
}

}  // namespace

// A line that does not fit loses its end at a part separator where it can, else at a blank
// that does not follow a number, and shows an ellipsis instead: a number is never cut, nor
// parted from its unit.
TEST(FittedTextTest, NarrowsAtBreaksThatKeepNumbersWhole)
{
    const char* summary =
        "Zusammenfassung: Quellgröße: 0.03 KB , Dateien in der Quelle: 2 , Größe aller Sicherungen: 1.23 KB";
    const struct {
        const char* text;
        int width;
        const char* shown;
    } cases[] = {
        {summary, 200, summary},
        {summary, Characters(U(summary)), summary},
        {summary, Characters(U(summary)) - 1, "Zusammenfassung: Quellgröße: 0.03 KB , Dateien in der Quelle: 2…"},
        {summary, 40, "Zusammenfassung: Quellgröße: 0.03 KB…"},
        // The first part does not fit: cut at a blank, not after "0.03".
        {summary, 36, "Zusammenfassung: Quellgröße:…"},
        {summary, 20, "Zusammenfassung:…"},
        {summary, 5, "…"},
        {"Total Jobs: 12", 13, "Total Jobs:…"},
        {"Total Jobs: 12", 14, "Total Jobs: 12"},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        const wxString shown = FittedText::Narrowed(U(c.text), c.width, Characters);
        EXPECT_EQ(shown, U(c.shown)) << c.text << " in " << c.width;
        if (shown != U(c.text)) {
            EXPECT_LE(Characters(shown), std::max(c.width, 1)) << c.text << " in " << c.width;
        }
    }
}
