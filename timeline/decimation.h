// Binary searches over a lane's changes and their thinning to what a pixel
// column can show, however the changes are held: a lane's own vector, or a
// bit's places in its port's changes. `at(i)` gives the i-th change.
#pragma once

#include <cstddef>
#include <cstdint>

#include "timeline/timeline.h"

namespace tavrin::timeline_detail {

// The first index in [first, last) where `before(index)` no longer holds; it
// must hold for a prefix of the range.
template <class Before>
std::size_t PartitionPoint(std::size_t first, std::size_t last, Before before) {
    while (first < last) {
        const std::size_t middle = first + (last - first) / 2;
        if (before(middle)) {
            first = middle + 1;
        } else {
            last = middle;
        }
    }
    return first;
}

// A column with up to `mostPerPixel` changes gives each; a denser one gives
// one busy entry, so that at most mostPerPixel entries come back per column
// however many changes the window holds. Each column costs a binary search:
// the changes themselves are never walked.
template <class At>
LaneWindow Decimate(std::size_t size, At at, std::int64_t t0, std::int64_t t1, std::uint32_t pixels,
                    std::size_t mostPerPixel) {
    LaneWindow window;
    std::size_t i = PartitionPoint(0, size, [&](std::size_t k) { return at(k).timeUs < t0; });
    if (i > 0) window.before = at(i - 1);
    if (t1 <= t0 || pixels == 0) return window;
    const std::size_t end =
        PartitionPoint(i, size, [&](std::size_t k) { return at(k).timeUs < t1; });
    // Times span up to 2^64 and the columns 2^32: their products need more than 64 bits.
    using Wide = __int128;
    const Wide width = Wide{t1} - t0;
    while (i < end) {
        const Change first = at(i);
        const Wide column = (Wide{first.timeUs} - t0) * pixels / width;
        // The column's end: the earliest time that falls into the next one.
        const Wide columnEnd = ((column + 1) * width + pixels - 1) / pixels;
        const auto bound = static_cast<std::int64_t>(Wide{t0} + columnEnd);
        const std::size_t stop =
            PartitionPoint(i, end, [&](std::size_t k) { return at(k).timeUs < bound; });
        const std::size_t count = stop - i;
        if (count <= mostPerPixel) {
            for (std::size_t k = i; k < stop; ++k) {
                const Change change = at(k);
                window.entries.push_back({change, change.timeUs, 1});
            }
        } else {
            window.entries.push_back({at(stop - 1), first.timeUs, count});
        }
        i = stop;
    }
    return window;
}

}  // namespace tavrin::timeline_detail
