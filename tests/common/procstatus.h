// The process's own memory as the system tells it (/proc/self/status), for
// the programs and tests that measure it.
#pragma once

#include <cstdio>
#include <cstring>

namespace testing_support {

// A field of /proc/self/status in kB ("VmRSS:" the resident memory now,
// "VmHWM:" its peak so far); 0 where the system does not tell it.
inline long ProcessStatusKb(const char *field)
{
    long kb = 0;
    if (std::FILE *f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        const std::size_t n = std::strlen(field);
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, field, n) == 0) {
                std::sscanf(line + n, "%ld", &kb);
                break;
            }
        std::fclose(f);
    }
    return kb;
}

}  // namespace testing_support
