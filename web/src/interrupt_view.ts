// The inspector's "Interrupts" section: the enabled and pending lines with
// their vectors, the nesting depth, the selected line, the timer, and "Raise",
// which raises a chosen line by hand as a port's input would.
import { element, setText } from "./elements";
import {
  CLASSIC_BOARD_LINES,
  INTERRUPTS_TITLE,
  LINE_COLUMN,
  LINE_PENDING,
  NESTING_DEPTH,
  NO_INTERRUPT_LINES,
  PENDING_COLUMN,
  RAISE_BUTTON,
  RAISE_TIP,
  SELECTED_LINE,
  TIMER_RUNNING,
  TIMER_STOPPED,
  VECTOR_COLUMN,
} from "./generated/shared_texts";
import type { Interrupts } from "./protocol";
import { fillIn } from "./texts";
import { send } from "./worker_link";

// The interrupt controller's lines: 0 to 511.
const LAST_LINE = 511;

export const interruptsPart = element("div", "inspector-section inspector-interrupts");
const heading = element("h3", "inspector-heading", INTERRUPTS_TITLE);
heading.id = "inspector-interrupts-title";
interruptsPart.setAttribute("role", "group");
interruptsPart.setAttribute("aria-labelledby", heading.id);

const depth = element("div", "inspector-interrupt-fact");
const selected = element("div", "inspector-interrupt-fact");
const timer = element("div", "inspector-interrupt-fact");
timer.id = "inspector-timer";

const raiseLine = element("input", "inspector-raise-line");
raiseLine.type = "number";
raiseLine.min = "0";
raiseLine.max = String(LAST_LINE);
raiseLine.value = "0";
raiseLine.id = "inspector-raise-line";
raiseLine.title = RAISE_TIP;
const raiseLabel = element("label", "", `${LINE_COLUMN}:`);
raiseLabel.htmlFor = raiseLine.id;
const raise = element("button", "inspector-raise-button", RAISE_BUTTON);
raise.type = "button";
raise.title = RAISE_TIP;
const raiseRow = element("div", "inspector-raise");
raiseRow.append(raiseLabel, raiseLine, raise);

// Each line as a row; the empty note stands in for an empty table.
const lineTable = element("table", "inspector-table inspector-lines");
lineTable.setAttribute("aria-label", INTERRUPTS_TITLE);
const headRow = lineTable.createTHead().insertRow();
for (const column of [LINE_COLUMN, VECTOR_COLUMN, PENDING_COLUMN]) headRow.append(element("th", "", column));
const lineRows = lineTable.createTBody();
const empty = element("p", "inspector-interrupt-empty");
const scroll = element("div", "inspector-scroll");
scroll.append(lineTable, empty);
interruptsPart.append(heading, depth, selected, timer, raiseRow, scroll);

// The line typed, or null while it is none of 0 to 511.
function chosenLine(): number | null {
  const line = Number(raiseLine.value);
  return raiseLine.value.trim() !== "" && Number.isInteger(line) && line >= 0 && line <= LAST_LINE ? line : null;
}

let extended = false;
function applyRaiseState(): void {
  raise.disabled = !extended || chosenLine() === null;
}
raiseLine.addEventListener("input", applyRaiseState);
raise.addEventListener("click", () => {
  const line = chosenLine();
  if (extended && line !== null) send({ type: "raise", line });
});
raiseLine.addEventListener("keydown", (event) => {
  if (event.key === "Enter") raise.click();
});

export function showInterrupts(view: Interrupts): void {
  extended = view.extended;
  applyRaiseState();
  raiseLine.disabled = !extended;
  setText(depth, fillIn(NESTING_DEPTH, view.depth));
  setText(selected, fillIn(SELECTED_LINE, view.selectedLine));
  setText(timer, view.period > 0 ? fillIn(TIMER_RUNNING, view.period, view.timeToTick) : TIMER_STOPPED);
  for (const fact of [depth, selected, timer]) fact.hidden = !extended;
  const rows = extended ? view.lines : [];
  while (lineRows.rows.length > rows.length) lineRows.deleteRow(-1);
  while (lineRows.rows.length < rows.length) {
    const row = lineRows.insertRow();
    for (let c = 0; c < 3; ++c) row.insertCell();
  }
  rows.forEach(({ line, vector, pending }, i) => {
    const cells = lineRows.rows[i].cells;
    setText(cells[0], String(line));
    setText(cells[1], String(vector));
    setText(cells[2], pending ? LINE_PENDING : "");
  });
  lineTable.hidden = rows.length === 0;
  empty.hidden = rows.length > 0;
  setText(empty, extended ? NO_INTERRUPT_LINES : CLASSIC_BOARD_LINES);
}
