// The panels' state for the page: posted only when a panel or the
// acknowledged input changed, at most every PUBLISH_MS during a run; the page
// paints at frame rate from the latest. The run's new events for the timeline
// go with it (record.ts).
import { BOARD_PORTS, readPanelView } from "../generated/module_interface";
import type { PanelView } from "../protocol";
import { core, latin1At, post } from "./core";
import { POSTS_WHILE_RUNNING, postEvents } from "./record";

const PUBLISH_MS = 12;

function readView(panel: number): PanelView {
  const view = readPanelView(core, core._tavrin_panel_view(panel));
  return { ...view, direct: latin1At(view.direct) };
}

const postedGeneration = new Array<number>(BOARD_PORTS).fill(-1);
let appliedSeq = 0;
let postedSeq = 0;
let lastPublish = 0;
let publishQueued = false;

// Posts what changed, and the run's new events; every panel and every event
// when forced (at the end of a run, and before its requests).
export function publish(force = false): void {
  postEvents(force ? Infinity : POSTS_WHILE_RUNNING);
  const panels: (PanelView | null)[] = [];
  let changed = appliedSeq !== postedSeq;
  for (let i = 0; i < BOARD_PORTS; ++i) {
    const generation = core._tavrin_panel_generation(i);
    if (generation === postedGeneration[i] && !force) {
      panels.push(null);
      continue;
    }
    postedGeneration[i] = generation;
    panels.push(readView(i));
    changed = true;
  }
  lastPublish = performance.now();
  if (!changed) return;
  postedSeq = appliedSeq;
  post({ type: "state", panels, ack: appliedSeq });
}

// During a run: publishes when the last was PUBLISH_MS ago.
export function publishDue(): void {
  if (performance.now() - lastPublish >= PUBLISH_MS) publish();
}

// The panel input numbered seq is applied: the next state acknowledges it.
// Input that arrives in a burst is answered by one state message.
export function acknowledge(seq: number): void {
  appliedSeq = seq;
  if (publishQueued) return;
  publishQueued = true;
  setTimeout(() => {
    publishQueued = false;
    publish();
  }, 0);
}
