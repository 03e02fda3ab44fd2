// The inspector beside the main window: the registers, the memory listing with
// the record at cp highlighted, the stack, the internal cells and the
// interrupts (interrupt_view.ts), refreshed at frame rate while it is shown,
// and the stepping, breakpoint and speed controls. The page asks the worker for a copy of the machine at most once a
// frame and only while the inspector is shown; the worker answers between two
// slices of a run with what changed.
import { element, setText } from "./elements";
import {
  ADDRESS_COLUMN,
  BP_MARK,
  CELL_COLUMN,
  CELLS_TITLE,
  DECIMAL_COLUMN,
  FULL_SPEED,
  HALT_TEXTS,
  HEX_COLUMN,
  INSPECTOR_SPEEDS,
  INSPECTOR_TITLE,
  MEMORY_TITLE,
  REGISTERS_TITLE,
  RUN_TO_BREAKPOINT_BUTTON,
  RUNNING_AT_FULL_SPEED,
  RUNNING_AT_SPEED,
  SELECTED_PORT_ROW,
  SP_MARK,
  SPEED_CHOICE,
  SPEED_OPTION,
  STACK_TITLE,
  STATUS_SEPARATOR,
  STEP_BACK_BUTTON,
  STEP_BACK_NOTE,
  STEP_BUTTON,
  STEPS_RUN,
  STEPS_TO_UNDO,
  STOP_BUTTON,
} from "./generated/shared_texts";
import { interruptsPart, showInterrupts } from "./interrupt_view";
import { isIdle, isRunning, onStateChange, runStarted } from "./main_window";
import {
  breakpointList,
  currentRecord,
  followCp,
  memoryScroll,
  onBreakpointsChanged,
  operandAt,
  redraw,
  setMnemonics,
  showMemory,
} from "./memory_listing";
import { HaltReason, type Inspection } from "./protocol";
import { fillIn } from "./texts";
import { onWorkerMessage, send } from "./worker_link";

// "$0000002A": a word as eight hexadecimal digits, two's complement.
const hexWord = (value: number) => "$" + (value >>> 0).toString(16).toUpperCase().padStart(8, "0");

const haltText = (halt: HaltReason, faultReport: string, cp: number) =>
  fillIn(HALT_TEXTS[halt] ?? "", cp, faultReport);

function button(text: string, key: string, command: () => void): HTMLButtonElement {
  const made = element("button", "inspector-command", text);
  made.type = "button";
  made.title = `${text} (${key})`;
  made.setAttribute("aria-keyshortcuts", key);
  made.addEventListener("click", command);
  return made;
}

// A titled part of the inspector, as the desktop's sections.
function section(title: string, className: string): HTMLDivElement {
  const part = element("div", `inspector-section ${className}`);
  const heading = element("h3", "inspector-heading", title);
  heading.id = `inspector-${className.replace("inspector-", "")}-title`;
  part.setAttribute("role", "group");
  part.setAttribute("aria-labelledby", heading.id);
  part.append(heading);
  return part;
}

// A table with a header row; the body is filled by its owner.
function table(columns: string[], label: string): { table: HTMLTableElement; body: HTMLTableSectionElement } {
  const made = element("table", "inspector-table");
  made.setAttribute("aria-label", label);
  const head = made.createTHead().insertRow();
  for (const column of columns) head.append(element("th", "", column));
  const body = made.createTBody();
  return { table: made, body };
}

// Rows of (key, decimal, hex, marks), kept in place and changed cell by cell.
class WordList {
  readonly element: HTMLTableElement;
  private readonly body: HTMLTableSectionElement;

  constructor(keyTitle: string, label: string) {
    const made = table([keyTitle, DECIMAL_COLUMN, HEX_COLUMN, ""], label);
    this.element = made.table;
    this.body = made.body;
  }

  setRows(rows: [number, number][], marks: Map<number, string> = new Map()): void {
    while (this.body.rows.length > rows.length) this.body.deleteRow(0);
    while (this.body.rows.length < rows.length) {
      const row = this.body.insertRow(0);
      for (let c = 0; c < 4; ++c) row.insertCell();
    }
    rows.forEach(([key, value], i) => {
      const cells = this.body.rows[i].cells;
      setText(cells[0], String(key));
      setText(cells[1], String(value));
      setText(cells[2], hexWord(value));
      setText(cells[3], marks.get(key) ?? "");
    });
  }
}

const pane = document.getElementById("inspector-pane") as HTMLElement;
pane.setAttribute("aria-labelledby", "inspector-title");

// The title bar, with its close button.
const titleBar = element("div", "window-title inspector-title");
const title = element("span", "", INSPECTOR_TITLE);
title.id = "inspector-title";
const close = element("button", "inspector-close", "\u00d7");
close.type = "button";
close.setAttribute("aria-label", "Close the inspector");
close.title = "Close the inspector (Ctrl+I)";
titleBar.append(title, close);

// The controls: one row of buttons with the speed at its end.
const commands = {
  step: button(STEP_BUTTON, "F10", () => step()),
  stepBack: button(STEP_BACK_BUTTON, "Shift+F10", () => stepBack()),
  run: button(RUN_TO_BREAKPOINT_BUTTON, "F5", () => runToBreakpoint()),
  stop: button(STOP_BUTTON, "Shift+F5", () => stopRun()),
};
const speedLabel = element("label", "inspector-speed-label", `${SPEED_CHOICE}:`);
speedLabel.htmlFor = "inspector-speed";
const speedSelect = element("select", "inspector-speed");
speedSelect.id = "inspector-speed";
for (const speed of INSPECTOR_SPEEDS) {
  speedSelect.add(new Option(speed === 0 ? FULL_SPEED : fillIn(SPEED_OPTION, speed), String(speed)));
}
const controls = element("div", "inspector-controls");
controls.append(commands.step, commands.stepBack, commands.run, commands.stop, speedLabel, speedSelect);

// Not a live region: during a run it changes every frame.
const status = element("div", "inspector-status");
status.id = "inspector-status";
const note = element("p", "inspector-note", STEP_BACK_NOTE);

// Registers, stack and cells on the left; the memory listing takes the rest.
const registers = section(REGISTERS_TITLE, "inspector-registers");
const registerTable = table(["", DECIMAL_COLUMN, HEX_COLUMN], REGISTERS_TITLE);
registers.append(registerTable.table);
const registerCells: { decimal: HTMLTableCellElement; hex: HTMLTableCellElement }[] = [];
let portCell: HTMLTableCellElement | null = null;

const stackPart = section(STACK_TITLE, "inspector-stack");
const stack = new WordList(ADDRESS_COLUMN, "Stack");
stackPart.append(element("div", "inspector-scroll"));
stackPart.lastElementChild!.append(stack.element);
const cellsPart = section(CELLS_TITLE, "inspector-cells");
const cells = new WordList(CELL_COLUMN, CELLS_TITLE);
cellsPart.append(element("div", "inspector-scroll"));
cellsPart.lastElementChild!.append(cells.element);

const left = element("div", "inspector-left");
left.append(registers, stackPart, cellsPart, interruptsPart);

const memoryPart = section(MEMORY_TITLE, "inspector-memory");
memoryPart.append(memoryScroll);

const body = element("div", "inspector-body");
body.append(left, memoryPart);
pane.append(titleBar, controls, status, note, body);

// The show/hide button beside the main window.
const opener = element("button", "inspector-open", "Inspector");
opener.type = "button";
opener.title = "Show or hide the inspector (Ctrl+I)";
opener.setAttribute("aria-controls", "inspector-pane");
opener.setAttribute("aria-expanded", "false");
opener.setAttribute("aria-keyshortcuts", "Control+I");
const openerLine = element("p", "inspector-open-line");
openerLine.append(opener);
document.querySelector(".main-column")?.append(openerLine);

// What the page knows of the machine besides the memory (memory_listing.ts).
let registerNames: string[] = [];
let latest: Inspection | null = null;
let shown = false;
let asked = false;
let frameQueued = false;

function buildRegisters(): void {
  registerTable.body.replaceChildren();
  registerCells.length = 0;
  for (const name of registerNames) {
    const row = registerTable.body.insertRow();
    row.append(element("th", "", name));
    registerCells.push({ decimal: row.insertCell(), hex: row.insertCell() });
    row.cells[1].className = "inspector-number";
    row.cells[2].className = "inspector-number";
  }
  const portRow = registerTable.body.insertRow();
  portRow.append(element("th", "", SELECTED_PORT_ROW));
  portCell = portRow.insertCell();
  portCell.className = "inspector-number";
  portRow.insertCell();
}


function showInspection(view: Inspection): void {
  latest = view;
  showMemory(view);

  view.registers.forEach((value, i) => {
    const cell = registerCells[i];
    if (cell === undefined) return;
    setText(cell.decimal, String(value));
    setText(cell.hex, hexWord(value));
  });
  if (portCell !== null) setText(portCell, String(view.selectedPort));
  const cp = register("cp");
  if (cp !== currentRecord()) followCp(cp);
  showStack(view);
  cells.setRows(view.cells);
  showInterrupts(view.interrupts);
  showStatus(view);
  applyButtonStates();
}

function register(name: string): number {
  return latest?.registers[registerNames.indexOf(name)] ?? 0;
}

// sp names the next free cell; everything above it up to the last record has
// been pushed. A wild sp shows an empty stack rather than a guess.
function showStack(view: Inspection): void {
  const sp = register("sp");
  const bp = register("bp");
  const rows: [number, number][] = [];
  if (sp >= 0 && sp < view.memorySize) {
    for (let a = sp; a < view.memorySize; ++a) rows.push([a, operandAt(a)]);
  }
  const marks = new Map<number, string>();
  marks.set(sp, SP_MARK);
  marks.set(bp, marks.has(bp) ? `${marks.get(bp)} ${BP_MARK}` : BP_MARK);
  stack.setRows(rows, marks);
}

function showStatus(view: Inspection): void {
  let text: string;
  if (view.running) {
    text = view.speed > 0 ? fillIn(RUNNING_AT_SPEED, view.speed) : RUNNING_AT_FULL_SPEED;
  } else {
    text = haltText(view.halt, view.faultReport, register("cp"));
  }
  text += STATUS_SEPARATOR + fillIn(STEPS_RUN, view.steps);
  // During a slowed run the count changes with every instruction.
  if (!view.running) text += STATUS_SEPARATOR + fillIn(STEPS_TO_UNDO, view.undoDepth);
  setText(status, text);
  status.classList.toggle("inspector-fault", !view.running && view.halt === HaltReason.Fault);
}

function applyButtonStates(): void {
  const idle = isIdle();
  commands.step.disabled = !idle;
  commands.stepBack.disabled = !idle || (latest?.undoDepth ?? 0) === 0;
  commands.run.disabled = !idle;
  commands.stop.disabled = !isRunning();
}

// Asks for a copy of the machine at most once a frame, and only one at a time.
function frame(): void {
  frameQueued = false;
  if (!shown) return;
  if (!asked) {
    asked = true;
    send({ type: "inspect" });
  }
  queueFrame();
}

function queueFrame(): void {
  if (frameQueued) return;
  frameQueued = true;
  requestAnimationFrame(frame);
}

const selectedSpeed = () => Number(speedSelect.value);

// Breakpoints and a slowed speed belong to the inspector: with it hidden, the
// main window's Run must not stop or crawl for reasons nobody sees. They come
// back when it is shown again.
function setShown(show: boolean): void {
  if (show === shown) return;
  shown = show;
  pane.hidden = !show;
  opener.setAttribute("aria-expanded", String(show));
  send({ type: "breakpoints", addresses: show ? breakpointList() : [] });
  send({ type: "speed", speed: show ? selectedSpeed() : 0 });
  if (show) {
    redraw();
    queueFrame();
  }
}

const toggleInspector = () => setShown(!shown);

function step(): void {
  if (!shown || !isIdle()) return;
  runStarted();
  send({ type: "step" });
}

function stepBack(): void {
  if (!shown || !isIdle()) return;
  send({ type: "stepBack" });
}

function runToBreakpoint(): void {
  if (!shown || !isIdle()) return;
  // The main window's own run, so that its buttons follow and its Stop works.
  runStarted();
  send({ type: "run" });
}

function stopRun(): void {
  if (isRunning()) send({ type: "stop" });
}

onBreakpointsChanged(() => {
  if (shown) send({ type: "breakpoints", addresses: breakpointList() });
});
speedSelect.addEventListener("change", () => {
  if (shown) send({ type: "speed", speed: selectedSpeed() });
});
opener.addEventListener("click", toggleInspector);
close.addEventListener("click", () => setShown(false));

// The desktop's shortcuts; F5 would reload the page, so it is taken only
// while the inspector is shown.
const KEYS: Record<string, () => void> = {
  F10: step,
  "Shift+F10": stepBack,
  F5: runToBreakpoint,
  "Shift+F5": stopRun,
};
document.addEventListener("keydown", (event) => {
  if (event.ctrlKey && !event.shiftKey && !event.altKey && event.key.toLowerCase() === "i") {
    event.preventDefault();
    toggleInspector();
    return;
  }
  if (!shown || event.ctrlKey || event.altKey || event.metaKey) return;
  const command = KEYS[(event.shiftKey ? "Shift+" : "") + event.key];
  if (command === undefined) return;
  event.preventDefault();
  command();
});

onStateChange(applyButtonStates);
onWorkerMessage((data) => {
  switch (data.type) {
    case "ready":
      registerNames = data.registerNames;
      setMnemonics(data.mnemonics);
      buildRegisters();
      applyButtonStates();
      return;
    case "inspection":
      // Taken in even when just hidden: the worker sends only what changed.
      asked = false;
      showInspection(data.inspection);
      return;
  }
});
