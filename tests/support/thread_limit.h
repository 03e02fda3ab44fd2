// For tests of a worker thread that cannot be started: caps the address space
// so that no new thread stack fits. Only in a child process (a death test),
// and not under sanitizers, whose runtimes need a large address space.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace tavrin::test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// Caps the address space just above what the process uses, so that a new
// thread's stack cannot be mapped.
inline void LeaveNoRoomForAThreadStack() {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    const auto used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit{used + (1u << 20), used + (1u << 20)};
    setrlimit(RLIMIT_AS, &limit);
}

}  // namespace tavrin::test
