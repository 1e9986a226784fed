// Sanitizer defaults of every test executable (the environment's ASAN_OPTIONS still override).
//
// LeakSanitizer's exit-time scan follows the dynamic TLS blocks that it tracked through
// __tls_get_addr; blocks of the GL driver's dlopen'd libraries can leave it a stale range, and
// the scan then crashes after all tests passed. Without that tracking the blocks are not scanned.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
