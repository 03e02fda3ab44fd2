// The text and the file it stands for: the CodeMirror view with its
// extensions, the file's name and saved state in the title, the cursor's
// place, and the text's bytes with its lines' own ends. Unsaved text is
// kept in the browser's storage as it changes.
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
import { message } from "../dialogs";
import { errorMark, lineEnds, markedLine, wordHighlighting } from "../editor_extensions";
import { grammar } from "../grammar";
import { filePart } from "../main_window";
import { joinSource, type Unencodable } from "../source_text";
import { writeKept } from "./kept_text";
import { heading, host, position, shareLine, showStatus, updateActions } from "./pane";

export const TITLE = "Tavrin Editor";
// Shown in an empty text only: typing is always taken.
const HINT = 'Write a program here, or choose a file with "Load" in the main window.';
export const UNTITLED = "untitled.asm";
export const STARTER = [
  '# Write your program below, then press "Programm" in the main window.',
  "# Text after a # is a comment: the assembler skips it.",
  "",
];

// The file shown: its name; untitled when it has none (the main window then
// programs the editor's text); the text as last loaded or saved (null when
// never saved: restored after a reload, or from a link); where "Save" writes
// once the user chose it.
export const file = {
  name: UNTITLED,
  untitled: true,
  savedDoc: null as Text | null,
  handle: null as FileSystemFileHandle | null,
};

// What the text's own shortcuts do, given by the editor's entry.
export interface Commands {
  save(): void;
  saveAndProgramm(): void;
  newSource(): void;
}
let commands: Commands | null = null;
export function bindCommands(given: Commands): void {
  commands = given;
}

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
        { key: "Mod-s", run: () => (commands?.save(), true), preventDefault: true },
        { key: "Mod-p", run: () => (commands?.saveAndProgramm(), true), preventDefault: true },
        { key: "Mod-Alt-n", run: () => (commands?.newSource(), true), preventDefault: true },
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
export const view = new EditorView({ parent: host, state: createState([""], [], "\n") });
void grammar.then((g) => {
  loadedGrammar = g;
  view.dispatch({ effects: highlighting.reconfigure(wordHighlighting(g)) });
});

export const isModified = () => file.savedDoc === null || !view.state.doc.eq(file.savedDoc);

export function showTitle(): void {
  heading.textContent = `${TITLE} - ${filePart(file.name)}${isModified() ? "*" : ""}`;
}

function showPosition(): void {
  const head = view.state.selection.main.head;
  const line = view.state.doc.lineAt(head);
  position.textContent = `Line ${line.number}, Column ${head - line.from + 1}`;
}

// Shows a text as the editor's file; `saved` when it is what the file holds.
export function show(name: string, lines: string[] | string, ends: string[], fresh: string, saved: boolean): void {
  file.name = name;
  view.setState(createState(lines, ends, fresh));
  shareLine.hidden = true;
  file.savedDoc = saved ? view.state.doc : null;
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

export function error(text: string): Promise<void> {
  return message("Error", text, "error");
}

const unencodable = (what: Unencodable, outcome: string) =>
  `Line ${what.line}, column ${what.column} holds the character "${what.character}", which a ` +
  `source file cannot hold (only 8-bit characters). ${outcome}`;

// The text's bytes with its lines' own ends; null after the message when a
// character has no byte.
export async function textBytes(outcome: string): Promise<Uint8Array | null> {
  const { ends, fresh } = view.state.field(lineEnds);
  const bytes = joinSource(view.state.doc, ends, fresh);
  if (bytes instanceof Uint8Array) return bytes;
  goToLine(bytes.line);
  await error(unencodable(bytes, outcome));
  return null;
}

// Keeps unsaved text in the browser's storage, and forgets it once saved.
// Typing writes the storage once it pauses, and the page's end writes it at once.
let keepTimer = 0;
export function keepNow(): void {
  clearTimeout(keepTimer);
  keepTimer = 0;
  const { ends, fresh } = view.state.field(lineEnds);
  const kept = isModified()
    ? { name: file.name, untitled: file.untitled, text: view.state.doc.toString(), ends, fresh }
    : null;
  if (!writeKept(kept)) showStatus("The unsaved text could not be kept in the browser's storage.");
}

function keepLater(): void {
  if (keepTimer === 0) keepTimer = window.setTimeout(keepNow, 300);
}
window.addEventListener("pagehide", keepNow);
document.addEventListener("visibilitychange", () => {
  if (document.visibilityState === "hidden") keepNow();
});
