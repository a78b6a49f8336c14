// Fontconfig keeps its configuration for the life of the process, and cairo's text
// drawing loads it: not a leak of ours. Read by the leak checker of sanitizer builds;
// compiled into every program (see CMakeLists.txt).
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// A clean run says nothing about the suppression it used.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options() { return "print_suppressions=0"; }
