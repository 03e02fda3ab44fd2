// "Save and Programm": the text programmed through the main window, with its
// dialogs, and a parser error's line marked in the text that was programmed.
import { isIdle, isRunning, onProgrammed, programm, setSource } from "../main_window";
import { setMarkedLine } from "../editor_extensions";
import { STATUS_MS, showStatus } from "./pane";
import { save } from "./saving";
import { editorSource, isShown, programmedDoc } from "./source";
import { file, goToLine, view } from "./text";

// Saves, then programs the text through the main window, with its dialogs. An
// untitled text is programmed as it is: it has no file to save to yet, and
// the browser keeps it across a reload.
export async function saveAndProgramm(): Promise<void> {
  if (isRunning()) {
    showStatus("A program is running: stop it first.", STATUS_MS.warning);
    return;
  }
  if (!isIdle()) return;
  if (!file.untitled && !(await save())) return;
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
  if (!isShown(source)) return;
  showStatus(reply.report);
  const doc = view.state.doc;
  const programmed = programmedDoc();
  if (reply.line <= 0 || reply.line > doc.lines || programmed === null || !doc.eq(programmed)) return;
  view.dispatch({ effects: setMarkedLine.of(reply.line) });
  goToLine(reply.line);
});
