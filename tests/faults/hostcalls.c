/* The calls of the test hosts (faulthost, apphost): loads the copy of the
 * library it is given and calls one export once; prints the result.
 *   LIBRARY to-edf MODEL DATA EDF SETTINGS
 *   LIBRARY to-send MODEL EDF SEND SUB SETTINGS
 *   LIBRARY site-jobfile SITE JOBFILE
 *   LIBRARY model-select
 *   LIBRARY multi-select SITE SELECTION
 *   LIBRARY flash FLASHFILE SETTINGS
 * Returns the exit status: 0 when the export gave 0, 1 for another result, 2
 * for bad use. */
#include "hostcalls.h"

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

int host_call(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: LIBRARY to-edf|to-send|site-jobfile|model-select|multi-select|flash ...\n");
        return 2;
    }
    void *lib = dlopen(argv[0], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    int32_t rc;
    if (!strcmp(argv[1], "to-edf") && argc == 6) {
        ToEdf call = (ToEdf)dlsym(lib, "ecr_Convert_Hex_Preset");
        if (!call)
            return 2;
        rc = call(atoi(argv[2]), argv[3], argv[4], argv[5], 0);
    } else if (!strcmp(argv[1], "to-send") && argc == 7) {
        ToSend call = (ToSend)dlsym(lib, "ecr_Convert_Preset_SendData");
        if (!call)
            return 2;
        rc = call(atoi(argv[2]), argv[3], argv[4], argv[5], argv[6], 0);
    } else if (!strcmp(argv[1], "site-jobfile") && argc == 4) {
        SiteJobFile call = (SiteJobFile)dlsym(lib, "Site_Communication_JobFile");
        if (!call)
            return 2;
        rc = call(argv[2], argv[3], 0);
    } else if (!strcmp(argv[1], "model-select") && argc == 2) {
        ModelSelect call = (ModelSelect)dlsym(lib, "ecr_ModelSelect");
        if (!call)
            return 2;
        rc = call(0);
    } else if (!strcmp(argv[1], "multi-select") && argc == 4) {
        SiteJobFile call = (SiteJobFile)dlsym(lib, "Site_MultiSelect");
        if (!call)
            return 2;
        rc = call(argv[2], argv[3], 0);
    } else if (!strcmp(argv[1], "flash") && argc == 4) {
        FlashRom call = (FlashRom)dlsym(lib, "ecr_Put_FlashRom");
        if (!call)
            return 2;
        rc = call(1, argv[2], argv[3], 0);
    } else {
        fprintf(stderr, "usage: LIBRARY to-edf|to-send|site-jobfile|model-select|multi-select|flash ...\n");
        return 2;
    }
    printf("%d\n", (int)rc);
    fflush(stdout);
    return rc == 0 ? 0 : 1;
}
