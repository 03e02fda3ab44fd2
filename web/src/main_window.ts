// The main window in the page: the six commands, the file field and its
// sources (the file picker, a dropped file, the built-in examples), the four
// port panels and the button states that follow the worker's running state.
import { ask, message } from "./dialogs";
import { CANT_OPEN_FILE, LOAD_SOURCE_FIRST } from "./generated/shared_texts";
import { PortPanel } from "./panel";
import { Halt, type FromWorker, type PanelView } from "./protocol";
import { onWorkerMessage, send, worker } from "./worker_link";

const PROGRAMMED = "Programmed: ";

const byId = <T extends HTMLElement>(id: string) => document.getElementById(id) as T;
const client = byId<HTMLDivElement>("client");
const fileField = byId<HTMLInputElement>("file");
const programmed = byId<HTMLDivElement>("programmed");
const picker = byId<HTMLInputElement>("picker");
const examples = byId<HTMLSelectElement>("examples");
const buttons = {
  load: byId<HTMLButtonElement>("load"),
  programm: byId<HTMLButtonElement>("programm"),
  clear: byId<HTMLButtonElement>("clear"),
  run: byId<HTMLButtonElement>("run"),
  stop: byId<HTMLButtonElement>("stop"),
  reset: byId<HTMLButtonElement>("reset"),
};

// What the file field names: a file the user chose or dropped, or an example.
// Read again at every "Programm", as the desktop reads the file again.
export interface Source {
  name: string;
  size?: number; // when known before reading
  read(): Promise<ArrayBuffer>;
}
let source: Source | null = null;

// What the file field names now, or null: what an exercise check reads unless
// the editor offers its text.
export const currentSource = (): Source | null => source;

export function setSource(next: Source): void {
  source = next;
  fileField.value = next.name;
}

// Whoever shows the source the user chose (a file, a drop or an example).
const sourceListeners: ((next: Source) => void)[] = [];
export function onSourceChange(listener: (next: Source) => void): void {
  sourceListeners.push(listener);
}

function choose(next: Source): void {
  setSource(next);
  for (const listener of sourceListeners) listener(next);
}

function fromFile(file: File): Source {
  return { name: file.name, size: file.size, read: () => file.arrayBuffer() };
}

// The file part of a name: after the last "\" or "/", without quotes around it.
export function filePart(name: string): string {
  const base = name.slice(Math.max(name.lastIndexOf("/"), name.lastIndexOf("\\")) + 1);
  return base.length >= 2 && base.startsWith('"') && base.endsWith('"') ? base.slice(1, -1) : base;
}

let ready = false;
let maxSourceBytes = Infinity;
let running = false;
let programming = false;

// Whoever follows the window's state: idle, running or programming.
const stateListeners: (() => void)[] = [];
export function onStateChange(listener: () => void): void {
  stateListeners.push(listener);
}
export const isRunning = () => running;
export const isIdle = () => ready && !running && !programming;

// Another part of the page started a run in the worker (the inspector's).
export function runStarted(): void {
  running = true;
  applyButtonStates();
}

function applyButtonStates(): void {
  const idle = ready && !running && !programming;
  buttons.programm.disabled = !idle;
  buttons.clear.disabled = !idle;
  buttons.run.disabled = !idle;
  buttons.reset.disabled = !idle;
  buttons.stop.disabled = !running;
  document.body.dataset.state = running ? "running" : ready ? "idle" : "loading";
  for (const listener of stateListeners) listener();
}

// The user's input is numbered; the panels follow the worker's state only
// once it has seen all of it, so a click is never drawn back for a moment.
let sentSeq = 0;
const latest: (PanelView | null)[] = [null, null, null, null];
const panels: PortPanel[] = [];

// Whoever lays the panels out beyond the window's own geometry: told once,
// when the worker's layout has built them.
const panelListeners: ((built: readonly PortPanel[]) => void)[] = [];
export function onPanelsBuilt(listener: (built: readonly PortPanel[]) => void): void {
  panelListeners.push(listener);
}

function panelInput(index: number) {
  return {
    selectMode: (mode: number) => send({ type: "mode", panel: index, mode, seq: ++sentSeq }),
    redisplay: () => send({ type: "redisplay", panel: index, seq: ++sentSeq }),
    toggle: (bit: number, down: boolean) =>
      send({ type: "toggle", panel: index, bit, down, seq: ++sentSeq }),
    text: (text: string) => send({ type: "text", panel: index, text, seq: ++sentSeq }),
    entered: () => send({ type: "entered", panel: index, seq: ++sentSeq }),
  };
}

function frame(): void {
  for (const panel of panels) panel.paint();
  requestAnimationFrame(frame);
}

// line: the parser error's source line, 0 when there is none.
export type ProgrammedReply = { ok: boolean; tooLarge: boolean; report: string; line: number };
let programmedReply: ((reply: ProgrammedReply) => void) | null = null;

// Whoever follows "Programm"'s outcome: told after its dialogs, with the source
// it read.
type ProgrammedListener = (reply: ProgrammedReply, programmed: Source) => void;
const programmedListeners: ProgrammedListener[] = [];
export function onProgrammed(listener: ProgrammedListener): void {
  programmedListeners.push(listener);
}

onWorkerMessage((data: FromWorker) => {
  switch (data.type) {
    case "ready": {
      data.layout.ports.forEach(({ name: title, place: [x, y] }, index) => {
        const panel = new PortPanel(data.layout, title, x, y, panelInput(index));
        panels.push(panel);
        client.insertBefore(panel.element, byId("programmer"));
      });
      for (const listener of panelListeners) listener(panels);
      ready = true;
      maxSourceBytes = data.maxSourceBytes;
      applyButtonStates();
      requestAnimationFrame(frame);
      performance.mark("tavrin-interactive");
      return;
    }
    case "state":
      data.panels.forEach((view, i) => {
        if (view !== null) latest[i] = view;
      });
      if (data.ack < sentSeq) return;
      latest.forEach((view, i) => {
        if (view !== null) panels[i]?.update(view);
      });
      return;
    case "programmed":
      programmedReply?.(data);
      return;
    case "halted":
      // The run's last picture is on the panels when the buttons turn idle.
      for (const panel of panels) panel.paint();
      running = false;
      applyButtonStates();
      if (data.halt === Halt.Fault) {
        void message("Error", `The program stopped on a machine fault: ${data.report}`, "error");
      }
      return;
    case "ask":
      void ask(data.title, data.message, data.initial).then((text) =>
        send({ type: "answer", text }),
      );
      return;
    case "tell":
      void message("", data.text, "none").then(() => send({ type: "closed" }));
      return;
    case "failed":
      failed(data.reason);
      return;
  }
});

// The emulator cannot go on after a failure of its own: every command but
// "Load" stays disabled until the page is loaded again.
function failed(reason: string): void {
  ready = false;
  running = false;
  applyButtonStates();
  void message("Error", `The emulator stopped working (${reason}). Reload the page to start again.`, "error");
}

worker.onerror = (event) => failed(event.message);

// "Programm": reads the source again and has the worker assemble it; the
// worker's reply, or null when nothing was assembled (no file, unreadable).
export async function programm(): Promise<ProgrammedReply | null> {
  const name = fileField.value;
  if (name === "" || source === null) {
    await message("Error", LOAD_SOURCE_FIRST, "error");
    return null;
  }
  const programmedSource = source;
  // A file that cannot be read, or one far beyond any program, as the
  // desktop: nothing changes.
  let bytes: ArrayBuffer | null = null;
  if ((source.size ?? 0) <= maxSourceBytes) {
    try {
      bytes = await source.read();
    } catch {
      bytes = null;
    }
  }
  if (bytes === null || bytes.byteLength > maxSourceBytes) {
    await message("Error", CANT_OPEN_FILE, "error");
    return null;
  }
  programming = true;
  applyButtonStates();
  const sourceBytes = bytes;
  const reply = await new Promise<ProgrammedReply>((resolve) => {
    programmedReply = resolve;
    send({ type: "programm", source: sourceBytes }, [sourceBytes]);
  });
  programmedReply = null;
  programming = false;
  applyButtonStates();
  if (reply.tooLarge) {
    await message("Error", CANT_OPEN_FILE, "error");
  } else if (reply.ok) {
    programmed.textContent = PROGRAMMED + filePart(name);
    await message("Ok", "Source loaded and \u00b5C programmed ;)", "information");
  } else {
    programmed.textContent = PROGRAMMED;
    await message("Error", reply.report, "error");
  }
  for (const listener of programmedListeners) listener(reply, programmedSource);
  return reply;
}

buttons.load.addEventListener("click", () => {
  picker.value = "";
  picker.click();
});
picker.addEventListener("change", () => {
  const file = picker.files?.[0];
  if (file) choose(fromFile(file));
});
buttons.programm.addEventListener("click", () => {
  if (ready && !running && !programming) void programm();
});
buttons.clear.addEventListener("click", () => {
  if (!ready || running || programming) return;
  send({ type: "clear" });
  programmed.textContent = PROGRAMMED;
});
buttons.run.addEventListener("click", () => {
  if (!ready || running || programming) return;
  running = true;
  applyButtonStates();
  send({ type: "run" });
});
buttons.stop.addEventListener("click", () => {
  if (running) send({ type: "stop" });
});
buttons.reset.addEventListener("click", () => {
  if (ready && !running && !programming) send({ type: "reset" });
});

// A file dropped anywhere on the page is loaded as if chosen with "Load".
document.addEventListener("dragover", (event) => {
  if (!event.dataTransfer?.types.includes("Files")) return;
  event.preventDefault();
  event.dataTransfer.dropEffect = "copy";
  document.body.classList.add("dropping");
});
document.addEventListener("dragleave", (event) => {
  if (event.relatedTarget === null) document.body.classList.remove("dropping");
});
document.addEventListener("drop", (event) => {
  document.body.classList.remove("dropping");
  const file = event.dataTransfer?.files[0];
  if (!file) return;
  event.preventDefault();
  choose(fromFile(file));
});

// Fills a choice with the files the build listed in a folder's index.json;
// without the list the choice is disabled.
export async function listFiles(choice: HTMLSelectElement, folder: string): Promise<void> {
  try {
    const response = await fetch(`${folder}/index.json`);
    const names = (await response.json()) as string[];
    for (const name of names) choice.add(new Option(name, name));
  } catch {
    choice.disabled = true;
  }
}
examples.addEventListener("change", () => {
  const name = examples.value;
  if (name === "") return;
  const path = `examples/${name}`;
  choose({
    name: path,
    read: async () => {
      const response = await fetch(path, { cache: "no-store" });
      if (!response.ok) throw new Error(response.statusText);
      return response.arrayBuffer();
    },
  });
});

applyButtonStates();
void listFiles(examples, "examples");
