// What the text shows: the main window's new source (a file, a drop or an
// example) once unsaved text is saved or given up, a new untitled source
// ("New"), and at the page's start the text kept from the last visit.
import { askSave } from "../dialogs";
import { CANT_OPEN_FILE, KEPT_UNSAVED_CHANGES, UNSAVED_CHANGES } from "../generated/shared_texts";
import { grammar } from "../grammar";
import { filePart, onSourceChange, type Source } from "../main_window";
import { defaultLineEnd, splitSource } from "../source_text";
import { fillIn } from "../texts";
import { readKept } from "./kept_text";
import { showStatus } from "./pane";
import { save, unsavedGiven } from "./saving";
import { programEditorText, showUntitled, showingSource } from "./source";
import { STARTER, TITLE, UNTITLED, file, isModified, show, textBytes, view } from "./text";

// Loads the main window's new source, once unsaved text is saved or given up.
async function follow(source: Source): Promise<void> {
  if (isModified()) {
    const choice = await askSave(TITLE, fillIn(UNSAVED_CHANGES, filePart(file.name)));
    if (choice === "cancel" || (choice === "save" && !(await save()))) {
      showStatus(fillIn(KEPT_UNSAVED_CHANGES, filePart(file.name), filePart(source.name)));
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
    file.untitled = true;
    file.handle = null;
    show(UNTITLED, [""], [], "\n", true);
    showingSource(null);
    showStatus(`${CANT_OPEN_FILE}\n${source.name}`);
    return;
  }
  const text = splitSource(g, bytes);
  file.handle = null;
  file.untitled = false;
  show(source.name, text.lines, text.ends, defaultLineEnd(text.ends), true);
  showingSource(source);
}
// The latest loading of a new source; Check and a link wait for it, so that
// they take the file just chosen.
export let following: Promise<void> = Promise.resolve();
onSourceChange((source) => {
  following = follow(source);
});

// The text as it stands, saved or not, for "Check". A character without a
// byte is reported here, and the check then gives up.
export async function editorText(): Promise<{ name: string; bytes: Uint8Array } | null> {
  await following;
  const bytes = await textBytes("Nothing was checked.");
  if (bytes === null) throw new Error("unencodable");
  return { name: filePart(file.name), bytes };
}

// "New": the starter in a new untitled source, once unsaved text is saved or given up.
export async function newSource(): Promise<void> {
  if (!(await unsavedGiven())) return;
  showUntitled(UNTITLED, STARTER, [], "\n", true);
  view.dispatch({ selection: { anchor: view.state.doc.length } });
  view.focus();
}

// The text kept from the last visit, or the starter in an untitled source.
export function restore(): void {
  const kept = readKept();
  if (kept === null) {
    showUntitled(UNTITLED, STARTER, [], "\n", true);
    return;
  }
  file.untitled = kept.untitled === true;
  show(kept.name, kept.text, kept.ends, kept.fresh, false);
  programEditorText();
  showStatus("Restored the unsaved text from the last visit.");
}
