// The inspector's memory listing: every record with its opcode, mnemonic,
// operand and source, the record at cp highlighted, and the breakpoints, set
// or cleared with the mouse or from the keyboard. It holds what the page knows
// of the memory (the records as (opcode, operand) pairs, their sources) and
// the breakpoints, which belong to the inspector.
import { element, setText } from "./elements";
import {
  ADDRESS_COLUMN,
  BREAKPOINT_COLUMN,
  BREAKPOINT_MARK,
  MNEMONIC_COLUMN,
  OPCODE_COLUMN,
  OPERAND_COLUMN,
  SOURCE_COLUMN,
  SOURCE_LINE_COLUMN,
} from "./generated/shared_texts";
import type { Inspection } from "./protocol";

const MEMORY_COLUMNS = [
  BREAKPOINT_COLUMN,
  ADDRESS_COLUMN,
  OPCODE_COLUMN,
  MNEMONIC_COLUMN,
  OPERAND_COLUMN,
  SOURCE_LINE_COLUMN,
  SOURCE_COLUMN,
];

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
export const memoryScroll = element("div", "inspector-scroll inspector-memory-scroll");
memoryScroll.append(listing);

let mnemonics: string[] = [];
let memory = new Int32Array(0);
// The records the listing shows: memory holds (opcode, operand) pairs.
const recordCount = () => memory.length / 2;
let sources: { lines: number[]; texts: string[] } = { lines: [], texts: [] };
const breakpoints = new Set<number>();
let shownCp = -1;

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
  setText(bpSwitch(row), set ? BREAKPOINT_MARK : "");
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
export function followCp(cp: number): void {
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

export function setMnemonics(names: string[]): void {
  mnemonics = names;
}

// The memory of a copy of the machine: only what changed is drawn.
export function showMemory(view: Inspection): void {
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
}

// The operand of a record, as the stack shows it.
export const operandAt = (address: number) => memory[2 * address + 1];

// The record at cp last shown, -1 before any.
export const currentRecord = () => shownCp;

export const breakpointList = () => [...breakpoints];

// Shown again, the listing may have lost its scroll position.
export function redraw(): void {
  renderWindow();
  if (shownCp >= 0) scrollToRecord(shownCp);
}

// The breakpoints are changed by the user here; the inspector hands them on.
let breakpointsChanged: () => void = () => {};
export function onBreakpointsChanged(listener: () => void): void {
  breakpointsChanged = listener;
}

function toggleBreakpoint(address: number): void {
  if (address < 0 || address >= recordCount()) return;
  if (breakpoints.has(address)) breakpoints.delete(address);
  else breakpoints.add(address);
  showAddress(address);
  breakpointsChanged();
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
