// hbregsvr: registers or unregisters a module of the file-manager menu.
//   hbregsvr <module> [/s] [/u]
// Loads the module, calls its HbShellExtRegister (or HbShellExtUnregister with /u) and ends
// with 0 on success, 1 otherwise. Without /s a failure is explained on standard error.
#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace {

using Entry = bool (*)();
using LastError = const char* (*)();

}  // namespace

int main(int argc, char** argv)
{
    std::string module;
    bool silent = false;
    bool unregister = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "/s")
            silent = true;
        else if (arg == "/u")
            unregister = true;
        else if (module.empty())
            module = arg;
    }
    if (module.empty()) {
        if (!silent)
            std::fprintf(stderr, "Usage: hbregsvr <module> [/s] [/u]\n");
        return 1;
    }
    if (module.find('/') == std::string::npos)
        module = "./" + module;  // a bare name is a file in the working folder
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        if (!silent)
            std::fprintf(stderr, "%s cannot be loaded: %s\n", module.c_str(), ::dlerror());
        return 1;
    }
    const char* name = unregister ? "HbShellExtUnregister" : "HbShellExtRegister";
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, name));
    if (!entry) {
        if (!silent)
            std::fprintf(stderr, "%s has no entry point %s.\n", module.c_str(), name);
        ::dlclose(handle);
        return 1;
    }
    const bool done = entry();
    if (!done && !silent) {
        const auto lastError = reinterpret_cast<LastError>(::dlsym(handle, "HbShellExtLastError"));
        const char* why = lastError ? lastError() : "";
        std::fprintf(stderr, "%s of %s failed. %s\n", unregister ? "Unregistering" : "Registering", module.c_str(),
                     why);
    }
    ::dlclose(handle);
    return done ? 0 : 1;
}
