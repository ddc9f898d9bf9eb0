/* A third-party host as plain C: loads the copy of the library it is given and
 * calls one export once; prints the result.
 *   faulthost LIBRARY to-edf MODEL DATA EDF SETTINGS
 *   faulthost LIBRARY to-send MODEL EDF SEND SUB SETTINGS
 *   faulthost LIBRARY site-jobfile SITE JOBFILE
 *   faulthost LIBRARY model-select
 *   faulthost LIBRARY multi-select SITE SELECTION
 *   faulthost LIBRARY flash FLASHFILE SETTINGS
 * Exit status 0 when the export gave 0, 1 for another result, 2 for bad use. */
#include "hostcalls.h"

/* Under AddressSanitizer: the runtime's guess of a thread's dynamic TLS block
 * (the TLS of a library loaded by dlopen, here the library copy and the Qt and
 * GLib libraries it brings in) reads a block header this C library no longer
 * writes, so a worker thread's block may be taken as a made-up range; the leak
 * check at exit then scans that range and its tracer dies (SIGSEGV) before it
 * reports anything. Without the __tls_get_addr bookkeeping the leak check
 * still runs on every heap block, stack and static TLS; the dynamic TLS blocks
 * are heap blocks reached through each thread's vector, so they are scanned as
 * such. Only this host loads the library and its Qt by dlopen; the programs
 * linked to them keep the runtime's defaults. Not called without the sanitizer. */
__attribute__((visibility("default"), used)) const char *__asan_default_options(void)
{
    return "intercept_tls_get_addr=0";
}

int main(int argc, char **argv) { return host_call(argc - 1, argv + 1); }
