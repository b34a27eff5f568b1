// Every test program starts the toolkit's base library (strings, dates, XML, streams).
#include <gtest/gtest.h>
#include <wx/init.h>

#include "core/common/Utf8.h"

// LeakSanitizer reads this hook in sanitized builds. fontconfig links its patterns and
// values by offsets rather than pointers, so the leak checker cannot see that they are
// reachable and reports them (with the config parser's buffers under them) at exit.
// OpenSSL keeps an error state per thread under a thread-local key; the HTTP library's
// pool threads still run at exit, and OpenSSL's exit handler deletes the key before the
// checker looks, so their states (and the TLS objects under them) read as lost.
// The toolkit keeps a record per thread (its log switch, the texts it found no translation
// for), which it never frees when a thread it did not start ends: the HTTP library's threads
// end at exit. The cloud tests trace allocations through the toolkit's frames so that these
// name it (tests/CMakeLists.txt).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libcrypto.so\n"
           "leak:wxTranslations::GetUntranslatedString\n"
           "leak:wxLog::EnableThreadLogging\n"
           "leak:wxLog::SetThreadActiveTarget\n";
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxInitializer init;
    if (!init.IsOk())
        return 1;
    UseUtf8FileNames();
    return RUN_ALL_TESTS();
}
