// The stretch of the run the timeline shows, in microseconds, and how zoom,
// pan and "Fit" move it. While it follows the run, every frame fits it to the
// run as far as it got; zooming or panning stops that, "Fit" starts it again.
import type { Extent } from "./model";

// Closer than this the instructions are a microsecond apart on the virtual
// clock, and nothing more can be told apart.
const NARROWEST_US = 20;
// A run with nothing yet is shown over its first millisecond.
const EMPTY_US = 1000;
// "Fit" leaves this share of the width free at either end.
const MARGIN = 0.02;

export class TimeWindow {
  firstUs = 0;
  lastUs = EMPTY_US;
  following = true;

  get span(): number {
    return this.lastUs - this.firstUs;
  }

  fit(extent: Extent | null): void {
    const first = extent?.firstUs ?? 0;
    const span = Math.max(extent === null ? EMPTY_US : extent.lastUs - first, NARROWEST_US);
    this.firstUs = first - span * MARGIN;
    this.lastUs = first + span * (1 + MARGIN);
  }

  // factor < 1 zooms in; the time `around` stays where it is on the screen.
  zoom(factor: number, around: number): void {
    const span = Math.min(Math.max(this.span * factor, NARROWEST_US), 2 ** 52);
    const share = this.span > 0 ? (around - this.firstUs) / this.span : 0.5;
    this.firstUs = around - share * span;
    this.lastUs = this.firstUs + span;
    this.following = false;
  }

  pan(deltaUs: number): void {
    this.firstUs += deltaUs;
    this.lastUs += deltaUs;
    this.following = false;
  }

  // Moves the window the least that shows `timeUs`.
  reveal(timeUs: number): void {
    if (timeUs < this.firstUs) this.pan(timeUs - this.firstUs);
    else if (timeUs > this.lastUs) this.pan(timeUs - this.lastUs);
  }

  timeAt(x: number, width: number): number {
    return this.firstUs + (x / width) * this.span;
  }

  xOf(timeUs: number, width: number): number {
    return ((timeUs - this.firstUs) / this.span) * width;
  }
}
