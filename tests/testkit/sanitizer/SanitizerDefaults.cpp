// Sanitizer defaults of every test, benchmark and fuzz executable (the environment's ASAN_OPTIONS
// still override).
//
// LeakSanitizer's exit-time scan follows the dynamic TLS blocks that it tracked through
// __tls_get_addr; blocks of the GL driver's dlopen'd libraries can leave it a stale range, and
// the scan then crashes after all tests passed. Without that tracking the blocks are not scanned.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

// cpp-httplib (the loopback back end) is Debian's uninstrumented build: ThreadSanitizer sees the
// memory calls it makes but not its own synchronisation, so it reports races on the library's own
// buffers. Calls made from inside the library are ignored; code it calls back into is still checked.
extern "C" const char* __tsan_default_suppressions() { return "called_from_lib:libcpp-httplib.so.0.11\n"; }

// Debian's libvorbisfile 1.3.7 loses its list of stream serial numbers (8 bytes a link) when it
// opens a damaged chained stream whose later link's headers do not read. GTK, WebKitGTK and the
// libraries under them (GLib's type system, D-Bus, fontconfig) keep process-long state that they
// never free. Those libraries are not ours to mend; everything the engine itself allocates is
// still checked.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libvorbisfile.so.3\n"
         "leak:libgtk-3.so.0\nleak:libgdk-3.so.0\nleak:libwebkit2gtk-4.1.so.0\nleak:libjavascriptcoregtk-4.1.so.0\n"
         "leak:libglib-2.0.so.0\nleak:libgobject-2.0.so.0\nleak:libgio-2.0.so.0\nleak:libdbus-1.so.3\n"
         "leak:libfontconfig.so.1\nleak:libatk-bridge-2.0.so.0\nleak:libatspi.so.0\n";
}
