// A worker thread that cannot be started leaves the controller idle and says why.
#include <gtest/gtest.h>

#include <cstdlib>

#include "machine/controller.h"
#include "tests/support/thread_limit.h"

namespace tavrin {
namespace {

using test::kSanitized;
using test::LeaveNoRoomForAThreadStack;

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
