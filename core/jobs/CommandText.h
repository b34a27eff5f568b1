#pragma once

#include <optional>
#include <string>
#include <vector>

#include <wx/string.h>

// How a RunCommand action's text becomes something to start, without a shell.
//
// A text that names an existing file or folder as a whole (a path with blanks
// included) and holds no placeholder is opened as that one item. Otherwise the text
// is split into words at blanks, a pair of double quotes keeping its blanks inside
// one word (the quotes themselves are dropped). Then the placeholders are replaced
// inside each word: "-hbdestination" by the destination and, when a backup file is
// given (after a backup), "-hbfile" by it. A replaced value therefore always stays
// inside its own argument, whatever blanks, quotes or ';' it holds. The first word is
// the program; a program without arguments is opened like a whole item.
struct ActionCommand {
    std::string Program;
    std::vector<std::string> Arguments;
    bool OpenAsItem = false;  // hand Program to Launcher::Open
};

std::vector<wxString> SplitCommandWords(const wxString& text);
// Every occurrence of each placeholder, in one pass, so a replaced value is never scanned again.
wxString ReplacePlaceholders(const wxString& word, const wxString& destination,
                             const std::optional<wxString>& backupFile);
// Nothing for a text without any word.
std::optional<ActionCommand> BuildCommandLine(const wxString& commandText, const wxString& destination,
                                            const std::optional<wxString>& backupFile);
