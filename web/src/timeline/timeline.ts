// The timeline beside the inspector: every lane of the run (Port A to D,
// which expand into their bits, port 0, each interrupt line entered, the
// ticks and delays, the end) on a canvas over a time axis in milliseconds,
// with each lane's value at the cursor and the events around it as text.
// While no run is in progress a click (or Enter) travels there: the machine,
// and so the inspector and the panels, are put at that moment, and the
// editor's cursor follows the record at cp. "Save VCD…" downloads the run's
// value change dump.
//
// The model is the page's own Timeline (model.ts), fed the events the worker
// posts while the pane is shown; the canvas is painted from it at most once
// a frame, and only when something changed.
import { element, setText } from "../elements";
import { filePart, currentSource, isIdle, isRunning, onStateChange } from "../main_window";
import { TravelOutcome } from "../protocol";
import { onWorkerMessage, send } from "../worker_link";
import { type TimelineActions, attachInput } from "./input";
import { type CursorValue, type Lane, LaneKind, type TimelineModel, sameLane, timelineModel } from "./model";
import { AXIS_HEIGHT, type Colours, laneHeight, paint, readColours } from "./painter";
import { TimeWindow } from "./time_window";
import {
  CURSOR_AT,
  EVENTS_NAME,
  FIT_BUTTON,
  NO_RUN,
  OPEN_BUTTON,
  SAVE_VCD_BUTTON,
  SAVE_VCD_TITLE,
  TRAVEL_BEFORE_EARLIEST,
  TRAVEL_BEYOND_END,
  TRAVEL_WHILE_RUNNING,
} from "../generated/timeline_texts";
import { fillIn } from "../texts";

// The texts the desktop's timeline shows too come from the timeline's table.
const TITLE = OPEN_BUTTON;
const CANVAS_LABEL =
  "Timeline of the run: the arrow keys move the cursor, + and \u2212 zoom, and Enter, while no run is in " +
  "progress, puts the machine at the cursor";
const EVENTS_TITLE = EVENTS_NAME;
const VALUES_LABEL = "Each lane's value at the cursor";
const NO_EVENTS = NO_RUN;
const HINT = "Wheel or pinch to zoom, drag to pan; click a moment while no run is in progress to go there.";
// Events listed on either side of the cursor.
const EVENTS_EACH_SIDE = 4;

const milliseconds = (timeUs: number) => (timeUs / 1000).toFixed(3);
const positionText = (timeUs: number, step: number) => fillIn(CURSOR_AT, milliseconds(timeUs), step);

function travelNote(outcome: TravelOutcome, limit: number, step: number): string {
  switch (outcome) {
    case TravelOutcome.Done:
      return `The machine is at step ${step}.`;
    case TravelOutcome.Running:
      return TRAVEL_WHILE_RUNNING;
    case TravelOutcome.BeforeEarliest:
      return fillIn(TRAVEL_BEFORE_EARLIEST, limit);
    case TravelOutcome.BeyondEnd:
      return fillIn(TRAVEL_BEYOND_END, limit);
  }
}

function button(text: string, className: string, label?: string): HTMLButtonElement {
  const made = element("button", className, text);
  made.type = "button";
  if (label !== undefined) {
    made.setAttribute("aria-label", label);
    made.title = label;
  }
  return made;
}

// ---- The pane.

const pane = document.getElementById("timeline-pane") as HTMLElement;
pane.setAttribute("aria-labelledby", "timeline-title");

const titleBar = element("div", "window-title timeline-title");
const title = element("span", "", TITLE);
title.id = "timeline-title";
const close = button("\u00d7", "timeline-close", "Close the timeline");
titleBar.append(title, close);

const fitButton = button(FIT_BUTTON, "timeline-command");
fitButton.title = "Show the whole run, and follow it as it goes on";
const zoomIn = button("+", "timeline-command timeline-zoom", "Zoom in");
const zoomOut = button("\u2212", "timeline-command timeline-zoom", "Zoom out");
const saveButton = button(SAVE_VCD_BUTTON, "timeline-command");
saveButton.title = SAVE_VCD_TITLE;
const position = element("span", "timeline-position");
const controls = element("div", "timeline-controls");
controls.append(fitButton, zoomOut, zoomIn, saveButton, position);

// What travel and saving came to.
const note = element("p", "timeline-note");
note.setAttribute("role", "status");

// The lanes: their names and values at the cursor beside the canvas, row for row.
const names = element("div", "timeline-names");
names.setAttribute("role", "list");
names.setAttribute("aria-label", VALUES_LABEL);
const axisCorner = element("div", "timeline-corner", "ms");
axisCorner.setAttribute("aria-hidden", "true");
axisCorner.style.height = `${AXIS_HEIGHT}px`;
names.append(axisCorner);
const canvas = element("canvas", "timeline-canvas");
canvas.tabIndex = 0;
canvas.setAttribute("role", "slider");
canvas.setAttribute("aria-label", CANVAS_LABEL);
canvas.setAttribute("aria-orientation", "horizontal");
const track = element("div", "timeline-track");
track.append(canvas);
const lanesPart = element("div", "timeline-lanes");
lanesPart.append(names, track);

const hint = element("p", "timeline-hint", HINT);

// What the colours say: who changed a value, and the two lines across the lanes.
const KEYS: [string, string][] = [
  ["out", "The program's OUT"],
  ["input", "The user's input"],
  ["start", "Start value"],
  ["answer", "Port 0's answer"],
  ["line", "In a handler"],
  ["cursor", "Cursor"],
  ["machine", "Where the machine is"],
];
const legend = element("p", "timeline-legend");
for (const [name, text] of KEYS) {
  const swatch = element("span", `timeline-swatch timeline-swatch-${name}`);
  swatch.setAttribute("aria-hidden", "true");
  const key = element("span", "timeline-key");
  key.append(swatch, text);
  legend.append(key);
}

const eventsPart = element("div", "timeline-events");
const eventsHeading = element("h3", "timeline-heading", EVENTS_TITLE);
eventsHeading.id = "timeline-events-title";
const eventList = element("ol", "timeline-event-list");
eventList.setAttribute("aria-labelledby", eventsHeading.id);
eventsPart.append(eventsHeading, eventList);

pane.append(titleBar, controls, note, lanesPart, legend, hint, eventsPart);

// The show/hide button beside the inspector's.
const opener = element("button", "timeline-open", TITLE);
opener.type = "button";
opener.title = "Show or hide the timeline";
opener.setAttribute("aria-controls", "timeline-pane");
opener.setAttribute("aria-expanded", "false");
document.querySelector(".inspector-open-line")?.append(opener);

// ---- State.

let model: TimelineModel | null = null;
let shown = false;
let workerReady = false;
const viewed = new TimeWindow();
// The cursor's time; null while it stays at the run's end.
let cursorUs: number | null = null;
// Where the machine is, as travel and the inspector's copies tell; null
// while a run goes on or nothing told.
let machineStep: number | null = null;
let lanes: Lane[] = [];
const rows: { element: HTMLElement; value: HTMLElement; expander: HTMLButtonElement | null }[] = [];
let colours: Colours = readColours(pane);
let font = "";
let canvasWidth = 0;
let dirty = true;
let frameQueued = false;

// Whoever follows travel: told the source line of the record at cp.
const travelListeners: ((line: number) => void)[] = [];
export function onTravelled(listener: (line: number) => void): void {
  travelListeners.push(listener);
}

function invalidate(): void {
  dirty = true;
  if (!shown || frameQueued) return;
  frameQueued = true;
  requestAnimationFrame(frame);
}

function frame(): void {
  frameQueued = false;
  if (!shown || !dirty || model === null) return;
  dirty = false;
  render(model);
}

// ---- Rendering.

function rebuildRows(next: Lane[]): void {
  lanes = next;
  for (const row of rows) row.element.remove();
  rows.length = 0;
  for (const lane of lanes) {
    const row = element("div", lane.kind === LaneKind.PortBit ? "timeline-row timeline-row-bit" : "timeline-row");
    row.setAttribute("role", "listitem");
    row.style.height = `${laneHeight(lane)}px`;
    let expander: HTMLButtonElement | null = null;
    if (lane.kind === LaneKind.Port) {
      // Named without the triangle the style sheet puts before it.
      expander = button(lane.name, "timeline-expander", lane.name);
      expander.setAttribute("aria-expanded", String(lane.expanded));
      expander.title = lane.expanded ? `Show ${lane.name} as one value` : `Show ${lane.name}'s 32 bits`;
      const port = lane.index;
      const expanded = lane.expanded;
      expander.addEventListener("click", () => {
        model?.setExpanded(port, !expanded);
        invalidate();
      });
      row.append(expander);
    } else {
      row.append(element("span", "timeline-name", lane.name));
    }
    const value = element("span", "timeline-value");
    row.append(value);
    names.append(row);
    rows.push({ element: row, value, expander });
  }
}

function showValues(values: CursorValue[]): void {
  values.forEach((value, i) => {
    const row = rows[i];
    if (row !== undefined) setText(row.value, value.text);
  });
}

function showEvents(found: { before: string[]; after: string[] }, cursorText: string): void {
  const lines = [...found.before, null, ...found.after];
  if (found.before.length + found.after.length === 0) {
    eventList.replaceChildren(element("li", "timeline-event-empty", NO_EVENTS));
    return;
  }
  const items = lines.map((line) =>
    line === null ? element("li", "timeline-event-cursor", `Cursor: ${cursorText}`) : element("li", "", line),
  );
  const same =
    items.length === eventList.children.length &&
    items.every((item, i) => item.textContent === eventList.children[i].textContent);
  if (!same) eventList.replaceChildren(...items);
}

function render(current: TimelineModel): void {
  const next = current.lanes();
  const changed = (lane: Lane, i: number) => !sameLane(lane, lanes[i]) || lane.expanded !== lanes[i].expanded;
  if (next.length !== lanes.length || next.some(changed)) rebuildRows(next);
  const extent = current.extent();
  if (viewed.following) viewed.fit(extent);
  const cursor = cursorUs ?? extent?.lastUs ?? 0;
  const step = current.stepAt(cursor);
  const cursorText = positionText(cursor, step);

  const height = AXIS_HEIGHT + lanes.reduce((sum, lane) => sum + laneHeight(lane), 0);
  const ratio = window.devicePixelRatio || 1;
  const width = canvasWidth;
  canvas.style.height = `${height}px`;
  if (canvas.width !== Math.round(width * ratio) || canvas.height !== Math.round(height * ratio)) {
    canvas.width = Math.round(width * ratio);
    canvas.height = Math.round(height * ratio);
  }
  const context = canvas.getContext("2d");
  if (context !== null && width > 0) {
    paint(context, {
      model: current,
      lanes,
      window: viewed,
      runEndUs: extent?.lastUs ?? null,
      cursorUs: cursor,
      machineUs: machineStep === null ? null : current.timeOf(machineStep),
      colours,
      font,
      width,
      height,
      ratio,
    });
  }

  showValues(current.values(cursor));
  showEvents(current.eventsAround(cursor, EVENTS_EACH_SIDE, EVENTS_EACH_SIDE), cursorText);
  setText(position, `Cursor: ${cursorText}`);
  canvas.setAttribute("aria-valuemin", String(extent?.firstUs ?? 0));
  canvas.setAttribute("aria-valuemax", String(extent?.lastUs ?? 0));
  canvas.setAttribute("aria-valuenow", String(Math.round(cursor)));
  canvas.setAttribute("aria-valuetext", cursorText);
  saveButton.disabled = extent === null;
}

// ---- Input.

const viewWidth = () => Math.max(canvasWidth, 1);

function setCursor(timeUs: number): void {
  const extent = model?.extent() ?? null;
  const first = extent?.firstUs ?? 0;
  const last = extent?.lastUs ?? 0;
  cursorUs = Math.min(Math.max(timeUs, first), last);
  viewed.reveal(cursorUs);
  invalidate();
}

function travelTo(timeUs: number): void {
  if (model === null || !isIdle()) return;
  send({ type: "travel", step: model.stepAt(timeUs) });
}

const actions: TimelineActions = {
  zoomAt: (factor, x) => {
    viewed.zoom(factor, viewed.timeAt(x, viewWidth()));
    invalidate();
  },
  panBy: (pixels) => {
    viewed.pan((pixels / viewWidth()) * viewed.span);
    invalidate();
  },
  clickAt: (x) => {
    setCursor(viewed.timeAt(x, viewWidth()));
    if (cursorUs !== null) travelTo(cursorUs);
  },
  moveCursor: (share) => {
    const extent = model?.extent() ?? null;
    setCursor((cursorUs ?? extent?.lastUs ?? 0) + share * viewed.span);
  },
  cursorToStart: () => setCursor(model?.extent()?.firstUs ?? 0),
  cursorToEnd: () => {
    cursorUs = null;
    const end = model?.extent()?.lastUs;
    if (end !== undefined) viewed.reveal(end);
    invalidate();
  },
  zoomAtCursor: (factor) => {
    viewed.zoom(factor, cursorUs ?? model?.extent()?.lastUs ?? 0);
    invalidate();
  },
  travelToCursor: () => {
    const cursor = cursorUs ?? model?.extent()?.lastUs;
    if (cursor !== undefined) travelTo(cursor);
  },
};
attachInput(canvas, actions);

fitButton.addEventListener("click", () => {
  viewed.following = true;
  invalidate();
});
zoomIn.addEventListener("click", () => actions.zoomAtCursor(1 / 1.5));
zoomOut.addEventListener("click", () => actions.zoomAtCursor(1.5));

// ---- "Save VCD…": the worker writes the dump; the page hands it to the
// browser as a download.

let downloadUrl: string | null = null;

function dumpName(): string {
  const name = currentSource()?.name;
  const base = name === undefined ? "" : filePart(name).replace(/\.[^.]*$/, "");
  return `${base === "" ? "run" : base}.vcd`;
}

function download(bytes: ArrayBuffer): void {
  if (bytes.byteLength === 0) {
    setText(note, "The value change dump could not be written.");
    return;
  }
  // The previous download has long started: its address can go.
  if (downloadUrl !== null) URL.revokeObjectURL(downloadUrl);
  downloadUrl = URL.createObjectURL(new Blob([bytes], { type: "text/plain" }));
  const link = element("a");
  link.href = downloadUrl;
  link.download = dumpName();
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  setText(note, `Saved the run as ${link.download}.`);
}

saveButton.addEventListener("click", () => send({ type: "valueChangeDump" }));

// ---- Shown or hidden, sizes and colours.

function setShown(show: boolean): void {
  if (show === shown) return;
  shown = show;
  pane.hidden = !show;
  opener.setAttribute("aria-expanded", String(show));
  if (workerReady) send({ type: "watchEvents", on: show });
  if (show) {
    measure();
    invalidate();
  }
}

function measure(): void {
  canvasWidth = track.clientWidth;
  colours = readColours(pane);
  font = `11px ${getComputedStyle(pane).fontFamily}`;
  invalidate();
}

opener.addEventListener("click", () => setShown(!shown));
close.addEventListener("click", () => setShown(false));
new ResizeObserver(measure).observe(track);
window.matchMedia("(prefers-color-scheme: dark)").addEventListener("change", measure);

// ---- The worker's news.

onStateChange(() => {
  // A run starts from where the machine is and ends at its end.
  if (isRunning()) machineStep = null;
  invalidate();
});

onWorkerMessage((data) => {
  switch (data.type) {
    case "ready":
      workerReady = true;
      if (shown) send({ type: "watchEvents", on: true });
      return;
    case "events":
      void timelineModel.then((current) => {
        if (data.reset) current.clear();
        if (data.newRecord) {
          cursorUs = null;
          machineStep = null;
          viewed.following = true;
        }
        current.add(data.words);
        invalidate();
      });
      return;
    case "travelled":
      setText(note, travelNote(data.outcome, data.limit, data.step));
      if (data.outcome !== TravelOutcome.Done) return;
      machineStep = data.step;
      invalidate();
      for (const listener of travelListeners) listener(data.line);
      return;
    case "halted":
      machineStep = null;
      invalidate();
      return;
    case "inspection": {
      // Between runs the inspector's copy says where the machine is, also
      // after a step or a step back.
      const step = data.inspection.running ? null : data.inspection.steps;
      if (step === machineStep) return;
      machineStep = step;
      invalidate();
      return;
    }
    case "valueChangeDump":
      download(data.bytes);
      return;
  }
});

void timelineModel.then((current) => {
  model = current;
  invalidate();
});

// For scripts that drive the page, as its tests do: the model the canvas is
// painted from, and the stretch of time it shows across its width in CSS
// pixels, so that they can ask what is shown and point at a moment.
Object.defineProperty(window, "tavrinTimeline", {
  value: Object.freeze({
    model: () => model,
    shown: () => ({ firstUs: viewed.firstUs, lastUs: viewed.lastUs, width: canvasWidth }),
  }),
});
