// "Save": the text's bytes to the file the user picked, or as a download
// where the browser offers no file picker; and the question before unsaved
// text is replaced.
import { askSave } from "../dialogs";
import { CANT_SAVE_FILE, SAVED, UNSAVED_CHANGES } from "../generated/shared_texts";
import { filePart, setSource } from "../main_window";
import { fillIn } from "../texts";
import { STATUS_MS, showStatus } from "./pane";
import { editorSource } from "./source";
import { TITLE, error, file, isModified, keepNow, showTitle, textBytes, view } from "./text";

type SavePicker = (options: { suggestedName: string }) => Promise<FileSystemFileHandle>;

// Writes the text to a file the user picks (once; later saves go to the same
// file) where the browser can, else hands it over as a download.
export async function save(): Promise<boolean> {
  const bytes = await textBytes("Nothing was saved.");
  if (bytes === null) return false;
  const doc = view.state.doc;
  const picker = (window as { showSaveFilePicker?: SavePicker }).showSaveFilePicker;
  try {
    if (picker !== undefined) {
      const handle = file.handle ?? (await picker.call(window, { suggestedName: filePart(file.name) }));
      file.handle = handle;
      const writable = await handle.createWritable();
      await writable.write(bytes as Uint8Array<ArrayBuffer>);
      await writable.close();
      if (handle.name !== filePart(file.name)) file.name = handle.name;
      // Now a file: the main window names it, and programs the editor's text.
      if (file.untitled) {
        file.untitled = false;
        setSource(editorSource());
      }
    } else {
      download(filePart(file.name), bytes);
    }
  } catch (problem) {
    if (problem instanceof DOMException && problem.name === "AbortError") return false;
    file.handle = null;
    await error(`${CANT_SAVE_FILE}\n${file.name}\n${problem instanceof Error ? problem.message : String(problem)}`);
    return false;
  }
  file.savedDoc = doc;
  showTitle();
  keepNow();
  showStatus(fillIn(SAVED, filePart(file.name)), STATUS_MS.saved);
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

// Whether unsaved text may be replaced: saved, or given up, when the user
// says so; true when there is none.
export async function unsavedGiven(): Promise<boolean> {
  if (!isModified()) return true;
  const choice = await askSave(TITLE, fillIn(UNSAVED_CHANGES, filePart(file.name)));
  return choice === "discard" || (choice === "save" && (await save()));
}
