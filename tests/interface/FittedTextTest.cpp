#include <gtest/gtest.h>

#include <algorithm>

#include <wx/arrstr.h>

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

// Given a second line, a line too long for one breaks after a part separator's comma, and
// only what two lines cannot hold is narrowed, at the end of the second.
TEST(FittedTextTest, WrapsAtPartSeparatorsBeforeNarrowing)
{
    const char* summary =
        "Zusammenfassung: Quellgröße: 0.03 KB , Dateien in der Quelle: 2 , Größe aller Sicherungen: 1.23 KB";
    const struct {
        const char* text;
        int width;
        int lines;
        const char* shown;
    } cases[] = {
        {summary, 200, 2, summary},
        {summary, 80, 2,
         "Zusammenfassung: Quellgröße: 0.03 KB , Dateien in der Quelle: 2 ,\nGröße aller Sicherungen: 1.23 KB"},
        {summary, 50, 2, "Zusammenfassung: Quellgröße: 0.03 KB ,\nDateien in der Quelle: 2…"},
        {summary, 50, 3,
         "Zusammenfassung: Quellgröße: 0.03 KB ,\nDateien in der Quelle: 2 ,\nGröße aller Sicherungen: 1.23 KB"},
        {summary, 80, 1, "Zusammenfassung: Quellgröße: 0.03 KB , Dateien in der Quelle: 2…"},
        // The first part alone is too long: narrowed on its one line.
        {summary, 30, 2, "Zusammenfassung: Quellgröße:…"},
        {"Total Jobs: 12", 13, 2, "Total Jobs:…"},
        {"", 0, 2, ""},
        // Parts set apart by a comma and a blank alone break the same way.
        {"4 jobs selected, together: Source Size: 1 KB, Files in Source: 3, Backup Collection Size: 2 KB", 70, 2,
         "4 jobs selected, together: Source Size: 1 KB, Files in Source: 3,\nBackup Collection Size: 2 KB"},
        {"4 jobs selected, together: Source Size: 1 KB, Files in Source: 3, Backup Collection Size: 2 KB", 45, 2,
         "4 jobs selected, together: Source Size: 1 KB,\nFiles in Source: 3…"},
    };
    for (const auto& c : cases) {
        const wxString shown = FittedText::Wrapped(U(c.text), c.width, c.lines, Characters);
        EXPECT_EQ(shown, U(c.shown)) << c.text << " in " << c.lines << " x " << c.width;
        EXPECT_LE(static_cast<int>(shown.Freq('\n')), c.lines - 1);
        for (const wxString& line : wxSplit(shown, '\n', '\0'))
            EXPECT_LE(Characters(line), std::max(c.width, 1)) << line;
    }
}
