// Whether a process's peak memory says anything of the program's. Under the
// address sanitizer it does not: its runtime keeps shadow memory and a
// quarantine of freed blocks of its own, many times what the program holds,
// so memory bounds are held in the plain build only (the sanitizer build
// still runs the same input for the faults it finds).
#pragma once

namespace testing_support {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPeakMemoryIsTheProgramsOwn = false;
#else
inline constexpr bool kPeakMemoryIsTheProgramsOwn = true;
#endif

}  // namespace testing_support
