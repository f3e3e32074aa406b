// How every program of a sanitizer build runs: the client, its tools and
// every test program link this file (VarnelTargets.cmake adds it to each
// executable), so no runner has to remember a variable. An ASAN_OPTIONS,
// LSAN_OPTIONS or UBSAN_OPTIONS given outside still overrides a flag here.
//
// The rule: a report whose stack lies in a system library does not fail a
// run; a leak, overflow or undefined behaviour of our own always does. So the
// suppressions below name system libraries only, and never Qt's core, GUI,
// widget or X libraries, through which our own event handlers run.
#include <dlfcn.h>

#define VARNEL_SANITIZER_HOOK \
    extern "C" __attribute__((visibility("default"), used, no_sanitize_address, no_sanitize("undefined")))

// Every report ends the program with SIGABRT, which a test or the lobby sees.
// strict_string_checks: a string function checks the whole string it may
// read, not only the bytes it happened to read.
// fast_unwind_on_malloc=0: the stack of each allocation is taken with the
// unwinder that reads the libraries' unwind tables. The fast one follows
// frame pointers and stops at the first library built without them, often
// before any frame names the library, so a leak report of a system library
// would match no suppression below.
// new_delete_type_mismatch=0: the web engine frees some of its objects
// through a pointer of another size, a report no suppression can reach.
VARNEL_SANITIZER_HOOK const char* __asan_default_options() {
    return "abort_on_error=1:detect_leaks=1:strict_string_checks=1:fast_unwind_on_malloc=0:"
           "new_delete_type_mismatch=0";
}

// The table of suppressions used is printed only when asked for.
VARNEL_SANITIZER_HOOK const char* __lsan_default_options() { return "print_suppressions=0"; }

VARNEL_SANITIZER_HOOK const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// Memory that system libraries keep for the life of the process: fontconfig's
// caches, D-Bus's buffers, the device monitor's udev handles, the keyboard
// maps, the GL drivers' state (Mesa's GLX and EGL, and the driver they load)
// and the web engine's profile. The web engine also calls our own handlers
// of its pages; a leak there is not told from its own.
VARNEL_SANITIZER_HOOK const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libudev.so\n"
           "leak:libxkbcommon\n"
           "leak:libGLX_mesa.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:_dri.so\n"
           "leak:libQt6WebEngineCore.so\n";
}

// The X keyboard library copies the atom names of the server's replies with
// strndup, and they need not be terminated; strict string checks read on to a
// terminator. A string function called from our own code is still checked.
VARNEL_SANITIZER_HOOK const char* __asan_default_suppressions() { return "interceptor_via_lib:libxkbcommon-x11.so\n"; }

// Nothing is unloaded in a sanitizer build. Leaks are looked for when the
// program ends: a library unloaded before then (the GL driver that Mesa loads
// and drops again) has taken its globals, the roots of what it keeps, and
// the names of its frames with it, so its memory shows as a leak whose stack
// no suppression can match, most of all with the fast unwinder, which often
// finds no frame beyond the library's own. Kept loaded, its memory stays
// reachable, and its frames keep their names.
extern "C" __attribute__((visibility("default"))) int dlclose(void*) noexcept { return 0; }
