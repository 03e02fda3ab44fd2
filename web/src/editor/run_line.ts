// The line of the record at cp, in the text that was programmed: the
// editor's cursor goes there when the timeline puts the machine at another
// moment, so that the text shows where the program is. Only while the editor
// shows that text as it was programmed: once edited, its lines may no longer
// be the records'.
import { onProgrammed, type Source } from "../main_window";
import { isShown, programmedDoc } from "./source";
import { view } from "./text";

let programmed: Source | null = null;
onProgrammed((reply, source) => {
  programmed = reply.ok ? source : null;
});

// Moves the cursor to the line and scrolls the text alone, not the page, so
// that the timeline the user works in stays where it is.
export function showRunLine(line: number): void {
  const doc = view.state.doc;
  const text = programmedDoc();
  if (programmed === null || !isShown(programmed) || text === null || !doc.eq(text)) return;
  if (line <= 0 || line > doc.lines) return;
  const start = doc.line(line).from;
  view.dispatch({ selection: { anchor: start } });
  const block = view.lineBlockAt(start);
  const scroller = view.scrollDOM;
  scroller.scrollTop = block.top + block.height / 2 - scroller.clientHeight / 2;
}
