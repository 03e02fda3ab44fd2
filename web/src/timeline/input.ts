// The timeline's input on its canvas: the wheel zooms around the pointer (or
// pans, sideways or with Shift), dragging pans, two fingers pinch to zoom,
// and a click or tap puts the cursor there. From the keyboard the canvas is
// a slider over the run: the arrows move the cursor, Page Up and Page Down
// by more, Home and End to the run's ends, + and − zoom around the cursor,
// Enter travels to it.

export interface TimelineActions {
  // Times are in the canvas's CSS pixels: x from its left edge.
  zoomAt(factor: number, x: number): void;
  panBy(pixels: number): void;
  clickAt(x: number): void;
  moveCursor(shareOfView: number): void;
  cursorToStart(): void;
  cursorToEnd(): void;
  zoomAtCursor(factor: number): void;
  travelToCursor(): void;
}

// A press that moves less than this is a click, not a drag.
const CLICK_SLOP = 4;
// One notch of a mouse's wheel (100 pixels of delta) zooms by this factor.
const WHEEL_ZOOM = 1.25;
const KEY_ZOOM = 1.5;

export function attachInput(canvas: HTMLCanvasElement, actions: TimelineActions): void {
  const xOf = (event: { clientX: number }) => event.clientX - canvas.getBoundingClientRect().left;

  canvas.addEventListener(
    "wheel",
    (event) => {
      event.preventDefault();
      // Lines or pages of delta, as some mice give, count as 40 pixels a line.
      const scale = event.deltaMode === WheelEvent.DOM_DELTA_PIXEL ? 1 : 40;
      const sideways = event.shiftKey ? event.deltaY : event.deltaX;
      const upDown = event.shiftKey ? 0 : event.deltaY;
      if (Math.abs(sideways) > Math.abs(upDown)) {
        actions.panBy(sideways * scale);
      } else {
        actions.zoomAt(WHEEL_ZOOM ** ((upDown * scale) / 100), xOf(event));
      }
    },
    { passive: false },
  );

  // The pointers down on the canvas, where each was last.
  const pointers = new Map<number, number>();
  let pressedAt: number | null = null;
  let dragged = false;
  let pinchWidth = 0;

  canvas.addEventListener("pointerdown", (event) => {
    if (event.button !== 0) return;
    canvas.setPointerCapture(event.pointerId);
    pointers.set(event.pointerId, xOf(event));
    if (pointers.size === 1) {
      pressedAt = xOf(event);
      dragged = false;
    } else {
      // A second finger: a pinch, never a click.
      dragged = true;
      const [a, b] = [...pointers.values()];
      pinchWidth = Math.abs(a - b);
    }
  });
  canvas.addEventListener("pointermove", (event) => {
    const last = pointers.get(event.pointerId);
    if (last === undefined) return;
    const x = xOf(event);
    pointers.set(event.pointerId, x);
    if (pointers.size >= 2) {
      const [a, b] = [...pointers.values()];
      const width = Math.abs(a - b);
      if (pinchWidth > 0 && width > 0) actions.zoomAt(pinchWidth / width, (a + b) / 2);
      pinchWidth = width;
      return;
    }
    if (!dragged && pressedAt !== null && Math.abs(x - pressedAt) < CLICK_SLOP) return;
    dragged = true;
    actions.panBy(last - x);
  });
  const release = (event: PointerEvent, click: boolean) => {
    if (!pointers.delete(event.pointerId)) return;
    if (click && pointers.size === 0 && !dragged) actions.clickAt(xOf(event));
    if (pointers.size === 0) pressedAt = null;
  };
  canvas.addEventListener("pointerup", (event) => release(event, true));
  canvas.addEventListener("pointercancel", (event) => release(event, false));

  const keys: Record<string, () => void> = {
    ArrowLeft: () => actions.moveCursor(-0.01),
    ArrowRight: () => actions.moveCursor(0.01),
    PageUp: () => actions.moveCursor(-0.1),
    PageDown: () => actions.moveCursor(0.1),
    Home: () => actions.cursorToStart(),
    End: () => actions.cursorToEnd(),
    "+": () => actions.zoomAtCursor(1 / KEY_ZOOM),
    "=": () => actions.zoomAtCursor(1 / KEY_ZOOM),
    "-": () => actions.zoomAtCursor(KEY_ZOOM),
    "\u2212": () => actions.zoomAtCursor(KEY_ZOOM),
    Enter: () => actions.travelToCursor(),
  };
  canvas.addEventListener("keydown", (event) => {
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    const action = keys[event.key];
    if (action === undefined) return;
    event.preventDefault();
    action();
  });
}
