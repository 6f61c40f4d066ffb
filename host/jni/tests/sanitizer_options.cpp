// The JVM handles SIGSEGV, SIGBUS and SIGFPE itself (null checks, safepoints),
// so AddressSanitizer must leave those signals to it, and the JVM's own
// allocations look like leaks to LeakSanitizer. Only this executable of the
// host starts a JVM (the host as on the phone), so only it relaxes these; a
// variable ASAN_OPTIONS still wins per flag.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() {
  return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:allow_user_segv_handler=1:detect_leaks=0";
}
#endif
