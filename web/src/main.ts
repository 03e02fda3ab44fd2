// The page: the main window, and the workbench's parts beside it, each in a
// module of its own over the one worker.
import "./main_window";
import "./window_fit";
import "./panel_magnifier";
import "./keyboard_view";
import "./inspector";
import { onLineRequested, setCheckSource } from "./check";
import { editorText, goToLine } from "./editor";

// "Check" tests the editor's text, saved or not, as the desktop's editor does;
// a failure with a source line leads there.
setCheckSource(editorText);
onLineRequested(goToLine);

// Offline use and installing as an app. Browsers offer service workers only
// to secure pages (https, or this machine).
if ("serviceWorker" in navigator && window.isSecureContext) {
  navigator.serviceWorker.register("sw.js").catch((error: unknown) => {
    console.warn(`Tavrin works online only: ${String(error)}`);
  });
}
