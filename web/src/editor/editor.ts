// The source editor beside the main window: shows the source the main window
// names, saves it, and programs it through the main window's "Programm". It
// always holds a source: a fresh page starts an untitled one, whose text the
// main window programs. Its unsaved text is kept in the browser's storage
// across reloads, and it asks before unsaved text would be replaced. "Share"
// makes a link that carries the text and the open exercise.
//
// The parts: the pane (pane.ts), the text and its file (text.ts), the text
// as the main window's source (source.ts), saving (saving.ts), what the text
// shows (opening.ts), programming (programming.ts), share links (share.ts)
// and the kept text (kept_text.ts), and the line the machine is at after a
// travel (run_line.ts). This entry joins the commands to their buttons and
// keys.
import { newButton, pane, programmButton, saveButton, shareButton } from "./pane";
import { newSource, restore } from "./opening";
import { saveAndProgramm } from "./programming";
import { save } from "./saving";
import { share } from "./share";
import { bindCommands, view } from "./text";

export { editorText } from "./opening";
export { openSharedSource } from "./share";
export { goToLine } from "./text";
export { showRunLine } from "./run_line";

bindCommands({
  save: () => void save(),
  saveAndProgramm: () => void saveAndProgramm(),
  newSource: () => void newSource(),
});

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

restore();
