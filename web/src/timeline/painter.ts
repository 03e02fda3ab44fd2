// Paints the timeline's canvas: the time axis in milliseconds, then each lane
// in its row (ports and port 0 as buses with their values, an expanded port's
// bits as waveforms, a line's handler as spans as high as its depth, ticks
// and delays as marks, the end as a flag), the stretch after the run's end,
// the machine's place and the cursor. The colours are the style sheet's
// (custom properties on the pane), so that both colour schemes hold.
import { RunEventKind } from "../generated/module_interface";
import { type Drawing, type Drawn, type Lane, LaneKind, type TimelineModel } from "./model";
import type { TimeWindow } from "./time_window";

export const AXIS_HEIGHT = 24;
// Taller for a finger, which taps a port's name to expand it.
const LANE_HEIGHT = window.matchMedia("(pointer: coarse)").matches ? 34 : 26;
const BIT_LANE_HEIGHT = 16;
export const laneHeight = (lane: Lane) => (lane.kind === LaneKind.PortBit ? BIT_LANE_HEIGHT : LANE_HEIGHT);

const COLOUR_NAMES = [
  "background",
  "axis",
  "text",
  "grid",
  "separator",
  "out",
  "input",
  "start",
  "answer",
  "line",
  "tick",
  "delay",
  "stop",
  "fault",
  "busy",
  "cursor",
  "machine",
  "beyond",
] as const;
export type Colours = Record<(typeof COLOUR_NAMES)[number], string>;

export function readColours(element: HTMLElement): Colours {
  const style = getComputedStyle(element);
  const colours = {} as Colours;
  for (const name of COLOUR_NAMES) colours[name] = style.getPropertyValue(`--timeline-${name}`).trim() || "#888";
  return colours;
}

export interface Scene {
  model: TimelineModel;
  lanes: Lane[];
  window: TimeWindow;
  runEndUs: number | null; // the last event's time; null for an empty run
  cursorUs: number;
  machineUs: number | null; // where travel put the machine; null at the run's end
  colours: Colours;
  font: string;
  width: number; // CSS pixels
  height: number;
  ratio: number; // device pixels per CSS pixel
}

// "12.5": a time in milliseconds with as many decimals as the axis's step needs.
export function millisecondsAt(timeUs: number, stepUs: number): string {
  const decimals = Math.max(0, Math.min(3, Math.ceil(-Math.log10(stepUs / 1000) - 1e-9)));
  return (timeUs / 1000).toFixed(decimals);
}

// The axis's step: 1, 2 or 5 times a power of ten microseconds, at least
// `least` pixels apart.
function axisStep(window: TimeWindow, width: number, least: number): number {
  const raw = (window.span / width) * least;
  const power = 10 ** Math.floor(Math.log10(Math.max(raw, 1)));
  for (const factor of [1, 2, 5, 10]) if (power * factor >= raw) return power * factor;
  return power * 10;
}

function kindColour(kind: RunEventKind, colours: Colours): string {
  switch (kind) {
    case RunEventKind.PortWrite:
      return colours.out;
    case RunEventKind.PortInput:
      return colours.input;
    case RunEventKind.Answer:
      return colours.answer;
    case RunEventKind.Fault:
      return colours.fault;
    case RunEventKind.Stop:
      return colours.stop;
    case RunEventKind.Tick:
      return colours.tick;
    case RunEventKind.Delay:
      return colours.delay;
    case RunEventKind.Enter:
    case RunEventKind.Return:
      return colours.line;
    default:
      return colours.start;
  }
}

// The stretches of a lane's value between its changes, and its busy stretches,
// in CSS pixels; a value holds up to the run's end.
interface Stretch {
  from: number;
  to: number;
  value: number;
  kind: RunEventKind;
}

function stretches(drawing: Drawing, scene: Scene): { values: Stretch[]; busy: Drawn[] } {
  const { window, width } = scene;
  const x = (t: number) => window.xOf(t, width);
  const end = scene.runEndUs === null ? -Infinity : x(scene.runEndUs);
  const values: Stretch[] = [];
  const busy: Drawn[] = [];
  let open: Stretch | null = drawing.before
    ? { from: -1, to: 0, value: drawing.before.value, kind: drawing.before.kind }
    : null;
  for (const entry of drawing.entries) {
    const at = x(entry.changes > 1 ? entry.firstUs : entry.timeUs);
    if (open !== null) values.push({ ...open, to: at });
    if (entry.changes > 1) busy.push(entry);
    open = { from: x(entry.timeUs), to: 0, value: entry.value, kind: entry.kind };
  }
  if (open !== null) values.push({ ...open, to: Math.max(open.from, Math.min(end, width + 1)) });
  return { values, busy };
}

function paintBusy(context: CanvasRenderingContext2D, busy: Drawn[], top: number, height: number, scene: Scene): void {
  context.fillStyle = scene.colours.busy;
  for (const entry of busy) {
    const from = scene.window.xOf(entry.firstUs, scene.width);
    const to = scene.window.xOf(entry.timeUs, scene.width);
    context.fillRect(from, top + 3, Math.max(to - from, 1), height - 6);
  }
}

// A bus: a band between two lines, pinched at each change, with the value
// written in it where it fits.
function paintBus(context: CanvasRenderingContext2D, drawing: Drawing, top: number, height: number, scene: Scene): void {
  const { values, busy } = stretches(drawing, scene);
  const high = top + 4;
  const low = top + height - 4;
  const middle = (high + low) / 2;
  for (const stretch of values) {
    const from = Math.max(stretch.from, -2);
    const to = Math.min(stretch.to, scene.width + 2);
    if (to <= from) continue;
    const pinch = Math.min(3, (to - from) / 2);
    context.beginPath();
    context.moveTo(from, middle);
    context.lineTo(from + pinch, high);
    context.lineTo(to - pinch, high);
    context.lineTo(to, middle);
    context.lineTo(to - pinch, low);
    context.lineTo(from + pinch, low);
    context.closePath();
    const colour = kindColour(stretch.kind, scene.colours);
    context.globalAlpha = 0.22;
    context.fillStyle = colour;
    context.fill();
    context.globalAlpha = 1;
    context.strokeStyle = colour;
    context.stroke();
    const text = String(stretch.value);
    const room = Math.min(to, scene.width) - Math.max(from, 0) - 2 * pinch - 4;
    if (context.measureText(text).width <= room) {
      context.fillStyle = scene.colours.text;
      context.fillText(text, (Math.max(from, 0) + Math.min(to, scene.width)) / 2, middle);
    }
  }
  paintBusy(context, busy, top, height, scene);
}

// A bit: a waveform, high for 1.
function paintBit(context: CanvasRenderingContext2D, drawing: Drawing, top: number, height: number, scene: Scene): void {
  const { values, busy } = stretches(drawing, scene);
  const high = top + 3;
  const low = top + height - 3;
  let lastY: number | null = null;
  for (const stretch of values) {
    const y = stretch.value !== 0 ? high : low;
    context.strokeStyle = kindColour(stretch.kind, scene.colours);
    context.beginPath();
    if (lastY !== null && lastY !== y) {
      context.moveTo(stretch.from, lastY);
      context.lineTo(stretch.from, y);
    }
    context.moveTo(stretch.from, y);
    context.lineTo(stretch.to, y);
    context.stroke();
    lastY = y;
  }
  paintBusy(context, busy, top, height, scene);
}

// A line's handler: a span from its entry to its return, the higher the
// deeper it is nested (up to four), its depth written in it where it fits.
function paintDepth(context: CanvasRenderingContext2D, drawing: Drawing, top: number, height: number, scene: Scene): void {
  const { values, busy } = stretches(drawing, scene);
  const room = height - 6;
  for (const stretch of values) {
    if (stretch.value === 0 || stretch.to <= stretch.from) continue;
    const tall = (room * (1 + Math.min(stretch.value, 4))) / 5;
    context.fillStyle = scene.colours.line;
    context.fillRect(stretch.from, top + 3 + room - tall, Math.max(stretch.to - stretch.from, 1), tall);
    const text = String(stretch.value);
    if (context.measureText(text).width + 4 <= stretch.to - stretch.from && tall >= 12) {
      context.fillStyle = scene.colours.background;
      context.fillText(text, (stretch.from + stretch.to) / 2, top + 3 + room - tall / 2);
    }
  }
  paintBusy(context, busy, top, height, scene);
}

// Ticks as strokes across the row, delays as triangles.
function paintMarks(context: CanvasRenderingContext2D, drawing: Drawing, top: number, height: number, scene: Scene): void {
  for (const entry of drawing.entries) {
    if (entry.changes > 1) continue;
    const x = Math.round(scene.window.xOf(entry.timeUs, scene.width)) + 0.5;
    if (entry.kind === RunEventKind.Delay) {
      context.fillStyle = scene.colours.delay;
      context.beginPath();
      context.moveTo(x - 5, top + 4);
      context.lineTo(x + 5, top + 4);
      context.lineTo(x, top + height - 4);
      context.closePath();
      context.fill();
    } else {
      context.strokeStyle = scene.colours.tick;
      context.beginPath();
      context.moveTo(x, top + 4);
      context.lineTo(x, top + height - 4);
      context.stroke();
    }
  }
  paintBusy(context, drawing.entries.filter((entry) => entry.changes > 1), top, height, scene);
}

// STOP or the fault: a flag with its text.
function paintEnd(context: CanvasRenderingContext2D, drawing: Drawing, top: number, height: number, scene: Scene): void {
  const values = scene.model.values.bind(scene.model);
  const endLane = scene.lanes.findIndex((lane) => lane.kind === LaneKind.End);
  for (const entry of drawing.entries) {
    const x = Math.round(scene.window.xOf(entry.timeUs, scene.width)) + 0.5;
    const colour = kindColour(entry.kind, scene.colours);
    context.fillStyle = colour;
    context.fillRect(x - 1, top + 3, 3, height - 6);
    // Right of the flag, or left of it where the canvas ends first.
    const text = values(entry.timeUs)[endLane]?.text ?? "";
    const right = x + 5 + context.measureText(text).width <= scene.width;
    context.textAlign = right ? "left" : "right";
    context.fillText(text, right ? x + 5 : x - 4, top + height / 2);
    context.textAlign = "center";
  }
}

function paintAxis(context: CanvasRenderingContext2D, scene: Scene): void {
  const { window, width, colours } = scene;
  context.fillStyle = colours.axis;
  context.fillRect(0, 0, width, AXIS_HEIGHT);
  const step = axisStep(window, width, 90);
  context.strokeStyle = colours.grid;
  context.fillStyle = colours.text;
  context.textAlign = "left";
  for (let t = Math.ceil(window.firstUs / step) * step; t <= window.lastUs; t += step) {
    const x = Math.round(window.xOf(t, width)) + 0.5;
    context.beginPath();
    context.moveTo(x, AXIS_HEIGHT - 6);
    context.lineTo(x, scene.height);
    context.stroke();
    // A label that would run past the edge is left out; its tick stays.
    const label = `${millisecondsAt(t, step)} ms`;
    if (x + 3 + context.measureText(label).width <= width) context.fillText(label, x + 3, AXIS_HEIGHT / 2 - 2);
  }
  context.textAlign = "center";
}

function paintLine(context: CanvasRenderingContext2D, x: number, colour: string, scene: Scene, dashed: boolean): void {
  const at = Math.round(x) + 0.5;
  context.strokeStyle = colour;
  context.lineWidth = 1.5;
  context.setLineDash(dashed ? [4, 3] : []);
  context.beginPath();
  context.moveTo(at, 0);
  context.lineTo(at, scene.height);
  context.stroke();
  context.setLineDash([]);
  context.lineWidth = 1;
}

export function paint(context: CanvasRenderingContext2D, scene: Scene): void {
  const { width, height, ratio, colours, window } = scene;
  context.setTransform(ratio, 0, 0, ratio, 0, 0);
  context.fillStyle = colours.background;
  context.fillRect(0, 0, width, height);
  context.font = scene.font;
  context.textBaseline = "middle";
  context.textAlign = "center";
  context.lineWidth = 1;
  // After the run's end nothing is known yet.
  const end = scene.runEndUs === null ? 0 : Math.max(0, window.xOf(scene.runEndUs, width));
  if (end < width) {
    context.fillStyle = colours.beyond;
    context.fillRect(end, AXIS_HEIGHT, width - end, height - AXIS_HEIGHT);
  }
  paintAxis(context, scene);

  let top = AXIS_HEIGHT;
  const pixels = Math.max(1, Math.round(width));
  for (const lane of scene.lanes) {
    const rowHeight = laneHeight(lane);
    const drawing = scene.model.drawing(lane, window.firstUs, window.lastUs, pixels);
    context.save();
    context.beginPath();
    context.rect(0, top, width, rowHeight);
    context.clip();
    switch (lane.kind) {
      case LaneKind.Port:
      case LaneKind.Port0:
        paintBus(context, drawing, top, rowHeight, scene);
        break;
      case LaneKind.PortBit:
        paintBit(context, drawing, top, rowHeight, scene);
        break;
      case LaneKind.Line:
        paintDepth(context, drawing, top, rowHeight, scene);
        break;
      case LaneKind.Marks:
        paintMarks(context, drawing, top, rowHeight, scene);
        break;
      case LaneKind.End:
        paintEnd(context, drawing, top, rowHeight, scene);
        break;
    }
    context.restore();
    top += rowHeight;
    context.strokeStyle = colours.separator;
    context.beginPath();
    context.moveTo(0, top - 0.5);
    context.lineTo(width, top - 0.5);
    context.stroke();
  }

  if (scene.machineUs !== null) paintLine(context, window.xOf(scene.machineUs, width), colours.machine, scene, true);
  paintLine(context, window.xOf(scene.cursorUs, width), colours.cursor, scene, false);
}
