// The schedule of a slowed run: how many instructions are due at a timer's
// tick, and how long until the next one.

// `base` instructions had run at `start`, and one more is due every
// 1000 / speed milliseconds, the first at once.
export interface Pace {
  speed: number;
  start: number;
  base: number;
}

// How many instructions are due now (at least 1 once a wait is over). A run
// that fell behind (a dialog, a delay, a busy page) does not rush to catch
// up: it is at most one period behind its schedule, as on the desktop.
// Timers are coarse (a few milliseconds), so lateness below this is no lag.
const TIMER_SLACK_MS = 50;
export function dueSteps(pace: Pace, done: number): number {
  const period = 1000 / pace.speed;
  const now = performance.now();
  const behind = now - (pace.start + (done - pace.base) * period);
  if (behind > period + TIMER_SLACK_MS) pace.start += behind - period;
  return Math.floor((now - pace.start) / period) + 1 - (done - pace.base);
}

// Milliseconds until the next instruction is due.
export function untilDue(pace: Pace, done: number): number {
  return Math.max(1, pace.start + (done - pace.base) * (1000 / pace.speed) - performance.now());
}
