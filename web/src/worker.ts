// The controller's thread in the browser: loads the WebAssembly core and runs
// the program in slices of a few milliseconds, going back to this worker's
// event loop between them so that Stop and the user's input arrive. A slice
// that ends on port 0's dialog or message box or on the delay port leaves the
// request here: the run goes on after the page has answered or the time is up,
// and the page never waits for the worker. A slowed run cannot sleep inside
// the module either: this worker paces it, running the instructions that are
// due at each timer tick as recorded steps (which step back can undo).
import createTavrin, { type TavrinModule } from "./tavrin_web.js";
import { BOARD_PORTS, readInspectorView, readInterruptView, readPanelView } from "./generated/module_interface";
import * as heap from "./heap";
import {
  type BoardKind,
  Halt,
  HaltReason,
  type FromWorker,
  type Inspection,
  type Interrupts,
  type PanelLayout,
  type PanelView,
  type ToWorker,
} from "./protocol";

// A slice aims at this long, so that a stop request waits at most about that.
const SLICE_MS = 4;
// The panels' state goes to the page at most this often; the page paints at
// frame rate from the latest.
const PUBLISH_MS = 12;

const post = (message: FromWorker) => (self as unknown as Worker).postMessage(message);

let answered: ((text: string | null) => void) | null = null;
let closed: (() => void) | null = null;
let waited: (() => void) | null = null;
let stopWanted = false;

const core: TavrinModule = await createTavrin();

const latin1At = (pointer: number) => heap.latin1At(core, pointer);
const withBytes = <T>(bytes: Uint8Array, use: (pointer: number) => T) =>
  heap.withBytes(core, bytes, use);

function readView(panel: number): PanelView {
  const view = readPanelView(core, core._tavrin_panel_view(panel));
  return { ...view, direct: latin1At(view.direct) };
}

// The state is posted only when a panel or the acknowledged input changed.
const postedGeneration = new Array<number>(BOARD_PORTS).fill(-1);
let appliedSeq = 0;
let postedSeq = 0;
let lastPublish = 0;
let publishQueued = false;

function publish(force = false): void {
  const panels: (PanelView | null)[] = [];
  let changed = appliedSeq !== postedSeq;
  for (let i = 0; i < BOARD_PORTS; ++i) {
    const generation = core._tavrin_panel_generation(i);
    if (generation === postedGeneration[i] && !force) {
      panels.push(null);
      continue;
    }
    postedGeneration[i] = generation;
    panels.push(readView(i));
    changed = true;
  }
  lastPublish = performance.now();
  if (!changed) return;
  postedSeq = appliedSeq;
  post({ type: "state", panels, ack: appliedSeq });
}

// Input that arrives in a burst is answered by one state message.
function publishSoon(): void {
  if (publishQueued) return;
  publishQueued = true;
  setTimeout(() => {
    publishQueued = false;
    publish();
  }, 0);
}

// A macrotask without the clamping of nested timers.
const channel = new MessageChannel();
let wake: (() => void) | null = null;
channel.port1.onmessage = () => wake?.();
function yieldToEvents(): Promise<void> {
  return new Promise((resolve) => {
    wake = resolve;
    channel.port2.postMessage(0);
  });
}

let running = false;
// The inspector's speed, instructions per second; 0 is full speed.
let speed = 0;
// A run that this worker ended on a stop request between two of its pieces,
// which the controller's own halt record does not know of; forgotten at the
// next command that changes the machine.
let stoppedBetweenPieces = false;
// The board chosen during a run, for the runs after it.
let boardAfterRun: BoardKind | null = null;

// A timer that can be cut short: `keepWake` holds the way to end it early
// while it runs, and null after.
function wakeableWait(milliseconds: number, keepWake: (wake: (() => void) | null) => void): Promise<void> {
  return new Promise<void>((resolve) => {
    const timer = setTimeout(resolve, milliseconds);
    keepWake(() => {
      clearTimeout(timer);
      resolve();
    });
  }).finally(() => keepWake(null));
}

// A wait for a slowed run's next turn, cut short by Stop and by a new speed.
let turnWake: (() => void) | null = null;
const waitForTurn = (milliseconds: number) => wakeableWait(milliseconds, (wake) => (turnWake = wake));

// The schedule of a slowed run: `base` instructions had run at `start`, and
// one more is due every 1000 / speed milliseconds, the first at once.
interface Pace {
  speed: number;
  start: number;
  base: number;
}

// How many instructions are due now (at least 1 once a wait is over). A run
// that fell behind (a dialog, a delay, a busy page) does not rush to catch
// up: it is at most one period behind its schedule, as on the desktop.
// Timers are coarse (a few milliseconds), so lateness below this is no lag.
const TIMER_SLACK_MS = 50;
function dueSteps(pace: Pace, done: number): number {
  const period = 1000 / pace.speed;
  const now = performance.now();
  const behind = now - (pace.start + (done - pace.base) * period);
  if (behind > period + TIMER_SLACK_MS) pace.start += behind - period;
  return Math.floor((now - pace.start) / period) + 1 - (done - pace.base);
}

// Milliseconds until the next instruction is due.
function untilDue(pace: Pace, done: number): number {
  return Math.max(1, pace.start + (done - pace.base) * (1000 / pace.speed) - performance.now());
}

function askUser(): Promise<string | null> {
  post({
    type: "ask",
    title: latin1At(core._tavrin_pending_title()),
    message: latin1At(core._tavrin_pending_text()),
    initial: latin1At(core._tavrin_pending_default()),
  });
  return new Promise((resolve) => (answered = resolve));
}

function tellUser(): Promise<void> {
  post({ type: "tell", text: latin1At(core._tavrin_pending_text()) });
  return new Promise((resolve) => (closed = resolve));
}

// The delay port's wait, which Stop cuts short.
const delay = (milliseconds: number) => wakeableWait(milliseconds, (wake) => (waited = wake));

// Carries out what the slice ended on; false when a stop request came
// meanwhile, which ends the run after the request as after any instruction.
async function serve(request: Halt): Promise<boolean> {
  publish(true);
  if (request === Halt.Ask) {
    const answer = await askUser();
    if (answer === null) {
      core._tavrin_answer(0);
    } else {
      withBytes(heap.latin1Bytes(answer), (pointer) => core._tavrin_answer(pointer));
    }
  } else if (request === Halt.Tell) {
    await tellUser();
  } else if (!stopWanted) {
    await delay(core._tavrin_pending_delay());
  }
  return !stopWanted;
}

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
      if (await serve(slice)) {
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
    if (performance.now() - lastPublish >= PUBLISH_MS) publish();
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

// The inspector's copy of the machine: the memory as last sent, to send only
// the records that changed, and the sources' version.
let sentMemory = new Int32Array(0);
let sourcesVersion = 0;
let sentSourcesVersion = -1;

function readSources(): { lines: number[]; texts: string[] } {
  const count = core._tavrin_source_count();
  const lines: number[] = [];
  const texts: string[] = [];
  for (let i = 0; i < count; ++i) {
    lines.push(core._tavrin_source_line(i));
    texts.push(latin1At(core._tavrin_source_text(i)));
  }
  return { lines, texts };
}

function readInterrupts(): Interrupts {
  const view = readInterruptView(core, core._tavrin_interrupts());
  const words = core.HEAP32;
  const lines: Interrupts["lines"] = [];
  for (let i = 0, at = view.lines >> 2; i < view.lineCount; ++i, at += 3) {
    lines.push({ line: words[at], vector: words[at + 1], pending: words[at + 2] !== 0 });
  }
  return {
    extended: view.extended !== 0,
    lines,
    depth: view.depth,
    selectedLine: view.selectedLine,
    period: view.period,
    timeToTick: view.timeToTick,
  };
}

function inspect(): Inspection {
  const view = readInspectorView(core, core._tavrin_inspect());
  const words = core.HEAP32;
  const memorySize = view.memorySize;
  const records = words.subarray(view.memory >> 2, (view.memory >> 2) + 2 * memorySize);
  let first = -1;
  let last = -1;
  if (sentMemory.length !== records.length) {
    first = 0;
    last = records.length - 1;
    sentMemory = new Int32Array(records.length);
  } else {
    for (let i = 0; i < records.length; ++i) {
      if (records[i] !== sentMemory[i]) {
        if (first < 0) first = i;
        last = i;
      }
    }
  }
  let memory: Int32Array | null = null;
  let memoryFirst = 0;
  if (first >= 0) {
    // Whole records: the span starts at an opcode and ends at an operand.
    first -= first & 1;
    last |= 1;
    memory = records.slice(first, last + 1);
    sentMemory.set(memory, first);
    memoryFirst = first / 2;
  }
  const cells: [number, number][] = [];
  const cellWords = view.cells >> 2;
  for (let i = 0; i < view.cellCount; ++i) cells.push([words[cellWords + 2 * i], words[cellWords + 2 * i + 1]]);
  let sources = null;
  if (sentSourcesVersion !== sourcesVersion) {
    sentSourcesVersion = sourcesVersion;
    sources = readSources();
  }
  return {
    running,
    speed,
    halt: stoppedBetweenPieces ? HaltReason.Request : (view.halt as HaltReason),
    faultReport: latin1At(view.faultReport),
    registers: view.registers,
    selectedPort: view.selectedPort,
    steps: view.stepsLow + view.stepsHigh * 2 ** 32,
    undoDepth: view.undoDepth,
    memorySize,
    memoryFirst,
    memory,
    cells,
    sources,
    interrupts: readInterrupts(),
  };
}

// Runs one of the commands that start a run, unless one is in progress.
function startRun(steps: number): void {
  if (running) return;
  void run(steps).catch((error: unknown) => {
    // The module is beyond use after a trap; the page says so.
    running = false;
    post({ type: "failed", reason: String(error) });
  });
}

const registerNames: string[] = [];
for (let i = 0; i < core._tavrin_register_count(); ++i) {
  registerNames.push(latin1At(core._tavrin_register_name(i)));
}

self.onmessage = (event: MessageEvent<ToWorker>) => {
  const message = event.data;
  switch (message.type) {
    case "programm": {
      if (running) return;
      const ok = withBytes(new Uint8Array(message.source), (pointer) =>
        core._tavrin_programm(pointer, message.source.byteLength),
      );
      ++sourcesVersion;
      stoppedBetweenPieces = false;
      post({
        type: "programmed",
        ok: ok === 1,
        tooLarge: ok < 0,
        report: ok === 0 ? latin1At(core._tavrin_report()) : "",
        line: ok === 0 ? core._tavrin_error_line() : 0,
      });
      return;
    }
    case "clear":
      if (running) return;
      core._tavrin_clear();
      ++sourcesVersion;
      stoppedBetweenPieces = false;
      return;
    case "reset":
      if (running) return;
      core._tavrin_reset();
      stoppedBetweenPieces = false;
      return;
    case "run":
      startRun(0);
      return;
    case "step":
      startRun(1);
      return;
    case "stepBack":
      if (running) return;
      core._tavrin_step_back();
      stoppedBetweenPieces = false;
      publish();
      return;
    case "breakpoints":
      core._tavrin_clear_breakpoints();
      for (const address of message.addresses) core._tavrin_set_breakpoint(address, 1);
      return;
    case "speed":
      speed = message.speed;
      turnWake?.();
      return;
    case "inspect":
      post({ type: "inspection", inspection: inspect() });
      return;
    case "board":
      // The board changes between runs only: a link opened during a run
      // chooses the board for the runs after it.
      if (running) boardAfterRun = message.kind;
      else core._tavrin_set_board(message.kind);
      return;
    case "raise":
      core._tavrin_raise(message.line);
      return;
    case "stop":
      if (!running) return;
      stopWanted = true;
      core._tavrin_stop();
      waited?.();
      turnWake?.();
      return;
    case "answer": {
      const answer = answered;
      answered = null;
      answer?.(message.text);
      return;
    }
    case "closed": {
      const close = closed;
      closed = null;
      close?.();
      return;
    }
    case "mode":
      core._tavrin_select_mode(message.panel, message.mode);
      break;
    case "redisplay":
      core._tavrin_redisplay(message.panel);
      break;
    case "toggle":
      core._tavrin_user_toggle(message.panel, message.bit, message.down ? 1 : 0);
      break;
    case "text":
      withBytes(heap.latin1Bytes(message.text), (pointer) =>
        core._tavrin_user_text(message.panel, pointer),
      );
      break;
    case "entered":
      core._tavrin_number_entered(message.panel);
      break;
  }
  appliedSeq = message.seq;
  publishSoon();
};

const layout = JSON.parse(core.UTF8ToString(core._tavrin_layout())) as PanelLayout;
const mnemonics: string[] = [];
for (let opcode = 0; opcode < 256; ++opcode) mnemonics.push(latin1At(core._tavrin_mnemonic(opcode)));
post({ type: "ready", layout, maxSourceBytes: core._tavrin_max_source_bytes(), registerNames, mnemonics });
publish(true);
