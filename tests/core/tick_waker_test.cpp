// The waker that sets the timer's bit in the worker's request word.
#include "machine/tick_waker.h"

#include <gtest/gtest.h>

#include <thread>

#include "machine/io_unit.h"

namespace tavrin {
namespace {

using namespace std::chrono_literals;

constexpr Word kBit = 32;
constexpr Word kOthers = 1 | 8;

// Waits for the bit: a broken waker leaves the test to CTest's timeout.
void AwaitBit(const std::atomic<Word>& flags) {
    while ((flags.load() & kBit) == 0) std::this_thread::yield();
}

TEST(TickWaker, SetsItsBitOnceADueTimeHasComeAndLeavesTheOthers) {
    std::atomic<Word> flags{kOthers};
    TickWaker waker(flags, kBit);
    ASSERT_TRUE(waker.Arm(TickWaker::Clock::now() - 1ms));
    AwaitBit(flags);
    EXPECT_EQ(flags.load(), kOthers | kBit);
}

TEST(TickWaker, ArmingAgainReplacesAFarDueTime) {
    std::atomic<Word> flags{0};
    TickWaker waker(flags, kBit);
    ASSERT_TRUE(waker.Arm(TickWaker::Clock::now() + 24h));
    ASSERT_TRUE(waker.Arm(TickWaker::Clock::now()));
    AwaitBit(flags);
    // It wakes again after the bit was taken.
    flags.fetch_and(~kBit);
    ASSERT_TRUE(waker.Arm(TickWaker::Clock::now()));
    AwaitBit(flags);
}

TEST(TickWaker, ArmedOrDisarmedItEndsWithoutWaitingForItsDueTime) {
    std::atomic<Word> flags{0};
    {
        TickWaker waker(flags, kBit);
        ASSERT_TRUE(waker.Arm(TickWaker::Clock::now() + 24h));
        waker.Disarm();
        ASSERT_TRUE(waker.Arm(TickWaker::Clock::now() + 24h));
    }  // a waker that waited for its due time would hold the test here
    EXPECT_EQ(flags.load(), 0);
}

// The due time of a tick is the moment the tick port's clock reaches it, on
// the wrapping 32-bit clock: whatever the time between the two readings.
TEST(HostTickTime, IsTheMomentTheHostTicksReachAReading) {
    const Word now = HostTicks();
    for (const Word ahead : {0, 1, 5, 1 << 30}) {
        const auto due = HostTickTime(WrapAdd(now, ahead)).time_since_epoch();
        EXPECT_EQ(due, std::chrono::floor<std::chrono::milliseconds>(due)) << ahead;
        const auto count = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(due).count());
        EXPECT_EQ(static_cast<Word>(static_cast<UWord>(count)), WrapAdd(now, ahead)) << ahead;
    }
    EXPECT_LT(HostTickTime(WrapSub(now, 1)), std::chrono::steady_clock::now());
    EXPECT_GT(HostTickTime(WrapAdd(now, 1 << 30)), std::chrono::steady_clock::now());
}

}  // namespace
}  // namespace tavrin
