/* A third-party host as plain C: no application of its own. Calls the
 * conversion export once and prints its result and the call's seconds.
 * usage: convhost MODEL EDF SEND SUB SETTINGS */
#include "comm/varrow.h"

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

int main(int argc, char **argv)
{
    if (argc != 6) {
        fprintf(stderr, "usage: convhost MODEL EDF SEND SUB SETTINGS\n");
        return 2;
    }
    const double start = now();
    const int32_t rc = ecr_Convert_Preset_SendData(atoi(argv[1]), argv[2], argv[3], argv[4], argv[5], 0);
    const double seconds = now() - start;
    printf("%d %.6f\n", (int)rc, seconds);
    return rc == 0 ? 0 : 1;
}
