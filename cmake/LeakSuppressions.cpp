// This file gives the leak checker of sanitizer builds the leaks that are not ours to fix.

// fontconfig keeps its caches for the life of the process and never frees them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
