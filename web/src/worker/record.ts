// The run's record for the page's timeline: its events, posted with the
// panels' state while the page watches them (only what is new since the last
// post), travel to any step of the run, and the run's value change dump.
import {
  readDumpBytes,
  readRunEventsHeader,
  readTravelView,
  wordsOfRunEvents,
} from "../generated/module_interface";
import type { AnswerOf } from "../protocol";
import { core, post } from "./core";

// A post carries at most this many events, and during a run a publish sends
// at most a few posts, so that a flood of events does not hold the run up
// (the record keeps the latest of them); between runs every event goes at once.
const MOST_PER_POST = 1 << 15;
export const POSTS_WHILE_RUNNING = 2;
// The page's timeline holds at most about this many events: past it, the page
// starts again from the record's oldest kept event, so that a long flood of
// events does not fill the page's memory.
const MOST_ON_PAGE = 1 << 21;

let watching = false;
// The record's generation the page has, the number of the next event to
// post, and how many the page holds.
let generation = -1;
let next = 0;
let onPage = 0;

export function watchEvents(on: boolean): void {
  watching = on;
  if (on) postEvents(Infinity);
}

// Posts the events not yet posted, in at most `posts` posts. A record that
// took events back (a new record), or a page that holds too many, starts
// again from the record's oldest kept event, after a reset.
export function postEvents(posts: number): void {
  if (!watching) return;
  for (let sent = 0; sent < posts; ++sent) {
    let address = core._tavrin_run_events(next, MOST_PER_POST);
    let header = readRunEventsHeader(core, address);
    const newRecord = header.generation !== generation;
    const reset = newRecord || onPage >= MOST_ON_PAGE;
    if (reset) {
      generation = header.generation;
      next = header.first;
      onPage = 0;
      address = core._tavrin_run_events(next, MOST_PER_POST);
      header = readRunEventsHeader(core, address);
    }
    if (header.count === 0 && !reset) return;
    const words = wordsOfRunEvents(core, address).slice();
    next = header.from + header.count;
    onPage += header.count;
    post({ type: "events", reset, newRecord, words }, [words.buffer]);
    if (header.count < MOST_PER_POST) return;
  }
}

export function travel(step: number): AnswerOf<"travelled"> {
  const view = readTravelView(core, core._tavrin_travel(step));
  return { type: "travelled", outcome: view.outcome, limit: view.limit, step: view.step, line: view.line };
}

// The dump's bytes go to the page without a copy.
export function postValueChangeDump(): void {
  // A copy of the module's bytes: a buffer of its own.
  const bytes = readDumpBytes(core, core._tavrin_value_change_dump()).buffer as ArrayBuffer;
  post({ type: "valueChangeDump", bytes }, [bytes]);
}
