// The controller's thread in the browser: loads the WebAssembly core and runs
// the program in slices of a few milliseconds, going back to this worker's
// event loop between them so that Stop and the user's input arrive. A slice
// that ends on port 0's dialog or message box or on the delay port leaves the
// request here: the run goes on after the page has answered or the time is up,
// and the page never waits for the worker.
import createTavrin, { type TavrinModule } from "./tavrin_web.js";
import * as heap from "./heap";
import { Halt, type FromWorker, type PanelLayout, type PanelView, type ToWorker } from "./protocol";

const PANELS = 4;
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
  const at = core._tavrin_panel_view(panel) >> 2;
  const words = core.HEAPU32;
  return {
    generation: words[at],
    shownMode: words[at + 1],
    toggles: words[at + 2],
    leds: words[at + 3] | 0,
    segments: words[at + 4] | 0,
    direct: latin1At(words[at + 5]),
  };
}

// The state is posted only when a panel or the acknowledged input changed.
const postedGeneration = new Array<number>(PANELS).fill(-1);
let appliedSeq = 0;
let postedSeq = 0;
let lastPublish = 0;
let publishQueued = false;

function publish(force = false): void {
  const panels: (PanelView | null)[] = [];
  let changed = appliedSeq !== postedSeq;
  for (let i = 0; i < PANELS; ++i) {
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

const enum Slice {
  Running = 0,
  Ask = 4,
  Tell = 5,
  Delay = 6,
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

// The delay port's wait: a timer, which Stop cuts short.
function delay(milliseconds: number): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, milliseconds);
    waited = () => {
      clearTimeout(timer);
      resolve();
    };
  });
}

// Carries out what the slice ended on; false when a stop request came
// meanwhile, which ends the run after the request as after any instruction.
async function serve(request: Slice): Promise<boolean> {
  publish(true);
  if (request === Slice.Ask) {
    const answer = await askUser();
    if (answer === null) {
      core._tavrin_answer(0);
    } else {
      withBytes(heap.latin1Bytes(answer), (pointer) => core._tavrin_answer(pointer));
    }
  } else if (request === Slice.Tell) {
    await tellUser();
  } else if (!stopWanted) {
    await delay(core._tavrin_pending_delay());
    waited = null;
  }
  return !stopWanted;
}

async function run(): Promise<void> {
  running = true;
  stopWanted = false;
  let budget = 20_000;
  let halt: number;
  for (;;) {
    const started = performance.now();
    const slice = core._tavrin_run_slice(budget);
    if (slice >= Slice.Ask) {
      if (await serve(slice)) continue;
      halt = Halt.Request;
      break;
    }
    if (slice !== Slice.Running) {
      halt = slice;
      break;
    }
    // Slices of about SLICE_MS: the budget follows the speed, by at most a
    // factor of 2 up or 4 down at a time.
    const took = performance.now() - started;
    const factor = Math.min(2, Math.max(0.25, SLICE_MS / Math.max(took, 0.01)));
    budget = Math.max(1000, Math.min(50_000_000, Math.round(budget * factor)));
    if (performance.now() - lastPublish >= PUBLISH_MS) publish();
    await yieldToEvents();
  }
  running = false;
  publish(true);
  const report = halt === Halt.Fault ? latin1At(core._tavrin_fault_report()) : "";
  post({ type: "halted", halt: halt as Halt, report });
}

self.onmessage = (event: MessageEvent<ToWorker>) => {
  const message = event.data;
  switch (message.type) {
    case "programm": {
      if (running) return;
      const ok = withBytes(new Uint8Array(message.source), (pointer) =>
        core._tavrin_programm(pointer, message.source.byteLength),
      );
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
      if (!running) core._tavrin_clear();
      return;
    case "reset":
      if (!running) core._tavrin_reset();
      return;
    case "run":
      if (!running) {
        void run().catch((error: unknown) => {
          // The module is beyond use after a trap; the page says so.
          running = false;
          post({ type: "failed", reason: String(error) });
        });
      }
      return;
    case "stop":
      if (!running) return;
      stopWanted = true;
      core._tavrin_stop();
      waited?.();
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
  }
  appliedSeq = message.seq;
  publishSoon();
};

const layout = JSON.parse(core.UTF8ToString(core._tavrin_layout())) as PanelLayout;
post({ type: "ready", layout, maxSourceBytes: core._tavrin_max_source_bytes() });
publish(true);
