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
import { BoardKind, Halt, HaltReason } from "./generated/module_interface";
export { BoardKind, Halt, HaltReason };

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

export type ToWorker =
  | { type: "programm"; source: ArrayBuffer }
  | { type: "clear" }
  | { type: "reset" }
  | { type: "run" }
  | { type: "stop" }
  | { type: "mode"; panel: number; mode: number; seq: number }
  | { type: "redisplay"; panel: number; seq: number }
  | { type: "toggle"; panel: number; bit: number; down: boolean; seq: number }
  | { type: "text"; panel: number; text: string; seq: number }
  | { type: "entered"; panel: number; seq: number }
  | { type: "board"; kind: BoardKind }
  | { type: "raise"; line: number }
  | { type: "answer"; text: string | null }
  | { type: "closed" }
  | { type: "step" }
  | { type: "stepBack" }
  | { type: "breakpoints"; addresses: number[] }
  | { type: "speed"; speed: number }
  | { type: "inspect" };

export type FromWorker =
  | { type: "ready"; layout: PanelLayout; maxSourceBytes: number; registerNames: string[]; mnemonics: string[] }
  | { type: "inspection"; inspection: Inspection }
  | { type: "programmed"; ok: boolean; tooLarge: boolean; report: string; line: number }
  | { type: "state"; panels: (PanelView | null)[]; ack: number }
  | { type: "halted"; halt: Halt; report: string }
  | { type: "ask"; title: string; message: string; initial: string }
  | { type: "tell"; text: string }
  | { type: "failed"; reason: string };
