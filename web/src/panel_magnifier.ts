// A port panel enlarged for a finger. Its toggles, view list and "X" button
// are 20 pixels high in the window's geometry, less when the window is drawn
// smaller: too small to tap. A tap on a panel opens that panel alone, drawn
// larger in a dialog, where it works as in the window; closing the dialog
// puts it back. A mouse and the keyboard reach the panel's parts directly.
import { boxButton, boxFrame } from "./dialogs";
import { onPanelsBuilt } from "./main_window";
import type { PortPanel } from "./panel";
import { setPanelScale } from "./window_fit";

// At most this scale: beyond it a panel would only grow, not get easier to use.
const MOST = 3;


function enlarge(panel: PortPanel): void {
  const element = panel.element;
  const title = element.getAttribute("aria-label") ?? "";
  const width = element.offsetWidth;
  const height = element.offsetHeight;

  const { dialog, body: view, buttons } = boxFrame(title, title);
  dialog.classList.add("enlarged");
  view.className = "enlarged-view";
  const close = boxButton("Close");
  buttons.append(close);

  // The window keeps the panel's place, in its colour, while it is away.
  const placeholder = document.createElement("div");
  placeholder.className = "panel";
  placeholder.setAttribute("aria-hidden", "true");
  placeholder.style.cssText = element.style.cssText;
  element.replaceWith(placeholder);
  const { left, top } = element.style;
  element.style.left = "0px";
  element.style.top = "0px";
  view.append(element);

  // As large as the screen allows beside the dialog's title and button row;
  // again when the screen turns.
  const chrome = dialog.offsetHeight - view.offsetHeight;
  const fit = () => {
    const across = (document.documentElement.clientWidth - 48) / width;
    const down = (window.innerHeight - chrome - 48) / height;
    const scale = Math.max(1, Math.min(MOST, across, down));
    view.style.width = `${width * scale}px`;
    view.style.height = `${height * scale}px`;
    element.style.transform = `scale(${scale})`;
    setPanelScale(panel, scale);
  };
  fit();
  window.addEventListener("resize", fit);

  close.addEventListener("click", () => dialog.close());
  // A tap beside the dialog, on the dimmed page, closes it too.
  dialog.addEventListener("click", (event) => {
    if (event.target === dialog) dialog.close();
  });
  dialog.addEventListener("close", () => {
    window.removeEventListener("resize", fit);
    element.style.transform = "";
    element.style.left = left;
    element.style.top = top;
    placeholder.replaceWith(element);
    dialog.remove();
    setPanelScale(panel, null);
  });
  dialog.showModal();
  close.focus();
}

// Taps only: a touch on a panel in the window opens it instead of pressing
// what it touched. Its pointerdown is cancelled so that nothing takes the
// focus or opens a list underneath; the click that ends the tap opens it.
function watch(panel: PortPanel): void {
  const element = panel.element;
  let tapped = false;
  const inWindow = () => element.closest(".window") !== null;
  element.addEventListener(
    "pointerdown",
    (event) => {
      tapped = event.pointerType === "touch" && event.isPrimary && inWindow();
      if (tapped) event.preventDefault();
    },
    { capture: true },
  );
  element.addEventListener(
    "click",
    (event) => {
      if (!tapped) return;
      tapped = false;
      event.preventDefault();
      event.stopPropagation();
      enlarge(panel);
    },
    { capture: true },
  );
  element.addEventListener("pointercancel", () => (tapped = false));
  element.addEventListener("keydown", () => (tapped = false), { capture: true });
}

onPanelsBuilt((built) => built.forEach(watch));
