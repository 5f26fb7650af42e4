// SDL's video start-up touches D-Bus (for input methods), and libdbus keeps one block for the life
// of the process that only its own shutdown call frees, which SDL 2.26 never makes. The leak
// checker of the sanitizer builds is told so for every program that uses this backend; every
// other leak is still reported. Outside those builds nothing calls this function.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
