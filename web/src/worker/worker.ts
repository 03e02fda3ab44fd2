// The controller's thread in the browser: loads the WebAssembly core
// (core.ts) and answers the page's messages, each as the table of messages
// names (WorkerMessages in protocol.ts). The run goes on in pieces
// (run.ts), between which the messages arrive; a piece that ends on port 0
// or the delay port leaves a request (requests.ts); the panels' state goes
// to the page as it changes (panels.ts), with the run's events for the
// timeline, which also travels and has the run's value change dump written
// (record.ts), and the inspector gets copies of the machine (inspection.ts).
import * as heap from "../heap";
import { type AnswerTo, type MessageOf, type PanelLayout, type ToWorker, TravelOutcome, type WorkerMessages } from "../protocol";
import { core, latin1At, post, withBytes } from "./core";
import { inspect, sourcesChanged } from "./inspection";
import { acknowledge, publish } from "./panels";
import { postEvents, postValueChangeDump, travel, watchEvents } from "./record";
import { answerAsked, messageClosed } from "./requests";
import { chooseBoard, forgetStopBetweenPieces, isRunning, setSpeed, startRun, stop } from "./run";

// What each message does; an answer it returns is posted at once, the others
// come later or not at all, as the table says.
type Handlers = { [K in keyof WorkerMessages]: (message: MessageOf<K>) => AnswerTo<K> | void };

// The machine was put at another step (step back, travel): the panels show
// that step's values, and the run it ended is forgotten.
function moved(): void {
  forgetStopBetweenPieces();
  publish();
}

// A command started the machine's record afresh: the timeline hears of it at once.
function recordRestarted(): void {
  forgetStopBetweenPieces();
  postEvents(Infinity);
}

const handlers: Handlers = {
  programm: (message) => {
    if (isRunning()) return;
    const ok = withBytes(new Uint8Array(message.source), (pointer) =>
      core._tavrin_programm(pointer, message.source.byteLength),
    );
    sourcesChanged();
    recordRestarted();
    return {
      type: "programmed",
      ok: ok === 1,
      tooLarge: ok < 0,
      report: ok === 0 ? latin1At(core._tavrin_report()) : "",
      line: ok === 0 ? core._tavrin_error_line() : 0,
    };
  },
  clear: () => {
    if (isRunning()) return;
    core._tavrin_clear();
    sourcesChanged();
    recordRestarted();
  },
  reset: () => {
    if (isRunning()) return;
    core._tavrin_reset();
    recordRestarted();
  },
  run: () => startRun(0),
  step: () => startRun(1),
  stepBack: () => {
    if (isRunning()) return;
    core._tavrin_step_back();
    moved();
  },
  stop: () => stop(),
  answer: (message) => answerAsked(message.text),
  closed: () => messageClosed(),
  mode: (message) => {
    core._tavrin_select_mode(message.panel, message.mode);
    acknowledge(message.seq);
  },
  redisplay: (message) => {
    core._tavrin_redisplay(message.panel);
    acknowledge(message.seq);
  },
  toggle: (message) => {
    core._tavrin_user_toggle(message.panel, message.bit, message.down ? 1 : 0);
    acknowledge(message.seq);
  },
  text: (message) => {
    withBytes(heap.latin1Bytes(message.text), (pointer) => core._tavrin_user_text(message.panel, pointer));
    acknowledge(message.seq);
  },
  entered: (message) => {
    core._tavrin_number_entered(message.panel);
    acknowledge(message.seq);
  },
  board: (message) => chooseBoard(message.kind),
  raise: (message) => core._tavrin_raise(message.line),
  breakpoints: (message) => {
    core._tavrin_clear_breakpoints();
    for (const address of message.addresses) core._tavrin_set_breakpoint(address, 1);
  },
  speed: (message) => setSpeed(message.speed),
  inspect: () => ({ type: "inspection", inspection: inspect() }),
  watchEvents: (message) => watchEvents(message.on),
  travel: (message) => {
    // Between two pieces of a run the controller would go: the run refuses.
    if (isRunning()) {
      return { type: "travelled", outcome: TravelOutcome.Running, limit: 0, step: core._tavrin_steps(), line: 0 };
    }
    const answer = travel(message.step);
    moved();
    return answer;
  },
  valueChangeDump: () => postValueChangeDump(),
};

const registerNames: string[] = [];
for (let i = 0; i < core._tavrin_register_count(); ++i) {
  registerNames.push(latin1At(core._tavrin_register_name(i)));
}

self.onmessage = (event: MessageEvent<ToWorker>) => {
  const message = event.data;
  const handle = handlers[message.type] as (message: ToWorker) => ReturnType<Handlers[keyof Handlers]>;
  const answer = handle(message);
  if (answer) post(answer);
};

const layout = JSON.parse(core.UTF8ToString(core._tavrin_layout())) as PanelLayout;
const mnemonics: string[] = [];
for (let opcode = 0; opcode < 256; ++opcode) mnemonics.push(latin1At(core._tavrin_mnemonic(opcode)));
post({ type: "ready", layout, maxSourceBytes: core._tavrin_max_source_bytes(), registerNames, mnemonics });
publish(true);
