// The stretch of run time a timeline view shows across its width: where it
// starts, how much it spans, and the zoom and pan that change them. Times are
// the run's microseconds (RunEvent::timeUs), positions pixels from the
// drawing's left edge.
#pragma once

#include <cstdint>

namespace tavrin {

class TimeView {
  public:
    // The closest zoom: the run's clock counts whole microseconds.
    static constexpr double kMinSpanUs = 20;
    // The farthest: some 30 years, beyond any run and within a double's exact integers.
    static constexpr double kMaxSpanUs = 1e15;

    void SetWidth(int pixels) { width_ = pixels > 1 ? pixels : 1; }
    int Width() const { return width_; }
    double Start() const { return start_; }
    double Span() const { return span_; }

    double X(std::int64_t timeUs) const {
        return (static_cast<double>(timeUs) - start_) * width_ / span_;
    }
    // The time at a position, rounded to the nearest microsecond.
    std::int64_t TimeAt(double x) const;
    // The microseconds one pixel covers.
    double UsPerPixel() const { return span_ / width_; }

    // Shows [firstUs, lastUs] with a little room on both sides.
    void Fit(std::int64_t firstUs, std::int64_t lastUs);
    // factor > 1 zooms in; the time under `x` stays under it.
    void ZoomAround(double factor, double x);
    // Moves the picture right by `dx` pixels: earlier times come into view.
    void Pan(double dx) { start_ -= dx * UsPerPixel(); }
    // Pans as little as needed for `timeUs` to be in view, `margin` pixels
    // from either edge.
    void Reveal(std::int64_t timeUs, double margin);
    // Keeps some of [firstUs, lastUs] in view, so that panning never loses the run.
    void KeepInView(std::int64_t firstUs, std::int64_t lastUs);

  private:
    double start_ = 0;
    double span_ = 1000;
    int width_ = 1;
};

}  // namespace tavrin
