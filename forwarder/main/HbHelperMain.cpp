// hbHelper: the command forwarder. Started at logon with "/onboot" and by the file
// manager's menu with a verb and one path; hands the command to the running main program
// or starts it (see Forwarder.h).
#include <clocale>
#include <string>
#include <vector>

#include <wx/init.h>

#include "forwarder/Forwarder.h"
#include "forwarder/SystemForwarderHost.h"

int main(int argc, char** argv)
{
    Forwarder::RemoveLeftoverLog();
    std::setlocale(LC_ALL, "");
    wxInitializer initializer;
    if (!initializer.IsOk())
        return -1;
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    SystemForwarderHost host;
    return Forwarder::Run(args, host);
}
