// The worker's waits: a turn of its event loop, and timers that Stop or a
// new speed can cut short.

// A macrotask without the clamping of nested timers.
const channel = new MessageChannel();
let wake: (() => void) | null = null;
channel.port1.onmessage = () => wake?.();
export function yieldToEvents(): Promise<void> {
  return new Promise((resolve) => {
    wake = resolve;
    channel.port2.postMessage(0);
  });
}

// A timer that can be cut short: `keepWake` holds the way to end it early
// while it runs, and null after.
export function wakeableWait(milliseconds: number, keepWake: (wake: (() => void) | null) => void): Promise<void> {
  return new Promise<void>((resolve) => {
    const timer = setTimeout(resolve, milliseconds);
    keepWake(() => {
      clearTimeout(timer);
      resolve();
    });
  }).finally(() => keepWake(null));
}
