/* One call of a test host into the library copy it loads (hostcalls.c). */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* argv[0] is the library, argv[1] the call, the rest its arguments. */
int host_call(int argc, char **argv);

#ifdef __cplusplus
}
#endif
