#pragma once

#include <vector>

#include <wx/string.h>

// The main program's command line: the verb is the first argument; the argument is
// every later one joined with single blanks (paths with blanks that arrive unquoted are
// so put back together).
struct CommandLine {
    wxString Verb;
    wxString Argument;
};

// `args` as the toolkit gives them, element 0 being the program.
CommandLine ParseCommandLine(const std::vector<wxString>& args);
CommandLine ParseCommandLine(int argc, char** argv);  // UTF-8 arguments
