// The main window on a screen narrower than it: drawn smaller as a whole, the
// same picture with the same geometry, so that the page never scrolls
// sideways. Each panel's display is drawn at the resolution it is shown at,
// so that it stays sharp at any scale on any screen density.
import { onPanelsBuilt } from "./main_window";
import type { PortPanel } from "./panel";

const workbench = document.querySelector(".workbench") as HTMLElement;
const mainWindow = document.querySelector(".window") as HTMLElement;
const body = document.body;
// Touch and pen: the window's buttons take taps in the free space around them.
const coarse = window.matchMedia("(any-pointer: coarse)");

let scale = 1;
let panels: readonly PortPanel[] = [];
// A panel shown on its own (enlarged), with the scale it is drawn at there.
const ownScales = new Map<PortPanel, number>();

// The scale the main window is drawn at now: 1, or less on a narrow screen.
export const windowScale = () => scale;

// Draws a panel's display for a scale of its own (null: the window's again).
export function setPanelScale(panel: PortPanel, own: number | null): void {
  if (own === null) ownScales.delete(panel);
  else ownScales.set(panel, own);
  applyPixelRatios();
}

function applyPixelRatios(): void {
  const density = window.devicePixelRatio || 1;
  for (const panel of panels) panel.setPixelRatio(density * (ownScales.get(panel) ?? scale));
}

function fit(): void {
  const style = getComputedStyle(workbench);
  const room = workbench.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  // Layout sizes: a transform does not change them.
  const width = mainWindow.offsetWidth;
  const height = mainWindow.offsetHeight;
  const next = width > 0 && room > 0 ? Math.min(1, room / width) : 1;
  body.classList.toggle("window-scaled", next < 1);
  body.classList.toggle("touch-targets", next < 1 || coarse.matches);
  body.style.setProperty("--window-scale", String(next));
  body.style.setProperty("--window-fit-width", `${width * next}px`);
  body.style.setProperty("--window-fit-shrink", `${height * (next - 1)}px`);
  if (next !== scale) {
    scale = next;
    applyPixelRatios();
  }
}

// A change of density (the browser's zoom, another screen) changes no size
// the observer sees; it is watched on its own.
function watchDensity(): void {
  const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
  query.addEventListener(
    "change",
    () => {
      applyPixelRatios();
      watchDensity();
    },
    { once: true },
  );
}

new ResizeObserver(fit).observe(workbench);
coarse.addEventListener("change", fit);
watchDensity();
fit();
onPanelsBuilt((built) => {
  panels = built;
  applyPixelRatios();
});
