#include "core/app/CommandLine.h"

CommandLine ParseCommandLine(const std::vector<wxString>& args)
{
    CommandLine commandLine;
    if (args.size() >= 2)
        commandLine.Verb = args[1];
    for (size_t i = 2; i < args.size(); ++i) {
        if (i > 2)
            commandLine.Argument += ' ';
        commandLine.Argument += args[i];
    }
    return commandLine;
}

CommandLine ParseCommandLine(int argc, char** argv)
{
    std::vector<wxString> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(wxString::FromUTF8(argv[i]));
    return ParseCommandLine(args);
}
