// A worker thread that cannot be started leaves the controller idle and says why.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/controller.h"

namespace tavrin {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Caps the address space just above what the process uses, so that a new
// thread's stack cannot be mapped.
void LeaveNoRoomForAThreadStack() {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    const auto used = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit{used + (1u << 20), used + (1u << 20)};
    setrlimit(RLIMIT_AS, &limit);
}

TEST(RunFailure, ThreadThatCannotStartLeavesTheControllerIdle) {
    if (kSanitized) GTEST_SKIP() << "sanitizer runtimes need a large address space";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Controller controller(1024);
            LeaveNoRoomForAThreadStack();
            const Word outcome = controller.Run();
            const bool ok = outcome == Controller::kRunFailed && controller.IsRunning() == 0 &&
                            !controller.RunError().empty();
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tavrin
