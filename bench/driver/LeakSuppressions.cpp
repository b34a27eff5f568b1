// LeakSanitizer reads this hook in sanitized builds. fontconfig stores the links between
// its patterns and values as offsets rather than pointers, so the leak checker cannot see
// that they are reachable and reports them (and the config parser's expat buffers under
// them) as leaks at exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
