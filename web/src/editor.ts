// The source editor beside the main window: shows the source the main window
// names, saves it, and programs it through the main window's "Programm". It
// always holds a source: a fresh page starts an untitled one, whose text the
// main window programs. Its unsaved text is kept in the browser's storage
// across reloads, and it asks before unsaved text would be replaced. "Share"
// makes a link that carries the text and the open exercise.
import { Compartment, EditorState, type Text } from "@codemirror/state";
import {
  EditorView,
  highlightActiveLine,
  highlightSpecialChars,
  keymap,
  lineNumbers,
  placeholder,
} from "@codemirror/view";
import { defaultKeymap, history, historyKeymap, insertNewline, insertTab } from "@codemirror/commands";
import { currentBoard } from "./board_choice";
import { sharedExercise } from "./check";
import { askSave, message } from "./dialogs";
import { errorMark, lineEnds, markedLine, setMarkedLine, wordHighlighting } from "./editor_extensions";
import { CANT_OPEN_FILE, CANT_SAVE_FILE, KEPT_UNSAVED_CHANGES, SAVED, UNSAVED_CHANGES } from "./generated/shared_texts";
import { grammar } from "./grammar";
import {
  filePart,
  isIdle,
  isRunning,
  onProgrammed,
  onSourceChange,
  onStateChange,
  programm,
  setSource,
  type Source,
} from "./main_window";
import { makeShareLink, pageBase, type SharedFile } from "./share_link";
import { defaultLineEnd, joinSource, splitSource, type Unencodable } from "./source_text";
import { fillIn } from "./texts";

const TITLE = "Tavrin Editor";
// Shown in an empty text only: typing is always taken.
const HINT = 'Write a program here, or choose a file with "Load" in the main window.';
const UNTITLED = "untitled.asm";
const STARTER = [
  '# Write your program below, then press "Programm" in the main window.',
  "# Text after a # is a comment: the assembler skips it.",
  "",
];
const STORAGE_KEY = "tavrin-editor";
const STATUS_MS = { saved: 3000, warning: 5000 };

// The pane: a title, the tool bar, the text and a status line.
const pane = document.getElementById("editor-pane") as HTMLElement;
pane.setAttribute("aria-labelledby", "editor-title");
const heading = document.createElement("h2");
heading.className = "editor-title";
heading.id = "editor-title";
const tools = document.createElement("div");
tools.className = "editor-tools";
tools.setAttribute("role", "toolbar");
tools.setAttribute("aria-label", "File");
const saveButton = toolButton("Save", "Save the source file (Ctrl+S)");
const programmButton = toolButton(
  "Save and Programm",
  "Save the source file and program the controller with it (Ctrl+P)",
);
const newButton = toolButton("New", "Start a new untitled source (Ctrl+Alt+N)");
newButton.setAttribute("aria-keyshortcuts", "Control+Alt+N");
const shareButton = toolButton("Share", "Make a link that opens this source and the open exercise");
tools.append(newButton, saveButton, programmButton, shareButton);
// The link "Share" made, to copy by hand where the clipboard is not offered.
const shareLine = document.createElement("div");
shareLine.className = "editor-share";
shareLine.hidden = true;
const shareLabel = document.createElement("label");
shareLabel.textContent = "Link:";
shareLabel.htmlFor = "editor-share-link";
const shareField = document.createElement("input");
shareField.id = "editor-share-link";
shareField.type = "text";
shareField.readOnly = true;
shareLine.append(shareLabel, shareField);
const host = document.createElement("div");
host.className = "editor-text";
const status = document.createElement("div");
status.className = "editor-status";
const statusText = document.createElement("span");
statusText.className = "editor-message";
statusText.setAttribute("role", "status");
const position = document.createElement("span");
position.className = "editor-position";
status.append(statusText, position);
pane.append(heading, tools, shareLine, host, status);
pane.hidden = false;

function toolButton(label: string, tip: string): HTMLButtonElement {
  const b = document.createElement("button");
  b.type = "button";
  b.textContent = label;
  b.title = tip;
  return b;
}

// The file shown, the text as last loaded or saved (null when never saved:
// restored after a reload, or from a link), and the main window's source this
// text stands for with the text it read from it. An untitled source has no
// file: the main window programs the editor's text.
let fileName = UNTITLED;
let untitled = true;
let savedDoc: Text | null = null;
let shownSource: Source | null = null;
let sourceDoc: Text | null = null;
let fileHandle: FileSystemFileHandle | null = null;

const highlighting = new Compartment();

function createState(doc: string[] | string, ends: string[], fresh: string): EditorState {
  return EditorState.create({
    doc: Array.isArray(doc) ? doc.join("\n") : doc,
    extensions: [
      lineNumbers(),
      highlightSpecialChars(),
      highlightActiveLine(),
      history(),
      EditorState.tabSize.of(8),
      keymap.of([
        { key: "Mod-s", run: () => (void save(), true), preventDefault: true },
        { key: "Mod-p", run: () => (void saveAndProgramm(), true), preventDefault: true },
        { key: "Mod-Alt-n", run: () => (void newSource(), true), preventDefault: true },
        { key: "Enter", run: insertNewline },
        { key: "Tab", run: insertTab },
        ...defaultKeymap,
        ...historyKeymap,
      ]),
      placeholder(HINT),
      highlighting.of(loadedGrammar ? wordHighlighting(loadedGrammar) : []),
      errorMark,
      lineEnds.init(() => ({ ends, fresh })),
      EditorView.contentAttributes.of({ "aria-label": "Source text", tabindex: "0" }),
      EditorView.updateListener.of((update) => {
        if (update.docChanged) {
          keepLater();
          if (update.state.field(markedLine) === 0 && update.startState.field(markedLine) !== 0) {
            showStatus("");
          }
        }
        if (update.docChanged || update.selectionSet) showPosition();
        if (update.docChanged) {
          showTitle();
          shareLine.hidden = true;
        }
      }),
    ],
  });
}

let loadedGrammar: Awaited<typeof grammar> | null = null;
const view = new EditorView({ parent: host, state: createState([""], [], "\n") });
void grammar.then((g) => {
  loadedGrammar = g;
  view.dispatch({ effects: highlighting.reconfigure(wordHighlighting(g)) });
});

const isModified = () => savedDoc === null || !view.state.doc.eq(savedDoc);

function showTitle(): void {
  heading.textContent = `${TITLE} - ${filePart(fileName)}${isModified() ? "*" : ""}`;
}

function showPosition(): void {
  const head = view.state.selection.main.head;
  const line = view.state.doc.lineAt(head);
  position.textContent = `Line ${line.number}, Column ${head - line.from + 1}`;
}

let statusTimer = 0;
function showStatus(text: string, ms = 0): void {
  clearTimeout(statusTimer);
  statusText.textContent = text;
  if (ms > 0) statusTimer = window.setTimeout(() => (statusText.textContent = ""), ms);
}

function updateActions(): void {
  programmButton.disabled = isRunning();
}
onStateChange(updateActions);

// Shows a text as the editor's file; `saved` when it is what the file holds.
function show(name: string, lines: string[] | string, ends: string[], fresh: string, saved: boolean): void {
  fileName = name;
  view.setState(createState(lines, ends, fresh));
  shareLine.hidden = true;
  savedDoc = saved ? view.state.doc : null;
  showTitle();
  showPosition();
  showStatus("");
  updateActions();
  keepNow();
}

export function goToLine(line: number): void {
  const start = view.state.doc.line(Math.min(Math.max(line, 1), view.state.doc.lines)).from;
  view.dispatch({ selection: { anchor: start }, effects: EditorView.scrollIntoView(start, { y: "center" }) });
  view.focus();
}

function error(text: string): Promise<void> {
  return message("Error", text, "error");
}

const unencodable = (what: Unencodable, outcome: string) =>
  `Line ${what.line}, column ${what.column} holds the character "${what.character}", which a ` +
  `source file cannot hold (only 8-bit characters). ${outcome}`;

// The text's bytes with its lines' own ends; null after the message when a
// character has no byte.
async function textBytes(outcome: string): Promise<Uint8Array | null> {
  const { ends, fresh } = view.state.field(lineEnds);
  const bytes = joinSource(view.state.doc, ends, fresh);
  if (bytes instanceof Uint8Array) return bytes;
  goToLine(bytes.line);
  await error(unencodable(bytes, outcome));
  return null;
}

// The text as it stands, saved or not, for "Check". A character without a
// byte is reported here, and the check then gives up.
export async function editorText(): Promise<{ name: string; bytes: Uint8Array } | null> {
  await following;
  const bytes = await textBytes("Nothing was checked.");
  if (bytes === null) throw new Error("unencodable");
  return { name: filePart(fileName), bytes };
}

// The main window's source for the editor's text: read afresh at each
// "Programm", and remembered as the text that was programmed.
function editorSource(): Source {
  const source: Source = {
    name: fileName,
    read: async () => {
      const doc = view.state.doc;
      const bytes = await textBytes("Nothing was programmed.");
      if (bytes === null) throw new Error("unencodable");
      if (source === shownSource) sourceDoc = doc;
      return bytes.buffer as ArrayBuffer;
    },
  };
  shownSource = source;
  return source;
}

// Loads the main window's new source, once unsaved text is saved or given up.
async function follow(source: Source): Promise<void> {
  if (isModified()) {
    const choice = await askSave(TITLE, fillIn(UNSAVED_CHANGES, filePart(fileName)));
    if (choice === "cancel" || (choice === "save" && !(await save()))) {
      showStatus(fillIn(KEPT_UNSAVED_CHANGES, filePart(fileName), filePart(source.name)));
      return;
    }
  }
  const g = await grammar;
  let bytes: Uint8Array | null = null;
  try {
    if ((source.size ?? 0) <= g.maxSourceBytes) bytes = new Uint8Array(await source.read());
  } catch {
    bytes = null;
  }
  // Said on the status line: the main window's "Programm" reports it too.
  // An empty untitled text then, while the main window names the file, as
  // its "Programm" says too.
  if (bytes === null || bytes.length > g.maxSourceBytes) {
    untitled = true;
    fileHandle = null;
    show(UNTITLED, [""], [], "\n", true);
    shownSource = null;
    showStatus(`${CANT_OPEN_FILE}\n${source.name}`);
    return;
  }
  const text = splitSource(g, bytes);
  fileHandle = null;
  untitled = false;
  show(source.name, text.lines, text.ends, defaultLineEnd(text.ends), true);
  shownSource = source;
  sourceDoc = view.state.doc;
}
// The latest loading of a new source; Check waits for it, so that it tests
// the file just chosen.
let following: Promise<void> = Promise.resolve();
onSourceChange((source) => {
  following = follow(source);
});

type SavePicker = (options: { suggestedName: string }) => Promise<FileSystemFileHandle>;

// Writes the text to a file the user picks (once; later saves go to the same
// file) where the browser can, else hands it over as a download.
async function save(): Promise<boolean> {
  const bytes = await textBytes("Nothing was saved.");
  if (bytes === null) return false;
  const doc = view.state.doc;
  const picker = (window as { showSaveFilePicker?: SavePicker }).showSaveFilePicker;
  try {
    if (picker !== undefined) {
      const handle = fileHandle ?? (await picker.call(window, { suggestedName: filePart(fileName) }));
      fileHandle = handle;
      const writable = await handle.createWritable();
      await writable.write(bytes as Uint8Array<ArrayBuffer>);
      await writable.close();
      if (handle.name !== filePart(fileName)) fileName = handle.name;
      // Now a file: the main window names it, and programs the editor's text.
      if (untitled) {
        untitled = false;
        setSource(editorSource());
      }
    } else {
      download(filePart(fileName), bytes);
    }
  } catch (problem) {
    if (problem instanceof DOMException && problem.name === "AbortError") return false;
    fileHandle = null;
    await error(`${CANT_SAVE_FILE}\n${fileName}\n${problem instanceof Error ? problem.message : String(problem)}`);
    return false;
  }
  savedDoc = doc;
  showTitle();
  keepNow();
  showStatus(fillIn(SAVED, filePart(fileName)), STATUS_MS.saved);
  return true;
}

function download(name: string, bytes: Uint8Array): void {
  const url = URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: "application/octet-stream" }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(url), 0);
}

// Saves, then programs the text through the main window, with its dialogs. An
// untitled text is programmed as it is: it has no file to save to yet, and
// the browser keeps it across a reload.
async function saveAndProgramm(): Promise<void> {
  if (isRunning()) {
    showStatus("A program is running: stop it first.", STATUS_MS.warning);
    return;
  }
  if (!isIdle()) return;
  if (!untitled && !(await save())) return;
  setSource(editorSource());
  await programm();
}

// After any "Programm": a parser error's line is marked when the text shown
// is the text that was programmed; success clears the mark.
onProgrammed((reply, source) => {
  if (reply.ok) {
    view.dispatch({ effects: setMarkedLine.of(0) });
    showStatus("");
    return;
  }
  if (source !== shownSource) return;
  showStatus(reply.report);
  const doc = view.state.doc;
  if (reply.line <= 0 || reply.line > doc.lines || sourceDoc === null || !doc.eq(sourceDoc)) return;
  view.dispatch({ effects: setMarkedLine.of(reply.line) });
  goToLine(reply.line);
});

// Asks to save unsaved text before it is replaced; false when the user keeps it.
async function unsavedGiven(): Promise<boolean> {
  if (!isModified()) return true;
  const choice = await askSave(TITLE, fillIn(UNSAVED_CHANGES, filePart(fileName)));
  return choice === "discard" || (choice === "save" && (await save()));
}

// Shows an untitled source, which the main window then names and programs.
function showUntitled(name: string, lines: string[] | string, ends: string[], fresh: string, saved: boolean): void {
  untitled = true;
  fileHandle = null;
  show(name, lines, ends, fresh, saved);
  setSource(editorSource());
  sourceDoc = view.state.doc;
}

// "New": the starter in a new untitled source, once unsaved text is saved or given up.
async function newSource(): Promise<void> {
  if (!(await unsavedGiven())) return;
  showUntitled(UNTITLED, STARTER, [], "\n", true);
  view.dispatch({ selection: { anchor: view.state.doc.length } });
  view.focus();
}

// Opens the source of a share link as an untitled source of its name, once
// unsaved text is saved or given up; false when the user keeps it.
export async function openSharedSource(source: SharedFile): Promise<boolean> {
  await following;
  if (!(await unsavedGiven())) {
    showStatus("Kept the unsaved text; the link was not opened.");
    return false;
  }
  const text = splitSource(await grammar, source.bytes);
  showUntitled(source.name, text.lines, text.ends, defaultLineEnd(text.ends), false);
  showStatus(`Opened ${source.name} from the link.`, STATUS_MS.saved);
  return true;
}

// "Share": a link to this page with the text and the open exercise, copied to
// the clipboard and shown to copy by hand.
async function share(): Promise<void> {
  const bytes = await textBytes("Nothing was shared.");
  if (bytes === null) return;
  const made = await makeShareLink(pageBase(), {
    source: { name: filePart(fileName), bytes },
    exercise: sharedExercise(),
    board: currentBoard(),
  });
  if ("problem" in made) {
    await error(`No link was made: ${made.problem}. Hand out the files instead.`);
    return;
  }
  shareField.value = made.link;
  shareLine.hidden = false;
  shareField.focus();
  shareField.select();
  try {
    await navigator.clipboard.writeText(made.link);
    showStatus("Copied the link to the clipboard.", STATUS_MS.warning);
  } catch {
    showStatus("Copy the link from the field above.", STATUS_MS.warning);
  }
}

newButton.addEventListener("click", () => void newSource());
saveButton.addEventListener("click", () => void save());
programmButton.addEventListener("click", () => void saveAndProgramm());
shareButton.addEventListener("click", () => void share());
pane.addEventListener("keydown", (event) => {
  // The shortcuts also work from the tool bar; the text handles its own.
  if (!(event.ctrlKey || event.metaKey) || view.hasFocus) return;
  const key = event.key.toLowerCase();
  if (event.altKey) return;
  if (key === "s") void save();
  else if (key === "p") void saveAndProgramm();
  else return;
  event.preventDefault();
});

// "New" from anywhere in the page (browsers keep Ctrl+N for a new window);
// the text handles its own, and an open dialog has the keyboard to itself.
document.addEventListener("keydown", (event) => {
  if (!(event.ctrlKey || event.metaKey) || !event.altKey || event.shiftKey) return;
  if ((event.key.toLowerCase() !== "n" && event.code !== "KeyN") || view.hasFocus) return;
  if (document.querySelector("dialog[open]")) return;
  event.preventDefault();
  void newSource();
});

// Unsaved text, kept in the browser's storage so that a reload loses nothing.
interface Kept {
  name: string;
  untitled?: boolean; // absent in what earlier versions kept: a file
  text: string;
  ends: string[];
  fresh: string;
}

function keepNow(): void {
  clearTimeout(keepTimer);
  keepTimer = 0;
  try {
    if (!isModified()) {
      localStorage.removeItem(STORAGE_KEY);
      return;
    }
    const { ends, fresh } = view.state.field(lineEnds);
    const kept: Kept = { name: fileName, untitled, text: view.state.doc.toString(), ends, fresh };
    localStorage.setItem(STORAGE_KEY, JSON.stringify(kept));
  } catch {
    showStatus("The unsaved text could not be kept in the browser's storage.");
  }
}

// Typing writes the storage once it pauses, and the page's end writes it at once.
let keepTimer = 0;
function keepLater(): void {
  if (keepTimer === 0) keepTimer = window.setTimeout(keepNow, 300);
}
window.addEventListener("pagehide", keepNow);
document.addEventListener("visibilitychange", () => {
  if (document.visibilityState === "hidden") keepNow();
});

function restore(): void {
  let kept: Kept | null = null;
  try {
    kept = JSON.parse(localStorage.getItem(STORAGE_KEY) ?? "null") as Kept | null;
  } catch {
    kept = null;
  }
  if (kept === null || typeof kept.name !== "string" || kept.name === "") {
    showUntitled(UNTITLED, STARTER, [], "\n", true);
    return;
  }
  untitled = kept.untitled === true;
  show(kept.name, kept.text, kept.ends, kept.fresh, false);
  setSource(editorSource());
  sourceDoc = view.state.doc;
  showStatus("Restored the unsaved text from the last visit.");
}
restore();
