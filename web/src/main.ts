// The page: the main window, and the workbench's parts beside it, each in a
// module of its own over the one worker.
import "./main_window";
import "./window_fit";
import "./panel_magnifier";
import "./keyboard_view";
import "./inspector";
import { onTravelled } from "./timeline/timeline";
import { setBoard } from "./board_choice";
import { onLineRequested, openSharedExercise, setCheckSource } from "./check";
import { message } from "./dialogs";
import { editorText, goToLine, openSharedSource, showRunLine } from "./editor/editor";
import { readShareLink } from "./share_link";

// "?embed": the main window and the editor only, fitted to a course page's frame.
if (new URLSearchParams(location.search).has("embed")) document.documentElement.classList.add("embed");

// "Check" tests the editor's text, saved or not, as the desktop's editor does;
// a failure with a source line leads there.
setCheckSource(editorText);
onLineRequested(goToLine);

// The timeline put the machine at another moment: the editor shows its line.
onTravelled(showRunLine);

const UNREADABLE_LINK =
  "This link could not be read: it is damaged, cut short or not a link made by Tavrin. " +
  "Nothing was changed.";

// A share link in the address: its source in the editor (asking first before
// unsaved text is replaced) and its exercise in the check pane. Once opened,
// the fragment is taken out of the address, so that a reload brings back the
// kept text instead of opening the link again.
async function openLink(): Promise<void> {
  const fragment = location.hash.slice(1);
  if (fragment === "") return;
  const shared = await readShareLink(fragment);
  if (shared === null) {
    await message("Error", UNREADABLE_LINK, "error");
    return;
  }
  if (shared.source !== null && !(await openSharedSource(shared.source))) return;
  // The board the link was made on; a link from before the choice: Classic.
  setBoard(shared.board);
  history.replaceState(history.state, "", location.href.replace(/#.*$/s, ""));
  await openSharedExercise(shared.exercise);
  document.body.dataset.link = "opened";
}
void openLink();
// A link pasted into the address of an open page changes the fragment only.
window.addEventListener("hashchange", () => void openLink());

// Offline use and installing as an app. Browsers offer service workers only
// to secure pages (https, or this machine).
if ("serviceWorker" in navigator && window.isSecureContext) {
  navigator.serviceWorker.register("sw.js").catch((error: unknown) => {
    console.warn(`Tavrin works online only: ${String(error)}`);
  });
}
