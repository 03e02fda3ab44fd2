// The messages between the page and the worker that runs the controller.

// What one port panel's widgets are to show, as the panel's model has it.
export interface PanelView {
  generation: number;
  shownMode: number;
  toggles: number; // bit k: toggle k is down
  leds: number;
  segments: number; // the pattern on the segment canvas
  direct: string;
}

// Geometry and colours of a panel, read from the WebAssembly module so that
// the page draws exactly what the desktop draws.
export type Rgb = [number, number, number];
export type Box = [number, number, number, number];
export interface PanelLayout {
  panel: [number, number];
  canvas: Box;
  modeSelector: Box;
  title: Box;
  redisplay: Box;
  direct: Box;
  blue: Rgb;
  on: Rgb;
  off: Rgb;
  outline: Rgb;
  yellow: Rgb;
  modes: string[];
  toggles: Box[]; // indexed by bit
  segments: Box[]; // a to g
  leds: [number, number][]; // centres, indexed by bit
  ledRadius: number;
  ports: { name: string; place: [number, number] }[]; // Port A to Port D, where each sits
}

// How a piece of a run ended (Halt: the ends of a run, and the requests Ask
// to Delay that the worker serves before it goes on, which never reach the
// page), and why the last run ended as the controller records it: written by
// the build from the module's C++.
import { BoardKind, Halt, HaltReason, TravelOutcome } from "./generated/module_interface";
export { BoardKind, Halt, HaltReason, TravelOutcome };

// The interrupt lines (each enabled or pending one: line, vector, pending)
// and the extended board's devices; times in ms, 0 while the timer stops.
export interface Interrupts {
  extended: boolean;
  lines: { line: number; vector: number; pending: boolean }[];
  depth: number;
  selectedLine: number;
  period: number;
  timeToTick: number;
}

// A copy of the machine for the inspector, with only what changed since the
// previous copy where that is large: the memory's changed records from
// `memoryFirst` on (none when `memory` is null), the sources when new.
export interface Inspection {
  running: boolean;
  speed: number; // of the run, instructions per second; 0 full speed
  halt: HaltReason;
  faultReport: string;
  registers: number[]; // in the order of the register names sent with "ready"
  selectedPort: number;
  steps: number;
  undoDepth: number;
  memorySize: number;
  memoryFirst: number;
  memory: Int32Array | null; // (opcode, operand) per record
  cells: [number, number][];
  sources: { lines: number[]; texts: string[] } | null;
  interrupts: Interrupts;
}

// ---- The messages between the page and the worker (worker/worker.ts).

// What the worker posts, by type. The first is "ready"; every other one
// answers a message to the worker, as WorkerMessages names.
export interface WorkerAnswers {
  // The module is loaded: the panels' geometry and colours, the largest
  // source, the registers' names in the order of Inspection.registers, and
  // each opcode byte's mnemonic.
  ready: { layout: PanelLayout; maxSourceBytes: number; registerNames: string[]; mnemonics: string[] };
  // A copy of the machine.
  inspection: { inspection: Inspection };
  // How "Programm" went: tooLarge when the program does not fit the memory;
  // the parser's report and its line (0 for none) otherwise.
  programmed: { ok: boolean; tooLarge: boolean; report: string; line: number };
  // The panels that changed (null for one that did not), and the seq of the
  // last panel input applied.
  state: { panels: (PanelView | null)[]; ack: number };
  // A run ended; the fault report when it ended on a fault.
  halted: { halt: Halt; report: string };
  // Port 0's input dialog, during a run: answered by "answer".
  ask: { title: string; message: string; initial: string };
  // Port 0's message box, during a run: answered by "closed".
  tell: { text: string };
  // The module trapped and is beyond use.
  failed: { reason: string };
  // The run's events that are new since the last ones posted, LoggedEvents'
  // words (module_interface.ts) in the run's order. reset: these start again
  // from the record's oldest kept event, the ones posted before are gone;
  // newRecord: because the record started anew (a new program, Reset, a run
  // that went another way), not only to keep the page's memory bounded.
  events: { reset: boolean; newRecord: boolean; words: Int32Array };
  // Where a travel came to (limit as TravelOutcome tells); the step the
  // machine is at and the source line of its record at cp (0 for none).
  travelled: { outcome: TravelOutcome; limit: number; step: number; line: number };
  // The run's value change dump (empty when it could not be written).
  valueChangeDump: { bytes: ArrayBuffer };
}

type AnswerType = keyof WorkerAnswers;
type NoFields = Record<never, never>;
// A message to the worker: its fields, and the answer it gets (null: none).
interface Entry<Fields extends object, Answer extends AnswerType | null> {
  fields: Fields;
  answer: Answer;
}

// Every message to the worker with the answer it gets. A command that changes
// the machine is refused during a run, without an answer. Panel input carries
// a seq, which the "state" that answers it acknowledges.
export interface WorkerMessages {
  // Programs the machine with the source's bytes.
  programm: Entry<{ source: ArrayBuffer }, "programmed">;
  clear: Entry<NoFields, null>;
  reset: Entry<NoFields, null>;
  // A run to its end, or a single step: "state", "ask" and "tell" come
  // meanwhile, "halted" at its end ("failed" when the module traps).
  run: Entry<NoFields, "halted">;
  step: Entry<NoFields, "halted">;
  // Undoes the last recorded step; a "state" follows when a panel changed.
  stepBack: Entry<NoFields, null>;
  // Ends the run in progress, which then answers with "halted".
  stop: Entry<NoFields, "halted">;
  // Port 0's answer to "ask" (null: no answer, which reads 0), and the close
  // of "tell"'s message box: the run goes on.
  answer: Entry<{ text: string | null }, null>;
  closed: Entry<NoFields, null>;
  // The user's input on a panel.
  mode: Entry<{ panel: number; mode: number; seq: number }, "state">;
  redisplay: Entry<{ panel: number; seq: number }, "state">;
  toggle: Entry<{ panel: number; bit: number; down: boolean; seq: number }, "state">;
  text: Entry<{ panel: number; text: string; seq: number }, "state">;
  entered: Entry<{ panel: number; seq: number }, "state">;
  // The board for the runs from now on: at once between runs, after the
  // run in progress otherwise.
  board: Entry<{ kind: BoardKind }, null>;
  // A raise of an interrupt line from outside the program, as the panels'.
  raise: Entry<{ line: number }, null>;
  // The inspector's breakpoints (record addresses) and speed (instructions
  // per second, 0 full speed), which a run in progress follows.
  breakpoints: Entry<{ addresses: number[] }, null>;
  speed: Entry<{ speed: number }, null>;
  // A copy of the machine, taken between two pieces of a run.
  inspect: Entry<NoFields, "inspection">;
  // The run's events from now on, with the panels' state, while on; those
  // not yet posted come at once.
  watchEvents: Entry<{ on: boolean }, "events">;
  // Puts the machine at the state after that many instructions of the run,
  // between runs; a "state" follows when a panel changed.
  travel: Entry<{ step: number }, "travelled">;
  // The run's value change dump, as far as the run got.
  valueChangeDump: Entry<NoFields, "valueChangeDump">;
}

export type ToWorker = {
  [K in keyof WorkerMessages]: { type: K } & WorkerMessages[K]["fields"];
}[keyof WorkerMessages];
export type FromWorker = { [K in AnswerType]: { type: K } & WorkerAnswers[K] }[AnswerType];
export type MessageOf<K extends keyof WorkerMessages> = Extract<ToWorker, { type: K }>;
export type AnswerOf<K extends AnswerType> = Extract<FromWorker, { type: K }>;
// The answer that a message to the worker gets (never: none).
export type AnswerTo<K extends keyof WorkerMessages> =
  WorkerMessages[K]["answer"] extends AnswerType ? AnswerOf<WorkerMessages[K]["answer"]> : never;
