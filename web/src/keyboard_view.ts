// An on-screen keyboard covers the lower part of the page as it opens, often
// the very line the user tapped to type on. When the visible part of the page
// shrinks while the editor has the focus, its cursor is brought back into
// view; while typing, the editor keeps it there itself.
import { EditorView } from "@codemirror/view";

const MARGIN_PX = 24;

function keepCursorInView(): void {
  const focused = document.activeElement?.closest(".cm-editor");
  if (!(focused instanceof HTMLElement)) return;
  const view = EditorView.findFromDOM(focused);
  if (view === null) return;
  view.dispatch({
    effects: EditorView.scrollIntoView(view.state.selection.main.head, { y: "nearest", yMargin: MARGIN_PX }),
  });
}

let lastHeight = window.visualViewport?.height ?? window.innerHeight;
function resized(): void {
  const height = window.visualViewport?.height ?? window.innerHeight;
  const shrunk = height < lastHeight;
  lastHeight = height;
  if (shrunk) keepCursorInView();
}

(window.visualViewport ?? window).addEventListener("resize", resized);
