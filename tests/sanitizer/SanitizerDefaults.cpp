// Defaults the sanitizer runtimes read at start-up; the environment's
// *SAN_OPTIONS still come on top of these.

extern "C" const char* __asan_default_options()
{
    return "halt_on_error=1:abort_on_error=1:detect_leaks=1";
}

extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

extern "C" const char* __lsan_default_options()
{
    return "suppressions=" ZENTAVO_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
