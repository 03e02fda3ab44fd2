// What a slice ends on besides the run's end: port 0's dialog and message
// box, which the page shows, and the delay port's wait. The run goes on
// after the page has answered or the time is up; the page never waits for
// the worker.
import * as heap from "../heap";
import { Halt } from "../protocol";
import { core, latin1At, post, withBytes } from "./core";
import { publish } from "./panels";
import { wakeableWait } from "./waits";

let answered: ((text: string | null) => void) | null = null;
let closed: (() => void) | null = null;
let waited: (() => void) | null = null;

function askUser(): Promise<string | null> {
  post({
    type: "ask",
    title: latin1At(core._tavrin_pending_title()),
    message: latin1At(core._tavrin_pending_text()),
    initial: latin1At(core._tavrin_pending_default()),
  });
  return new Promise((resolve) => (answered = resolve));
}

function tellUser(): Promise<void> {
  post({ type: "tell", text: latin1At(core._tavrin_pending_text()) });
  return new Promise((resolve) => (closed = resolve));
}

// The delay port's wait, which Stop cuts short.
const delay = (milliseconds: number) => wakeableWait(milliseconds, (wake) => (waited = wake));

// Carries out what the slice ended on; false when a stop request came
// meanwhile, which ends the run after the request as after any instruction.
export async function serve(request: Halt, stopWanted: () => boolean): Promise<boolean> {
  publish(true);
  if (request === Halt.Ask) {
    const answer = await askUser();
    if (answer === null) {
      core._tavrin_answer(0);
    } else {
      withBytes(heap.latin1Bytes(answer), (pointer) => core._tavrin_answer(pointer));
    }
  } else if (request === Halt.Tell) {
    await tellUser();
  } else if (!stopWanted()) {
    await delay(core._tavrin_pending_delay());
  }
  return !stopWanted();
}

// The page's answer to the dialog.
export function answerAsked(text: string | null): void {
  const answer = answered;
  answered = null;
  answer?.(text);
}

// The page closed the message box.
export function messageClosed(): void {
  const close = closed;
  closed = null;
  close?.();
}

// Stop: the delay ends at once.
export function cutDelay(): void {
  waited?.();
}
