// The exercise checks' thread: a WebAssembly module of its own, so that a
// check never touches the main window's machine, and the page never waits for
// one. A check runs to its end in one call; the page ends a check it no longer
// wants by ending this worker.
import createChecker, { type CheckModule } from "./tavrin_check.js";
import type { FromChecker, ToChecker } from "./check_protocol";
import { withBytes } from "./heap";

const post = (message: FromChecker) => (self as unknown as Worker).postMessage(message);

const loading: Promise<CheckModule> = createChecker();

const utf8 = new TextEncoder();

function handle(core: CheckModule, message: ToChecker): FromChecker {
  const exercise = new Uint8Array(message.exercise);
  const answer = withBytes(core, exercise, (text) =>
    withBytes(core, utf8.encode(message.fileName), (fileName) => {
      if (message.type === "parse") {
        return core._tavrin_exercise_parse(text, exercise.length, fileName);
      }
      const source = new Uint8Array(message.source);
      return withBytes(core, source, (bytes) =>
        core._tavrin_exercise_check(text, exercise.length, fileName, bytes, source.length),
      );
    }),
  );
  const parsed = JSON.parse(core.UTF8ToString(answer));
  return message.type === "parse"
    ? { type: "parsed", id: message.id, answer: parsed }
    : { type: "checked", id: message.id, answer: parsed };
}

// Set at once, so that no request is missed while the module loads.
self.onmessage = (event: MessageEvent<ToChecker>) => {
  const message = event.data;
  loading
    .then((core) => post(handle(core, message)))
    .catch((error: unknown) => post({ type: "failed", id: message.id, reason: String(error) }));
};
