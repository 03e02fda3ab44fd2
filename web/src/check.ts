// The exercise checks' pane: an exercise from a file or the built-in ones, its
// title and description, "Check" on the current source and the results as the
// desktop's check panel shows them. The tests run in a worker of their own,
// never on the main window's machine.
import type { Answer, CheckOutcome, ExerciseInfo, FromChecker, ToChecker } from "./check_protocol";
import {
  CANT_OPEN_FILE,
  CHECK_POINTS,
  CHECK_RUNS_TESTS,
  CHECK_TIP,
  CHECKING,
  EXERCISE_REFUSED,
  LOAD_SOURCE_FIRST,
  OPEN_EXERCISE_TIP,
} from "./generated/shared_texts";
import { currentSource, filePart, listFiles, onSourceChange } from "./main_window";
import type { SharedExercise } from "./share_link";
import { fillIn } from "./texts";

export interface CheckSource {
  name: string;
  bytes: Uint8Array;
}
export type CheckSourceProvider = () => Promise<CheckSource | null>;

// The desktop's text says where it looks beside the source; a page has no
// folder to look in, so it names its own two ways.
const NO_EXERCISE = 'No exercise. Choose one under "Exercises:" or with "Open exercise...".';
const NO_SOURCE = LOAD_SOURCE_FIRST;
const UNREADABLE = CANT_OPEN_FILE;
const LINE_EVENT = "check-line";

// Until the editor offers its text, the source the main window names.
let provideSource: CheckSourceProvider = async () => {
  const source = currentSource();
  return source && { name: source.name, bytes: new Uint8Array(await source.read()) };
};

// Where "Check" reads the source from: the editor sets its unsaved text here.
export function setCheckSource(provider: CheckSourceProvider): void {
  provideSource = provider;
}

// A failure that names a source line (a parser error) was activated.
export function onLineRequested(listener: (line: number) => void): void {
  pane.addEventListener(LINE_EVENT, (event) => listener((event as CustomEvent<number>).detail));
}

// ---- The pane

function element<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  props: Partial<HTMLElementTagNameMap[K]> = {},
  ...children: (Node | string)[]
): HTMLElementTagNameMap[K] {
  const made = Object.assign(document.createElement(tag), props);
  made.append(...children);
  return made;
}

const pane = document.getElementById("check-pane") as HTMLElement;
const checkButton = element("button", {
  type: "button",
  className: "check-command",
  textContent: "Check",
  title: CHECK_TIP,
  disabled: true,
});
const openButton = element("button", {
  type: "button",
  className: "check-command",
  textContent: "Open exercise\u2026",
  title: OPEN_EXERCISE_TIP,
});
const builtIn = element("select", { id: "check-exercises" }, new Option("Choose an exercise", ""));
const picker = element("input", { type: "file", accept: ".toml", hidden: true });
const exerciseText = element("p", { className: "check-exercise" });
const summary = element("p", { className: "check-summary", role: "status" });
const rows = element("tbody");
const header = element(
  "tr",
  {},
  ...["Test", "Result", "First difference"].map((name) => element("th", { scope: "col" }, name)),
);
const table = element("table", { className: "check-results" }, element("thead", {}, header), rows);
table.setAttribute("aria-label", "Check results");

pane.append(
  element("h2", { className: "check-heading" }, "Check"),
  element(
    "div",
    { className: "check-tools" },
    checkButton,
    openButton,
    element("label", { htmlFor: builtIn.id }, "Exercises:"),
    builtIn,
  ),
  exerciseText,
  element("div", { className: "check-table" }, table),
  summary,
  picker,
);
pane.setAttribute("aria-label", "Check");
pane.hidden = false;

// ---- The panel's states, with the desktop's texts

interface Exercise {
  fileName: string;
  bytes: ArrayBuffer; // the file as read when opened
  builtIn: boolean;
  info: ExerciseInfo;
}
let exercise: Exercise | null = null;
let opening = false;

function showExercise(shown: Exercise | null): void {
  rows.replaceChildren();
  summary.textContent = "";
  if (shown === null) {
    exerciseText.replaceChildren(NO_EXERCISE);
  } else {
    const { title, description, tests } = shown.info;
    const heading = element("span", { className: "check-title" }, `${title} (${shown.fileName})`);
    exerciseText.replaceChildren(heading);
    if (description.trim() !== "") exerciseText.append(`\n${description.trim()}`);
    summary.textContent = fillIn(CHECK_RUNS_TESTS, tests);
  }
  updateButtons();
}

function showProblem(text: string): void {
  rows.replaceChildren();
  summary.textContent = text;
}

function showResult(result: CheckOutcome): void {
  rows.replaceChildren();
  for (const test of result.tests) {
    const verdict = element("td", { className: test.passed ? "check-pass" : "check-fail" });
    verdict.textContent = test.passed ? "PASS" : "FAIL";
    const row = element(
      "tr",
      {},
      element("td", {}, test.name),
      verdict,
      element("td", { title: test.message }, test.message),
    );
    if (test.errorLine > 0) {
      // A double-click, or Enter from the keyboard, as on the desktop.
      row.tabIndex = 0;
      row.dataset.line = String(test.errorLine);
      const request = () =>
        pane.dispatchEvent(new CustomEvent(LINE_EVENT, { detail: test.errorLine }));
      row.addEventListener("dblclick", request);
      row.addEventListener("keydown", (event) => {
        if (event.key === "Enter") request();
      });
    }
    rows.append(row);
  }
  summary.textContent = fillIn(CHECK_POINTS, result.points, result.maxPoints);
}

function updateButtons(): void {
  checkButton.disabled = exercise === null || opening;
}

// ---- The check worker: created when first needed, ended when a request is
// superseded (a check that may never end cannot be stopped otherwise).

let checker: Worker | null = null;
let nextId = 0;
const waiting = new Map<number, (reply: FromChecker | null) => void>();

function endWorker(): void {
  checker?.terminate();
  checker = null;
  for (const resolve of waiting.values()) resolve(null);
  waiting.clear();
}

function checkerWorker(): Worker {
  if (checker !== null) return checker;
  const worker = new Worker(new URL("./check_worker.js", import.meta.url), { type: "module" });
  worker.onmessage = (event: MessageEvent<FromChecker>) => {
    const resolve = waiting.get(event.data.id);
    waiting.delete(event.data.id);
    // After a failure the module is beyond use; the next request gets a new one.
    if (event.data.type === "failed") endWorker();
    resolve?.(event.data);
  };
  worker.onerror = (event) => {
    event.preventDefault();
    const reason = event.message || "the check worker could not be started";
    const pending = [...waiting.entries()];
    waiting.clear();
    endWorker();
    for (const [id, resolve] of pending) resolve({ type: "failed", id, reason });
  };
  checker = worker;
  return worker;
}

// Sends a request, ending whatever the worker is still doing; null when this
// request was superseded in turn.
type Unnumbered<T> = T extends unknown ? Omit<T, "id"> : never;
function request(
  message: Unnumbered<ToChecker>,
  transfer: Transferable[],
): Promise<FromChecker | null> {
  if (waiting.size > 0) endWorker();
  const id = ++nextId;
  const reply = new Promise<FromChecker | null>((resolve) => waiting.set(id, resolve));
  checkerWorker().postMessage({ ...message, id } as ToChecker, transfer);
  return reply;
}

const failedText = (reason: string) => `The check could not be finished (${reason}).`;

// ---- Opening an exercise

async function openExercise(
  fileName: string,
  read: () => Promise<ArrayBuffer>,
  builtIn = false,
): Promise<void> {
  opening = true;
  updateButtons();
  try {
    let bytes: ArrayBuffer;
    try {
      bytes = await read();
    } catch {
      exercise = null;
      showExercise(null);
      showProblem(UNREADABLE);
      return;
    }
    const reply = await request({ type: "parse", exercise: bytes.slice(0), fileName }, []);
    if (reply === null) return;
    if (reply.type === "failed") {
      exercise = null;
      showExercise(null);
      showProblem(failedText(reply.reason));
      return;
    }
    const answer = (reply as { answer: Answer<ExerciseInfo> }).answer;
    if (!answer.ok) {
      exercise = null;
      showExercise(null);
      showProblem(fillIn(EXERCISE_REFUSED, answer.error));
      return;
    }
    exercise = { fileName, bytes, builtIn, info: answer };
    showExercise(exercise);
  } finally {
    opening = false;
    updateButtons();
  }
}

openButton.addEventListener("click", () => {
  picker.value = "";
  picker.click();
});
picker.addEventListener("change", () => {
  const file = picker.files?.[0];
  if (!file) return;
  builtIn.value = "";
  chosenByUser = true;
  void openExercise(filePart(file.name), () => file.arrayBuffer());
});

function openBuiltIn(name: string): Promise<void> {
  return openExercise(
    name,
    async () => {
      const response = await fetch(`exercises/${name}`, { cache: "no-store" });
      if (!response.ok) throw new Error(response.statusText);
      return response.arrayBuffer();
    },
    true,
  );
}

builtIn.addEventListener("change", () => {
  if (builtIn.value === "") return;
  chosenByUser = true;
  void openBuiltIn(builtIn.value);
});

// The open exercise as a share link carries it: a built-in one by its name,
// one from a file as the file's name and bytes.
export function sharedExercise(): SharedExercise {
  if (exercise === null || opening) return null;
  if (exercise.builtIn) return { builtIn: exercise.fileName };
  return { file: { name: exercise.fileName, bytes: new Uint8Array(exercise.bytes.slice(0)) } };
}

// Opens the exercise a share link carries, as if the user had chosen it.
export async function openSharedExercise(shared: SharedExercise): Promise<void> {
  if (shared === null) return;
  chosenByUser = true;
  if ("file" in shared) {
    builtIn.value = "";
    const bytes = shared.file.bytes.slice().buffer;
    await openExercise(shared.file.name, async () => bytes);
    return;
  }
  await builtInsListed;
  if ([...builtIn.options].some((option) => option.value === shared.builtIn && option.value !== "")) {
    builtIn.value = shared.builtIn;
    await openBuiltIn(shared.builtIn);
  } else {
    builtIn.value = "";
    exercise = null;
    showExercise(null);
    showProblem(`The link names the built-in exercise ${shared.builtIn}, which this page does not have.`);
  }
}

// As the desktop takes the exercise beside the source: until the user chooses
// one, each new source brings the built-in exercise of its name, if any.
let chosenByUser = false;
onSourceChange((source) => {
  if (chosenByUser) return;
  const name = filePart(source.name).replace(/\.[^.]*$/, "") + ".toml";
  const found = [...builtIn.options].some((option) => option.value === name);
  if (found && builtIn.value !== name) {
    builtIn.value = name;
    void openBuiltIn(name);
  } else if (!found && builtIn.value !== "") {
    builtIn.value = "";
    exercise = null;
    showExercise(null);
    updateButtons();
  }
});


// ---- "Check"

async function check(): Promise<void> {
  const chosen = exercise;
  if (chosen === null || opening) return;
  showExercise(chosen);
  let source: CheckSource | null;
  try {
    source = await provideSource();
  } catch {
    showProblem(UNREADABLE);
    return;
  }
  if (source === null) {
    showProblem(NO_SOURCE);
    return;
  }
  // A newer Check or exercise took over while the source was read.
  if (exercise !== chosen || opening) return;
  summary.textContent = CHECKING;
  const bytes = source.bytes.slice();
  const reply = await request(
    { type: "check", exercise: chosen.bytes.slice(0), fileName: chosen.fileName, source: bytes.buffer },
    [bytes.buffer],
  );
  if (reply === null) return;
  if (reply.type === "failed") {
    showProblem(failedText(reply.reason));
    return;
  }
  const answer = (reply as { answer: Answer<CheckOutcome> }).answer;
  if (answer.ok) showResult(answer);
  else showProblem(answer.source ? answer.error : fillIn(EXERCISE_REFUSED, answer.error));
}

checkButton.addEventListener("click", () => void check());
// Ctrl+T, where the browser leaves it to the page (most keep it for a new tab).
document.addEventListener("keydown", (event) => {
  if (!(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey) return;
  if (event.key.toLowerCase() !== "t" || exercise === null) return;
  event.preventDefault();
  void check();
});

showExercise(null);
// The built-in examples' exercises.
const builtInsListed = listFiles(builtIn, "exercises");
