// The run: the program runs in pieces of a few milliseconds, going back to
// the worker's event loop between them so that Stop and the user's input
// arrive. Full speed runs in slices; a slowed run cannot sleep inside the
// module, so it runs the instructions that are due at each timer tick as
// recorded steps (which step back can undo), as does a single step.
import { type BoardKind, Halt } from "../protocol";
import { core, latin1At, post } from "./core";
import { type Pace, dueSteps, untilDue } from "./pacing";
import { publish, publishDue } from "./panels";
import { cutDelay, serve } from "./requests";
import { wakeableWait, yieldToEvents } from "./waits";

// A slice aims at this long, so that a stop request waits at most about that.
const SLICE_MS = 4;

let running = false;
let stopWanted = false;
// The inspector's speed, instructions per second; 0 is full speed.
let speed = 0;
// A run that this worker ended on a stop request between two of its pieces,
// which the controller's own halt record does not know of; forgotten at the
// next command that changes the machine.
let stoppedBetweenPieces = false;
// The board chosen during a run, for the runs after it.
let boardAfterRun: BoardKind | null = null;

export const isRunning = () => running;
export const runSpeed = () => speed;
export const wasStoppedBetweenPieces = () => stoppedBetweenPieces;

// A command changed the machine.
export function forgetStopBetweenPieces(): void {
  stoppedBetweenPieces = false;
}

// A wait for a slowed run's next turn, cut short by Stop and by a new speed.
let turnWake: (() => void) | null = null;
const waitForTurn = (milliseconds: number) => wakeableWait(milliseconds, (wake) => (turnWake = wake));

// A run (steps = 0) or the given number of steps, in pieces: full-speed
// slices, or batches of recorded steps when slowed or stepping. Every piece
// after the first continues the run, so a breakpoint where it begins counts.
async function run(steps = 0): Promise<void> {
  running = true;
  stopWanted = false;
  stoppedBetweenPieces = false;
  let budget = 20_000;
  let continuing = false;
  let paused = false; // the last piece was a slice that paused mid-run
  let pace: Pace | null = null;
  let halt: number;
  for (;;) {
    if (stopWanted && !paused) {
      stoppedBetweenPieces = true;
      halt = Halt.Request;
      break;
    }
    const started = performance.now();
    let slice: number;
    if (stopWanted || (steps === 0 && speed === 0)) {
      // A paused slice ends on the stop request by itself.
      pace = null;
      slice = core._tavrin_run_slice(budget, continuing ? 1 : 0);
      paused = slice === Halt.Running;
    } else {
      let count = steps;
      if (steps === 0) {
        const done = core._tavrin_steps();
        if (pace === null || pace.speed !== speed) pace = { speed, start: performance.now(), base: done };
        count = dueSteps(pace, done);
        if (count <= 0) {
          await waitForTurn(untilDue(pace, done));
          continue;
        }
      }
      slice = core._tavrin_run_steps(count, continuing ? 1 : 0);
      paused = false;
      if (steps > 0) {
        // The steps have run; a request their last one made is served below.
        steps = -1;
      }
    }
    continuing = true;
    if (slice >= Halt.Ask && slice <= Halt.Delay) {
      if (await serve(slice, () => stopWanted)) {
        if (steps < 0) {
          halt = Halt.Stepped;
          break;
        }
        continue;
      }
      halt = Halt.Request;
      break;
    }
    if (slice === Halt.Stepped) {
      if (steps < 0) {
        halt = Halt.Stepped;
        break;
      }
    } else if (slice !== Halt.Running) {
      halt = slice;
      break;
    } else {
      // Slices of about SLICE_MS: the budget follows the speed, by at most a
      // factor of 2 up or 4 down at a time.
      const took = performance.now() - started;
      const factor = Math.min(2, Math.max(0.25, SLICE_MS / Math.max(took, 0.01)));
      budget = Math.max(1000, Math.min(50_000_000, Math.round(budget * factor)));
    }
    publishDue();
    await yieldToEvents();
  }
  running = false;
  if (boardAfterRun !== null) {
    core._tavrin_set_board(boardAfterRun);
    boardAfterRun = null;
  }
  publish(true);
  const report = halt === Halt.Fault ? latin1At(core._tavrin_fault_report()) : "";
  post({ type: "halted", halt: halt as Halt, report });
}

// Runs one of the commands that start a run, unless one is in progress.
export function startRun(steps: number): void {
  if (running) return;
  void run(steps).catch((error: unknown) => {
    // The module is beyond use after a trap; the page says so.
    running = false;
    post({ type: "failed", reason: String(error) });
  });
}

export function stop(): void {
  if (!running) return;
  stopWanted = true;
  core._tavrin_stop();
  cutDelay();
  turnWake?.();
}

// A slowed run takes the new speed at once.
export function setSpeed(instructionsPerSecond: number): void {
  speed = instructionsPerSecond;
  turnWake?.();
}

// The board changes between runs only: a link opened during a run chooses
// the board for the runs after it.
export function chooseBoard(kind: BoardKind): void {
  if (running) boardAfterRun = kind;
  else core._tavrin_set_board(kind);
}
