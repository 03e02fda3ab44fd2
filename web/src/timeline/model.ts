// The timeline's model on the page: the Timeline of the page's own instance
// of the module (wasm/timeline_exports.cpp), fed the events the worker posts,
// and its answers read through the generated views. Times are microseconds
// of the run.
import type { TavrinModule } from "../tavrin_web.js";
import {
  LaneKind,
  LOGGED_EVENT_WORDS,
  type RunEventKind,
  readCursorValues,
  readEventLineTexts,
  readLaneDrawing,
  readTimelineExtent,
  readTimelineLanes,
} from "../generated/module_interface";
import { pageModule } from "../grammar";
import * as heap from "../heap";

export { LaneKind };

export interface Lane {
  kind: LaneKind;
  index: number; // the port (0 to 3) or the line
  bit: number; // of an expanded port's bit lane
  expanded: boolean; // a port shown as its bits
  name: string;
}

// A lane's change: its value from here on and what made it.
export interface Change {
  step: number;
  timeUs: number;
  value: number;
  kind: RunEventKind;
}

// One thing to draw: a change, or (changes > 1) a stretch too dense for its
// pixel, from firstUs to the change that ends it.
export interface Drawn extends Change {
  firstUs: number;
  changes: number;
}

export interface Drawing {
  before: Change | null; // in force where the window begins
  entries: Drawn[];
}

export interface CursorValue {
  change: Change | null; // none before the lane's first
  text: string;
}

export interface Extent {
  firstStep: number;
  firstUs: number;
  lastStep: number;
  lastUs: number;
}

export const sameLane = (a: Lane, b: Lane) => a.kind === b.kind && a.index === b.index && a.bit === b.bit;

export class TimelineModel {
  constructor(private readonly core: TavrinModule) {}

  clear(): void {
    this.core._tavrin_timeline_clear();
  }

  // LoggedEvents' words, as the worker posts them.
  add(words: Int32Array): void {
    const count = words.length / LOGGED_EVENT_WORDS;
    if (count === 0) return;
    const pointer = this.core._malloc(words.byteLength);
    try {
      this.core.HEAP32.set(words, pointer >> 2);
      this.core._tavrin_timeline_add(pointer, count);
    } finally {
      this.core._free(pointer);
    }
  }

  setExpanded(port: number, expanded: boolean): void {
    this.core._tavrin_timeline_set_expanded(port, expanded ? 1 : 0);
  }

  lanes(): Lane[] {
    return readTimelineLanes(this.core, this.core._tavrin_timeline_lanes()).lanes.map((lane) => ({
      kind: lane.kind as LaneKind,
      index: lane.index,
      bit: lane.bit,
      expanded: lane.expanded !== 0,
      name: heap.latin1At(this.core, lane.name),
    }));
  }

  // What to draw of a lane in [t0, t1) across `pixels` columns.
  drawing(lane: Lane, t0: number, t1: number, pixels: number): Drawing {
    const view = readLaneDrawing(
      this.core,
      this.core._tavrin_timeline_window(lane.kind, lane.index, lane.bit, Math.floor(t0), Math.ceil(t1), pixels),
    );
    return {
      before:
        view.hasBefore !== 0
          ? {
              step: view.beforeStep,
              timeUs: view.beforeUs,
              value: view.beforeValue,
              kind: view.beforeKind as RunEventKind,
            }
          : null,
      entries: view.entries.map((entry) => ({
        step: entry.step,
        timeUs: entry.timeUs,
        value: entry.value,
        kind: entry.kind as RunEventKind,
        firstUs: entry.firstUs,
        changes: entry.changes,
      })),
    };
  }

  // Every lane's value at a time, in the order of lanes().
  values(timeUs: number): CursorValue[] {
    return readCursorValues(this.core, this.core._tavrin_timeline_values(Math.floor(timeUs))).values.map(
      (value) => ({
        change:
          value.known !== 0
            ? { step: value.step, timeUs: value.timeUs, value: value.value, kind: value.changeKind as RunEventKind }
            : null,
        text: heap.latin1At(this.core, value.text),
      }),
    );
  }

  stepAt(timeUs: number): number {
    return this.core._tavrin_timeline_step_at(Math.floor(timeUs));
  }

  timeOf(step: number): number {
    return this.core._tavrin_timeline_time_of(step);
  }

  extent(): Extent | null {
    const view = readTimelineExtent(this.core, this.core._tavrin_timeline_extent());
    return view.known !== 0
      ? { firstStep: view.firstStep, firstUs: view.firstUs, lastStep: view.lastStep, lastUs: view.lastUs }
      : null;
  }

  // Up to `before` events at or before the time and `after` after it, as lines.
  eventsAround(timeUs: number, before: number, after: number): { before: string[]; after: string[] } {
    const view = readEventLineTexts(this.core, this.core._tavrin_timeline_events_around(Math.floor(timeUs), before, after));
    const lines = view.lines.map((line) => heap.latin1At(this.core, line.text));
    return { before: lines.slice(0, view.atOrBefore), after: lines.slice(view.atOrBefore) };
  }
}

export const timelineModel: Promise<TimelineModel> = pageModule.then((core) => new TimelineModel(core));
