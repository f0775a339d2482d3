// This file gives the leak checker of sanitizer builds the leaks that are not ours to fix.

// fontconfig keeps its caches for the life of the process and never frees them. The start-up
// allocation of the UndefinedBehaviorSanitizer runtime shows as lost in a program that unloads a
// library (pravex-host unloads the control).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libubsan.so\n";
}
