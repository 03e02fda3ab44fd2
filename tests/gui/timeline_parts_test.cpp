// The timeline window's parts without a window: the feed that copies a run's
// events from the log as they come, and the view's zoom and pan.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "desktop/timeline/time_view.h"
#include "desktop/timeline/timeline_feed.h"
#include "machine/port_map.h"

namespace tavrin {
namespace {

constexpr LaneId kPortA{LaneKind::Port, 0};

// Port A's values as the timeline holds them, in order: one column a
// microsecond, so that no two changes share one.
std::vector<Word> PortAValues(const Timeline& timeline) {
    const std::optional<Extent> extent = timeline.RunExtent();
    if (!extent) return {};
    const std::int64_t end = extent->lastUs + 1;
    const LaneWindow window = timeline.Window(kPortA, 0, end, static_cast<std::uint32_t>(end));
    std::vector<Word> values;
    for (const DrawEntry& entry : window.entries) values.push_back(entry.last.value);
    return values;
}

// Writes of `from` to `to - 1` to Port A, one a step and a microsecond.
void Write(RunEventLog& log, Word from, Word to) {
    std::vector<RunEvent> events;
    for (Word value = from; value < to; ++value) {
        events.push_back({static_cast<std::uint64_t>(value), value, ports::kPortA, value,
                          RunEventKind::PortWrite});
    }
    log.Append(events);
}

std::vector<Word> Range(Word from, Word to) {
    std::vector<Word> values;
    for (Word value = from; value < to; ++value) values.push_back(value);
    return values;
}

TEST(TimelineFeed, CopiesOnlyWhatIsNewAndStartsAgainWhenTheLogWasCutBack) {
    RunEventLog log;
    TimelineFeed feed;
    TimelineFeed::News news = feed.Look(log);
    EXPECT_FALSE(news.added);

    Write(log, 0, 3);
    news = feed.Look(log);
    EXPECT_TRUE(news.added);
    EXPECT_FALSE(news.oldEndUs.has_value());
    Write(log, 3, 5);
    news = feed.Look(log);
    EXPECT_FALSE(news.reloaded);
    ASSERT_TRUE(news.oldEndUs.has_value());
    EXPECT_EQ(*news.oldEndUs, 2);
    EXPECT_EQ(PortAValues(feed.Model()), Range(0, 5));
    EXPECT_FALSE(feed.Look(log).added);  // nothing new

    // The run went another way from step 2: what came after is read anew.
    log.TruncateAfter(2);
    Write(log, 10, 12);
    news = feed.Look(log);
    EXPECT_TRUE(news.reloaded);
    EXPECT_EQ(PortAValues(feed.Model()), (std::vector<Word>{0, 1, 2, 10, 11}));

    log.Clear();
    news = feed.Look(log);
    EXPECT_TRUE(news.reloaded);
    EXPECT_FALSE(news.added);
    EXPECT_TRUE(PortAValues(feed.Model()).empty());
}

TEST(TimelineFeed, TakesAFloodInPiecesAndKeepsItsMemoryBounded) {
    constexpr auto kPiece = static_cast<Word>(TimelineFeed::kMostPerLook);
    constexpr auto kKept = static_cast<Word>(RunEventLog::kCapacity);
    struct Case {
        const char* name;
        std::uint64_t mostFed;
        // Written in turn, the feed catching up after each.
        std::vector<Word> batches;
        Word firstKept;  // Port A's first value written that is kept in the end
        // The value the feed gave Port A at the start of what is kept, if any.
        std::optional<Word> start;
    };
    const std::vector<Case> cases = {
        {"a piece a look", TimelineFeed::kMostFed, {kPiece + 10}, 0, {}},
        {"what the log dropped before a look is gone",
         TimelineFeed::kMostFed,
         {kKept + 100},
         100,
         {}},
        {"what was copied stays when the log drops it",
         TimelineFeed::kMostFed,
         {2000, kKept},
         0,
         {}},
        // With the value it had there, as it was copied before.
        {"past its bound it starts again from what the log keeps", 1000, {2000, kKept}, 2000, 1999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunEventLog log;
        TimelineFeed feed(c.mostFed);
        Word written = 0;
        for (const Word batch : c.batches) {
            Write(log, written, written + batch);
            written += batch;
            std::size_t before = PortAValues(feed.Model()).size();
            do {
                const TimelineFeed::News news = feed.Look(log);
                const std::size_t now = PortAValues(feed.Model()).size();
                // One piece at most each look, and a start value after a reload.
                EXPECT_LE(now - (news.reloaded ? 0 : before),
                          TimelineFeed::kMostPerLook + (news.reloaded ? 1 : 0));
                before = now;
            } while (!feed.CaughtUp());
        }
        std::vector<Word> expected = Range(c.firstKept, written);
        if (c.start) expected.insert(expected.begin(), *c.start);
        EXPECT_EQ(PortAValues(feed.Model()), expected);
    }
}

TEST(TimeView, ZoomKeepsTheTimeUnderThePointerWithinItsLimits) {
    struct Case {
        double factor;
        double x;
        double span;  // expected
    };
    const std::vector<Case> cases = {
        {2, 250, 5000},
        {0.5, 10, 20000},
        {1e9, 999, TimeView::kMinSpanUs},
        {1e-30, 0, TimeView::kMaxSpanUs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        TimeView view;
        view.SetWidth(1000);
        view.Fit(0, 10000);
        const double before = view.Start() + c.x * view.UsPerPixel();
        const double span = view.Span();
        view.ZoomAround(c.factor, c.x);
        EXPECT_NEAR(view.Span(), c.factor > 1e6 || c.factor < 1e-6 ? c.span : span / c.factor,
                    1e-6 * view.Span());
        EXPECT_NEAR(view.Start() + c.x * view.UsPerPixel(), before, 1e-6 * view.Span());
    }
}

TEST(TimeView, FitRevealAndPanKeepTheRunInView) {
    TimeView view;
    view.SetWidth(500);
    view.Fit(1000, 3000);
    EXPECT_GT(view.X(1000), 0);
    EXPECT_LT(view.X(3000), 500);

    // Reveal pans as little as needed.
    view.ZoomAround(10, 0);
    view.Reveal(2500, 20);
    EXPECT_NEAR(view.X(2500), 480, 1);
    view.Reveal(2400, 20);
    EXPECT_NEAR(view.X(2400), 480 - 100 / view.UsPerPixel(), 1);

    // However far it is panned, a tenth of the view stays on the run.
    for (const double dx : {1e9, -1e9}) {
        view.Pan(dx);
        view.KeepInView(1000, 3000);
        const double left = std::max(view.X(1000), 0.0);
        const double right = std::min(view.X(3000), 500.0);
        EXPECT_GE(right - left, 50 - 1e-6) << dx;
    }
    // A run shorter than the closest zoom sits in the middle.
    view.Fit(7, 7);
    EXPECT_EQ(view.Span(), TimeView::kMinSpanUs);
    EXPECT_NEAR(view.X(7), 250, 1e-9);
}

}  // namespace
}  // namespace tavrin
