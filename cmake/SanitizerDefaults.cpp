// Linked into every sanitized program (cmake/Warnings.cmake). The environment's ASAN_OPTIONS
// still override these.
//
// intercept_tls_get_addr=0: GCC 12's sanitizer runtime guesses the layout of a dynamically
// loaded library's thread-local block (Mesa's, here) from its address, and now and then takes
// a plain block for one with an old glibc header; LeakSanitizer then scans a range that does not
// exist and dies at exit ("Tracer caught signal 11") after the test itself passed. Our own
// thread-local variables live in the program's static block, which is still scanned.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
