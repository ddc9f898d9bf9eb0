/* A third-party host as plain C: loads the copy of the library it is given and
 * calls one export once; prints the result.
 *   faulthost LIBRARY to-edf MODEL DATA EDF SETTINGS
 *   faulthost LIBRARY to-send MODEL EDF SEND SUB SETTINGS
 *   faulthost LIBRARY site-jobfile SITE JOBFILE
 *   faulthost LIBRARY model-select
 *   faulthost LIBRARY multi-select SITE SELECTION
 *   faulthost LIBRARY flash FLASHFILE SETTINGS
 * Exit status 0 when the export gave 0, 1 for another result, 2 for bad use. */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef int32_t (*ToEdf)(int32_t, const char *, const char *, const char *, intptr_t);
typedef int32_t (*ToSend)(int32_t, const char *, const char *, const char *, const char *, intptr_t);
typedef int32_t (*SiteJobFile)(const char *, const char *, intptr_t);
typedef int32_t (*ModelSelect)(intptr_t);
typedef int32_t (*FlashRom)(int32_t, const char *, const char *, intptr_t);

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

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: faulthost LIBRARY to-edf|to-send|site-jobfile|model-select|multi-select|flash ...\n");
        return 2;
    }
    void *lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    int32_t rc;
    if (!strcmp(argv[2], "to-edf") && argc == 7) {
        ToEdf call = (ToEdf)dlsym(lib, "ecr_Convert_Hex_Preset");
        if (!call)
            return 2;
        rc = call(atoi(argv[3]), argv[4], argv[5], argv[6], 0);
    } else if (!strcmp(argv[2], "to-send") && argc == 8) {
        ToSend call = (ToSend)dlsym(lib, "ecr_Convert_Preset_SendData");
        if (!call)
            return 2;
        rc = call(atoi(argv[3]), argv[4], argv[5], argv[6], argv[7], 0);
    } else if (!strcmp(argv[2], "site-jobfile") && argc == 5) {
        SiteJobFile call = (SiteJobFile)dlsym(lib, "Site_Communication_JobFile");
        if (!call)
            return 2;
        rc = call(argv[3], argv[4], 0);
    } else if (!strcmp(argv[2], "model-select") && argc == 3) {
        ModelSelect call = (ModelSelect)dlsym(lib, "ecr_ModelSelect");
        if (!call)
            return 2;
        rc = call(0);
    } else if (!strcmp(argv[2], "multi-select") && argc == 5) {
        SiteJobFile call = (SiteJobFile)dlsym(lib, "Site_MultiSelect");
        if (!call)
            return 2;
        rc = call(argv[3], argv[4], 0);
    } else if (!strcmp(argv[2], "flash") && argc == 5) {
        FlashRom call = (FlashRom)dlsym(lib, "ecr_Put_FlashRom");
        if (!call)
            return 2;
        rc = call(1, argv[3], argv[4], 0);
    } else {
        fprintf(stderr, "usage: faulthost LIBRARY to-edf|to-send|site-jobfile|model-select|multi-select|flash ...\n");
        return 2;
    }
    printf("%d\n", (int)rc);
    return rc == 0 ? 0 : 1;
}
