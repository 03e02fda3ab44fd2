// The inspector's answers: a copy of the machine, taken between two pieces of
// a run, with only what changed where that is large: the memory's records
// that changed since the last copy, the records' sources when new.
import {
  MEMORY_RECORD_WORDS,
  readInspectorView,
  readInterruptView,
  readUsedCells,
  wordsOfMemoryRecords,
} from "../generated/module_interface";
import { HaltReason, type Inspection, type Interrupts } from "../protocol";
import { core, latin1At } from "./core";
import { isRunning, runSpeed, wasStoppedBetweenPieces } from "./run";

// The memory as last sent, (opcode, operand) per record, and the sources'
// version.
let sentMemory = new Int32Array(0);
let sourcesVersion = 0;
let sentSourcesVersion = -1;

// The records' sources changed: Programm or Clear.
export function sourcesChanged(): void {
  ++sourcesVersion;
}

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
  return {
    extended: view.extended !== 0,
    lines: view.lines.map(({ line, vector, pending }) => ({ line, vector, pending: pending !== 0 })),
    depth: view.depth,
    selectedLine: view.selectedLine,
    period: view.period,
    timeToTick: view.timeToTick,
  };
}

// The records that changed since the last copy, whole records from the
// first to the last that changed; null when none did.
function changedRecords(records: Int32Array): { first: number; memory: Int32Array } | null {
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
  if (first < 0) return null;
  // Whole records: the span starts at a record's first word and ends at its last.
  first -= first % MEMORY_RECORD_WORDS;
  last += MEMORY_RECORD_WORDS - 1 - (last % MEMORY_RECORD_WORDS);
  const memory = records.slice(first, last + 1);
  sentMemory.set(memory, first);
  return { first: first / MEMORY_RECORD_WORDS, memory };
}

export function inspect(): Inspection {
  const view = readInspectorView(core, core._tavrin_inspect());
  const records = wordsOfMemoryRecords(core, view.memory);
  const changed = changedRecords(records);
  let sources = null;
  if (sentSourcesVersion !== sourcesVersion) {
    sentSourcesVersion = sourcesVersion;
    sources = readSources();
  }
  return {
    running: isRunning(),
    speed: runSpeed(),
    halt: wasStoppedBetweenPieces() ? HaltReason.Request : (view.halt as HaltReason),
    faultReport: latin1At(view.faultReport),
    registers: view.registers,
    selectedPort: view.selectedPort,
    steps: view.steps,
    undoDepth: view.undoDepth,
    memorySize: records.length / MEMORY_RECORD_WORDS,
    memoryFirst: changed?.first ?? 0,
    memory: changed?.memory ?? null,
    cells: readUsedCells(core, view.cells).cells.map(({ port, value }): [number, number] => [port, value]),
    sources,
    interrupts: readInterrupts(),
  };
}
