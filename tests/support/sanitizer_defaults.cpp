// Sanitizer settings built into every test program: ctest's per-test
// environment reaches discovered gtest cases with its first entry only, so
// these cannot travel that way.
extern "C" {

const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=1"; }

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

// Leaks inside system libraries that the tests do not own.
const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n"
         "leak:libdbus\n"
         "leak:libglib\n"
         "leak:libQt6DBus\n"
         "leak:libgobject\n";
}

// ThreadSanitizer: the first report fails the test.
const char* __tsan_default_options() { return "halt_on_error=1:second_deadlock_stack=1"; }

// Only the insides of uninstrumented system libraries, never our code. Qt's own locks (QMutex,
// QSemaphore, the event queue) are futexes that ThreadSanitizer does not see, nor are glib's
// (GMutex, the main loop's wake-up eventfd that Qt's event dispatcher uses), so what these hand
// between their own threads (the image thread pool of QtGui, the D-Bus connection thread of
// QtDBus with its glib main context) looks unordered. The memory calls (new/delete, memcpy,
// memcmp, read/write of that eventfd) made from inside these libraries are therefore not
// checked; our code's own accesses stay checked everywhere, also where Qt calls it.
const char* __tsan_default_suppressions() {
  return "called_from_lib:libQt6Core.so\n"
         "called_from_lib:libQt6Gui.so\n"
         "called_from_lib:libQt6DBus.so\n"
         "called_from_lib:libglib-2.0.so\n";
}
}
