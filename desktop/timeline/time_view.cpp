/*
 * Maps run time to plot pixels through a double start and span, keeping the span within
 * kMinSpanUs..kMaxSpanUs under every fit and zoom.
 */
#include "desktop/timeline/time_view.h"

#include <algorithm>
#include <cmath>

namespace tavrin {

std::int64_t TimeView::TimeAt(double x) const {
    return static_cast<std::int64_t>(std::llround(start_ + x * UsPerPixel()));
}

void TimeView::Fit(std::int64_t firstUs, std::int64_t lastUs) {
    const double length = static_cast<double>(lastUs) - static_cast<double>(firstUs);
    // The 4% extra leaves 2% on each side: Fit(0, 1000) gives span 1040 and start -20.
    span_ = std::clamp(length * 1.04, kMinSpanUs, kMaxSpanUs);
    // Centred: a run shorter than the closest zoom sits in the middle.
    start_ = static_cast<double>(firstUs) + (length - span_) / 2;
}

void TimeView::ZoomAround(double factor, double x) {
    if (!(factor > 0)) return;
    // The time under x is taken before the span changes, then start is moved so that same time
    // maps back to x.
    const double anchor = start_ + x * UsPerPixel();
    span_ = std::clamp(span_ / factor, kMinSpanUs, kMaxSpanUs);
    start_ = anchor - x * UsPerPixel();
}

void TimeView::Reveal(std::int64_t timeUs, double margin) {
    margin = std::min(margin, width_ / 2.0);
    const double x = X(timeUs);
    if (x < margin) {
        Pan(margin - x);
    } else if (x > width_ - margin) {
        Pan(width_ - margin - x);
    }
}

void TimeView::KeepInView(std::int64_t firstUs, std::int64_t lastUs) {
    // A tenth of the width at least stays on the run.
    const double least = span_ / 10;
    // At least a tenth of the span stays on the run at either end; the max keeps clamp's bounds in
    // order.
    start_ = std::clamp(start_, static_cast<double>(firstUs) - span_ + least,
                        std::max(static_cast<double>(lastUs) - least,
                                 static_cast<double>(firstUs) - span_ + least));
}

}  // namespace tavrin
