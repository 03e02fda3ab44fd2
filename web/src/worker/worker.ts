// The controller's thread in the browser: loads the WebAssembly core
// (core.ts) and answers the page's messages, each as the table of messages
// names (WorkerMessages in protocol.ts). The run goes on in pieces
// (run.ts), between which the messages arrive; a piece that ends on port 0
// or the delay port leaves a request (requests.ts); the panels' state goes
// to the page as it changes (panels.ts) and the inspector gets copies of the
// machine (inspection.ts).
import * as heap from "../heap";
import type { AnswerTo, MessageOf, PanelLayout, ToWorker, WorkerMessages } from "../protocol";
import { core, latin1At, post, withBytes } from "./core";
import { inspect, sourcesChanged } from "./inspection";
import { acknowledge, publish } from "./panels";
import { answerAsked, messageClosed } from "./requests";
import { chooseBoard, forgetStopBetweenPieces, isRunning, setSpeed, startRun, stop } from "./run";

// What each message does; an answer it returns is posted at once, the others
// come later or not at all, as the table says.
type Handlers = { [K in keyof WorkerMessages]: (message: MessageOf<K>) => AnswerTo<K> | void };

const handlers: Handlers = {
  programm: (message) => {
    if (isRunning()) return;
    const ok = withBytes(new Uint8Array(message.source), (pointer) =>
      core._tavrin_programm(pointer, message.source.byteLength),
    );
    sourcesChanged();
    forgetStopBetweenPieces();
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
    forgetStopBetweenPieces();
  },
  reset: () => {
    if (isRunning()) return;
    core._tavrin_reset();
    forgetStopBetweenPieces();
  },
  run: () => startRun(0),
  step: () => startRun(1),
  stepBack: () => {
    if (isRunning()) return;
    core._tavrin_step_back();
    forgetStopBetweenPieces();
    publish();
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
