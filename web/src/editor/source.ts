// The editor's text as the main window's source, and the source the text
// stands for: read afresh at each "Programm", and remembered as the text
// that was programmed, so that a parser error's line is marked only in that
// text.
import type { Text } from "@codemirror/state";
import { setSource, type Source } from "../main_window";
import { file, show, textBytes, view } from "./text";

// The main window's source this text stands for, and the text it read from it.
let shownSource: Source | null = null;
let sourceDoc: Text | null = null;

export const isShown = (source: Source) => source === shownSource;
// The text as the shown source last read it.
export const programmedDoc = () => sourceDoc;

// The text now shows `source`, read as it stands; or none.
export function showingSource(source: Source | null): void {
  shownSource = source;
  if (source !== null) sourceDoc = view.state.doc;
}

// The main window's source for the editor's text.
export function editorSource(): Source {
  const source: Source = {
    name: file.name,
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

// Shows an untitled source, which the main window then names and programs.
export function showUntitled(name: string, lines: string[] | string, ends: string[], fresh: string, saved: boolean): void {
  file.untitled = true;
  file.handle = null;
  show(name, lines, ends, fresh, saved);
  programEditorText();
}

// The main window programs the editor's text from now on.
export function programEditorText(): void {
  const source = editorSource();
  setSource(source);
  showingSource(source);
}
