// HbUninstall: run when the program is removed. Reads no input and writes no output;
// the exit code tells whether everything was undone (see Uninstall.h).
#include "platform/ProgramFolder.h"
#include "uninstall/Uninstall.h"

int main()
{
    return Uninstall::Run(GetProgramFolder());
}
