// Under the sanitizer build: leaks inside system libraries that are not the
// program's (fontconfig's caches, the accessibility bus's buffers, the web
// engine's profile and its device monitor live as long as the process).
// Unused in a normal build.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libQt6WebEngineCore.so\n"
           "leak:libudev.so\n";
}
