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
}
