// The inspector beside the main window: the registers, the memory listing with
// the record at cp highlighted, the stack and the internal cells, refreshed at
// frame rate while it is shown, and the stepping, breakpoint and speed
// controls. The page asks the worker for a copy of the machine at most once a
// frame and only while the inspector is shown; the worker answers between two
// slices of a run with what changed.
import { isIdle, isRunning, onStateChange, runStarted } from "./main_window";
import { HaltReason, type Inspection } from "./protocol";
import { onWorkerMessage, send } from "./worker_link";

// The speeds offered, in instructions per second; 0 is full speed.
const SPEEDS = [0, 1, 10, 100, 1000];
const MEMORY_COLUMNS = ["Bp", "Address", "Opcode", "Mnemonic", "Operand", "Line", "Source"];
const NOTE =
  "Step back undoes up to 10 000 instructions run by stepping or at a slowed speed: registers, " +
  "memory, the selected port and the internal cells. Outputs already shown (port panels, " +
  "message boxes) stay shown.";

// "$0000002A": a word as eight hexadecimal digits, two's complement.
const hexWord = (value: number) => "$" + (value >>> 0).toString(16).toUpperCase().padStart(8, "0");

function haltText(halt: HaltReason, faultReport: string, cp: number): string {
  switch (halt) {
    case HaltReason.None:
      return `Ready; next is record ${cp}`;
    case HaltReason.Stop:
      return `Stopped at the STOP in record ${cp}`;
    case HaltReason.Fault:
      return `Machine fault: ${faultReport}`;
    case HaltReason.Request:
      return `Stopped by request before record ${cp}`;
    case HaltReason.StepLimit:
      return `Stepped; next is record ${cp}`;
    case HaltReason.Breakpoint:
      return `Breakpoint before record ${cp}`;
  }
  return "";
}

function element<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  className = "",
  text = "",
): HTMLElementTagNameMap[K] {
  const made = document.createElement(tag);
  if (className !== "") made.className = className;
  if (text !== "") made.textContent = text;
  return made;
}

function setText(node: HTMLElement, text: string): void {
  if (node.textContent !== text) node.textContent = text;
}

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
    const made = table([keyTitle, "Decimal", "Hex", ""], label);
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
const title = element("span", "", "Tavrin Inspector");
title.id = "inspector-title";
const close = element("button", "inspector-close", "\u00d7");
close.type = "button";
close.setAttribute("aria-label", "Close the inspector");
close.title = "Close the inspector (Ctrl+I)";
titleBar.append(title, close);

// The controls: one row of buttons with the speed at its end.
const commands = {
  step: button("Step", "F10", () => step()),
  stepBack: button("Step back", "Shift+F10", () => stepBack()),
  run: button("Run to breakpoint", "F5", () => runToBreakpoint()),
  stop: button("Stop", "Shift+F5", () => stopRun()),
};
const speedLabel = element("label", "inspector-speed-label", "Speed:");
speedLabel.htmlFor = "inspector-speed";
const speedSelect = element("select", "inspector-speed");
speedSelect.id = "inspector-speed";
for (const speed of SPEEDS) {
  speedSelect.add(new Option(speed === 0 ? "Full speed" : `${speed} instructions/s`, String(speed)));
}
const controls = element("div", "inspector-controls");
controls.append(commands.step, commands.stepBack, commands.run, commands.stop, speedLabel, speedSelect);

// Not a live region: during a run it changes every frame.
const status = element("div", "inspector-status");
status.id = "inspector-status";
const note = element("p", "inspector-note", NOTE);

// Registers, stack and cells on the left; the memory listing takes the rest.
const registers = section("Registers", "inspector-registers");
const registerTable = table(["", "Decimal", "Hex"], "Registers");
registers.append(registerTable.table);
const registerCells: { decimal: HTMLTableCellElement; hex: HTMLTableCellElement }[] = [];
let portCell: HTMLTableCellElement | null = null;

const stackPart = section("Stack (sp to the top of memory)", "inspector-stack");
const stack = new WordList("Address", "Stack");
stackPart.append(element("div", "inspector-scroll"));
stackPart.lastElementChild!.append(stack.element);
const cellsPart = section("Internal I/O cells used", "inspector-cells");
const cells = new WordList("Cell", "Internal I/O cells used");
cellsPart.append(element("div", "inspector-scroll"));
cellsPart.lastElementChild!.append(cells.element);

const left = element("div", "inspector-left");
left.append(registers, stackPart, cellsPart);

const memoryPart = section("Memory (double-click a record to set or clear a breakpoint)", "inspector-memory");
// The listing draws only the rows in view: a window of row elements over a
// body as tall as all records, filled anew as it scrolls or the machine
// changes. A refresh during a run then touches a few dozen rows, not a
// thousand. Every row has the same height, so a record's place is known
// without asking the layout.
// Taller for a finger, whose tap on a row's Bp cell sets a breakpoint.
const ROW_PX = window.matchMedia("(pointer: coarse)").matches ? 26 : 16;
const listing = element("div", "inspector-listing");
listing.setAttribute("role", "table");
listing.setAttribute("aria-label", "Memory");
const listingHead = element("div", "inspector-row inspector-listing-head");
listingHead.setAttribute("role", "row");
for (const column of MEMORY_COLUMNS) {
  const heading = element("span", "", column);
  heading.setAttribute("role", "columnheader");
  listingHead.append(heading);
}
const listingBody = element("div", "inspector-listing-body");
listingBody.setAttribute("role", "rowgroup");
listingBody.style.setProperty("--inspector-row-height", `${ROW_PX}px`);
listing.append(listingHead, listingBody);
// The row elements of the window, reused; the first shows record windowFirst.
const windowRows: HTMLElement[] = [];
let windowFirst = 0;
const memoryScroll = element("div", "inspector-scroll inspector-memory-scroll");
memoryScroll.append(listing);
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

// What the page knows of the machine: the memory as (opcode, operand) pairs,
// the sources and the breakpoints, which belong to the inspector.
let registerNames: string[] = [];
let mnemonics: string[] = [];
let memory = new Int32Array(0);
// The records the listing shows: memory holds (opcode, operand) pairs.
const recordCount = () => memory.length / 2;
let sources: { lines: number[]; texts: string[] } = { lines: [], texts: [] };
const breakpoints = new Set<number>();
let latest: Inspection | null = null;
let shownCp = -1;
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
  portRow.append(element("th", "", "I/O port"));
  portCell = portRow.insertCell();
  portCell.className = "inspector-number";
  portRow.insertCell();
}

function buildMemory(size: number): void {
  listing.setAttribute("aria-rowcount", String(size + 1));
  listingBody.style.height = `${size * ROW_PX}px`;
  shownCp = -1;
  chosenRecord = -1;
  renderWindow();
}

function newRow(): HTMLElement {
  const row = element("div", "inspector-row");
  row.setAttribute("role", "row");
  for (let c = 0; c < MEMORY_COLUMNS.length; ++c) {
    const cell = element("span");
    cell.setAttribute("role", "cell");
    row.append(cell);
  }
  // A row holds cells only; the breakpoint's switch sits inside its cell.
  const bp = element("span", "inspector-bp-switch");
  bp.setAttribute("role", "button");
  bp.title = "Click or double-click the record to set or clear a breakpoint";
  row.children[0].className = "inspector-bp";
  row.children[0].append(bp);
  return row;
}

// Fills the window's rows from the records in view.
function renderWindow(): void {
  const visible = Math.ceil(memoryScroll.clientHeight / ROW_PX) + 2;
  const wanted = Math.min(recordCount(), Math.max(visible, 40));
  while (windowRows.length < wanted) {
    const row = newRow();
    windowRows.push(row);
    listingBody.append(row);
  }
  while (windowRows.length > wanted) windowRows.pop()?.remove();
  windowFirst = Math.max(0, Math.min(Math.floor(memoryScroll.scrollTop / ROW_PX), recordCount() - wanted));
  windowRows.forEach((row, i) => showRecord(row, windowFirst + i));
}

const rowOf = (address: number) => windowRows[address - windowFirst];

const bpSwitch = (row: HTMLElement) => row.children[0].firstElementChild as HTMLElement;

function showRecord(row: HTMLElement, address: number): void {
  const cells = row.children as HTMLCollectionOf<HTMLElement>;
  if (row.dataset.address !== String(address)) {
    row.dataset.address = String(address);
    row.id = `inspector-record-${address}`;
    row.style.top = `${address * ROW_PX}px`;
    row.setAttribute("aria-rowindex", String(address + 2));
    bpSwitch(row).setAttribute("aria-label", `Breakpoint at record ${address}`);
    setText(cells[1], String(address));
  }
  const opcode = memory[2 * address];
  const operand = memory[2 * address + 1];
  setText(cells[2], String(opcode));
  setText(cells[3], mnemonics[opcode & 0xff] ?? "");
  setText(cells[4], String(operand));
  const line = sources.lines[address];
  setText(cells[5], line !== undefined && line > 0 ? String(line) : "");
  setText(cells[6], sources.texts[address] ?? "");
  const set = breakpoints.has(address);
  setText(bpSwitch(row), set ? "\u25cf" : "");
  bpSwitch(row).setAttribute("aria-pressed", String(set));
  row.classList.toggle("inspector-no-source", address >= sources.lines.length);
  row.classList.toggle("inspector-current", address === shownCp);
  row.classList.toggle("inspector-chosen", address === chosenRecord);
}

function showAddress(address: number): void {
  const row = rowOf(address);
  if (row !== undefined) showRecord(row, address);
}

let renderQueued = false;
memoryScroll.addEventListener("scroll", () => {
  if (renderQueued) return;
  renderQueued = true;
  requestAnimationFrame(() => {
    renderQueued = false;
    renderWindow();
  });
});

// Keeps the record at cp in view, scrolling the listing only.
function followCp(cp: number): void {
  const was = shownCp;
  shownCp = cp;
  showAddress(was);
  if (cp < 0 || cp >= recordCount()) return;
  scrollToRecord(cp);
  showAddress(cp);
}

function scrollToRecord(address: number): void {
  // Below the heading row, which stays at the top.
  const top = address * ROW_PX;
  const bottom = top + 2 * ROW_PX;
  const before = memoryScroll.scrollTop;
  if (top < before) {
    memoryScroll.scrollTop = top;
  } else if (bottom > before + memoryScroll.clientHeight) {
    memoryScroll.scrollTop = bottom - memoryScroll.clientHeight;
  }
  // Drawn at once, not a frame later, so that the row is there to be shown.
  if (memoryScroll.scrollTop !== before) renderWindow();
}

// From the keyboard: the listing takes the focus, the arrow keys (and Page
// Up/Down, Home, End) choose a record, Space or Enter sets or clears its
// breakpoint.
let chosenRecord = -1;
memoryScroll.tabIndex = 0;
// A group may name the record chosen in it (aria-activedescendant).
memoryScroll.setAttribute("role", "group");
memoryScroll.setAttribute("aria-label", "Memory: arrow keys choose a record, Space sets or clears its breakpoint");
function chooseRecord(address: number, scroll = true): void {
  if (recordCount() === 0) return;
  const was = chosenRecord;
  chosenRecord = Math.min(Math.max(address, 0), recordCount() - 1);
  showAddress(was);
  memoryScroll.setAttribute("aria-activedescendant", `inspector-record-${chosenRecord}`);
  if (scroll) scrollToRecord(chosenRecord);
  showAddress(chosenRecord);
}
// The first choice is cp's record if in view, else the first in view: taking
// the focus never scrolls (a click on a row takes it too).
memoryScroll.addEventListener("focus", () => {
  if (chosenRecord >= 0) return;
  const inView = shownCp >= windowFirst && shownCp < windowFirst + windowRows.length;
  chooseRecord(inView ? shownCp : Math.ceil(memoryScroll.scrollTop / ROW_PX), false);
});
memoryScroll.addEventListener("keydown", (event) => {
  const page = Math.max(1, Math.floor(memoryScroll.clientHeight / ROW_PX) - 2);
  const moves: Record<string, number> = {
    ArrowDown: chosenRecord + 1,
    ArrowUp: chosenRecord - 1,
    PageDown: chosenRecord + page,
    PageUp: chosenRecord - page,
    Home: 0,
    End: recordCount() - 1,
  };
  if (event.key in moves) {
    chooseRecord(moves[event.key]);
  } else if (event.key === " " || event.key === "Enter") {
    toggleBreakpoint(chosenRecord);
  } else {
    return;
  }
  event.preventDefault();
});

function showInspection(view: Inspection): void {
  latest = view;
  if (view.memorySize !== recordCount()) {
    memory = new Int32Array(2 * view.memorySize);
    buildMemory(view.memorySize);
  }
  if (view.sources !== null) sources = view.sources;
  if (view.memory !== null) memory.set(view.memory, 2 * view.memoryFirst);
  // Only the rows in view are drawn; each compares before it writes.
  if (view.sources !== null || view.memory !== null) {
    windowRows.forEach((row, i) => showRecord(row, windowFirst + i));
  }

  view.registers.forEach((value, i) => {
    const cell = registerCells[i];
    if (cell === undefined) return;
    setText(cell.decimal, String(value));
    setText(cell.hex, hexWord(value));
  });
  if (portCell !== null) setText(portCell, String(view.selectedPort));
  const cp = register("cp");
  if (cp !== shownCp) followCp(cp);
  showStack(view);
  cells.setRows(view.cells);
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
    for (let a = sp; a < view.memorySize; ++a) rows.push([a, memory[2 * a + 1]]);
  }
  const marks = new Map<number, string>();
  marks.set(sp, "\u2190 sp");
  marks.set(bp, marks.has(bp) ? `${marks.get(bp)} \u2190 bp` : "\u2190 bp");
  stack.setRows(rows, marks);
}

function showStatus(view: Inspection): void {
  let text: string;
  if (view.running) {
    text = view.speed > 0 ? `Running at ${view.speed} instructions/s` : "Running at full speed";
  } else {
    text = haltText(view.halt, view.faultReport, register("cp"));
  }
  text += `  \u00b7  ${view.steps} instructions`;
  // During a slowed run the count changes with every instruction.
  if (!view.running) text += `  \u00b7  ${view.undoDepth} to step back`;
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
  send({ type: "breakpoints", addresses: show ? [...breakpoints] : [] });
  send({ type: "speed", speed: show ? selectedSpeed() : 0 });
  if (show) {
    // Shown again, the listing may have lost its scroll position.
    renderWindow();
    if (shownCp >= 0) scrollToRecord(shownCp);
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

function toggleBreakpoint(address: number): void {
  if (address < 0 || address >= recordCount()) return;
  if (breakpoints.has(address)) breakpoints.delete(address);
  else breakpoints.add(address);
  showAddress(address);
  if (shown) send({ type: "breakpoints", addresses: [...breakpoints] });
}

// The record of a click, and whether it was on the Bp cell.
function clicked(event: Event): [number, boolean] | null {
  const target = event.target as HTMLElement;
  const row = target.closest<HTMLElement>(".inspector-row");
  if (row?.dataset.address === undefined) return null;
  return [Number(row.dataset.address), target.closest(".inspector-bp") !== null];
}

listingBody.addEventListener("click", (event) => {
  const at = clicked(event);
  if (at === null) return;
  chooseRecord(at[0], false);
  if (at[1]) toggleBreakpoint(at[0]);
});
listingBody.addEventListener("dblclick", (event) => {
  const at = clicked(event);
  // The Bp cell's two clicks have toggled it already.
  if (at !== null && !at[1]) toggleBreakpoint(at[0]);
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
      mnemonics = data.mnemonics;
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
