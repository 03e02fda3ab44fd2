// One port panel on the page: the blue container with its view list, title,
// "X" button, 32 toggles, the "Direct" field and the display canvas. It shows
// the latest view the worker posted and hands the user's input to the worker.
import { PortMode as Mode } from "./generated/module_interface";
import type { Box, PanelLayout, PanelView, Rgb } from "./protocol";

export interface PanelInput {
  selectMode(mode: number): void;
  redisplay(): void;
  toggle(bit: number, down: boolean): void;
  text(text: string): void;
  // The "Direct" field's number taken: Enter, or leaving the field after typing.
  entered(): void;
}

const css = (rgb: Rgb) => `rgb(${rgb[0]}, ${rgb[1]}, ${rgb[2]})`;

function place(element: HTMLElement, box: Box): void {
  element.style.left = `${box[0]}px`;
  element.style.top = `${box[1]}px`;
  element.style.width = `${box[2]}px`;
  element.style.height = `${box[3]}px`;
}

export class PortPanel {
  readonly element: HTMLDivElement;
  private readonly modeSelector: HTMLSelectElement;
  private readonly toggles: HTMLButtonElement[] = [];
  private readonly direct: HTMLInputElement;
  private readonly canvas: HTMLCanvasElement;
  private readonly context: CanvasRenderingContext2D;
  private shown: PanelView | null = null;
  private pending: PanelView | null = null;

  constructor(
    private readonly layout: PanelLayout,
    title: string,
    x: number,
    y: number,
    input: PanelInput,
  ) {
    const element = document.createElement("div");
    element.className = "panel";
    element.setAttribute("role", "group");
    element.setAttribute("aria-label", title);
    place(element, [x, y, layout.panel[0], layout.panel[1]]);
    element.style.background = css(layout.blue);
    this.element = element;

    for (let bit = 0; bit < 32; ++bit) {
      const toggle = document.createElement("button");
      toggle.type = "button";
      toggle.className = "toggle";
      toggle.textContent = String(bit);
      toggle.setAttribute("aria-label", `${title} bit ${bit}`);
      toggle.setAttribute("aria-pressed", "false");
      place(toggle, layout.toggles[bit]);
      toggle.addEventListener("click", () => {
        const down = toggle.getAttribute("aria-pressed") !== "true";
        toggle.setAttribute("aria-pressed", String(down));
        input.toggle(bit, down);
      });
      this.toggles.push(toggle);
    }
    // In reading order, bit 31 first, as they stand on the panel.
    for (let bit = 31; bit >= 0; --bit) element.append(this.toggles[bit]);

    this.direct = document.createElement("input");
    this.direct.type = "text";
    this.direct.className = "direct";
    this.direct.inputMode = "numeric";
    this.direct.autocomplete = "off";
    this.direct.spellcheck = false;
    this.direct.setAttribute("aria-label", `${title} value`);
    place(this.direct, layout.direct);
    this.direct.hidden = true;
    // As the desktop's field: Enter always takes the number, leaving the field
    // only after something was typed since the last time it was taken.
    let typed = false;
    // The user types digits only; the program's value may still show a "-".
    this.direct.addEventListener("beforeinput", (event) => {
      if (event.data !== null && /[^0-9]/.test(event.data)) event.preventDefault();
    });
    this.direct.addEventListener("input", () => {
      const cleaned = this.direct.value.replace(/[^0-9-]/g, "");
      if (cleaned !== this.direct.value) this.direct.value = cleaned;
      input.text(this.direct.value);
      typed = true;
    });
    const take = () => {
      typed = false;
      input.entered();
    };
    this.direct.addEventListener("keydown", (event) => {
      if (event.key === "Enter") take();
    });
    this.direct.addEventListener("blur", () => {
      if (typed) take();
    });
    element.append(this.direct);

    this.canvas = document.createElement("canvas");
    this.canvas.className = "display";
    this.canvas.setAttribute("role", "img");
    this.canvas.setAttribute("aria-label", `${title} display`);
    const [cx, cy, cw, ch] = layout.canvas;
    place(this.canvas, [cx, cy, cw, ch]);
    this.context = this.canvas.getContext("2d")!;
    this.setPixelRatio(window.devicePixelRatio || 1);
    this.canvas.hidden = true;
    element.append(this.canvas);

    this.modeSelector = document.createElement("select");
    this.modeSelector.className = "modes";
    this.modeSelector.setAttribute("aria-label", `${title} view`);
    layout.modes.forEach((name, index) => this.modeSelector.add(new Option(name, String(index))));
    place(this.modeSelector, layout.modeSelector);
    this.modeSelector.addEventListener("change", () =>
      input.selectMode(Number(this.modeSelector.value)),
    );
    element.append(this.modeSelector);

    const label = document.createElement("div");
    label.className = "title";
    label.textContent = title;
    label.style.background = css(layout.yellow);
    place(label, layout.title);
    element.append(label);

    const redisplay = document.createElement("button");
    redisplay.type = "button";
    redisplay.className = "redisplay";
    redisplay.textContent = "X";
    place(redisplay, layout.redisplay);
    redisplay.addEventListener("click", () => input.redisplay());
    element.append(redisplay);
  }

  // Device pixels per panel pixel: the screen's density times the scale the
  // panel is drawn at. The display is drawn again at that resolution, so a
  // panel drawn smaller or larger stays sharp.
  setPixelRatio(ratio: number): void {
    const [, , width, height] = this.layout.canvas;
    const w = Math.max(1, Math.round(width * ratio));
    const h = Math.max(1, Math.round(height * ratio));
    if (w === this.canvas.width && h === this.canvas.height) return;
    this.canvas.width = w;
    this.canvas.height = h;
    this.context.setTransform(w / width, 0, 0, h / height, 0, 0);
    this.draw(this.shown, null);
  }

  // Keeps the latest view; it is drawn at the next frame.
  update(view: PanelView): void {
    this.pending = view;
  }

  // Brings the widgets up to the latest view, if it has changed.
  paint(): void {
    const view = this.pending;
    if (view === null || view === this.shown) return;
    const old = this.shown;
    this.shown = view;
    const mode = view.shownMode as Mode;
    if (old === null || old.shownMode !== mode) {
      for (const toggle of this.toggles) toggle.hidden = mode !== Mode.Taster;
      this.direct.hidden = mode !== Mode.Direct;
      this.canvas.hidden = mode !== Mode.Leds && mode !== Mode.SevenSegment && mode !== Mode.SevenSegmentBcd;
      if (this.modeSelector.value !== String(mode)) this.modeSelector.value = String(mode);
    }
    for (let bit = 0; bit < 32; ++bit) {
      const down = String(((view.toggles >>> bit) & 1) === 1);
      const toggle = this.toggles[bit];
      if (toggle.getAttribute("aria-pressed") !== down) toggle.setAttribute("aria-pressed", down);
    }
    if (this.direct.value !== view.direct) this.direct.value = view.direct;
    this.draw(view, old);
  }

  // The display of a view, unless the one drawn before shows the same.
  private draw(view: PanelView | null, old: PanelView | null): void {
    if (view === null) return;
    const mode = view.shownMode as Mode;
    if (mode === Mode.Leds) {
      if (old === null || old.shownMode !== mode || old.leds !== view.leds) this.drawLeds(view.leds);
    } else if (mode === Mode.SevenSegment || mode === Mode.SevenSegmentBcd) {
      if (old === null || old.shownMode !== mode || old.segments !== view.segments) {
        this.drawSegments(view.segments);
      }
    }
  }

  private clearCanvas(): void {
    const [, , width, height] = this.layout.canvas;
    this.context.fillStyle = css(this.layout.blue);
    this.context.fillRect(0, 0, width, height);
  }

  // Seven segments from bits 0 to 6 of the pattern, each filled and outlined.
  private drawSegments(pattern: number): void {
    const c = this.context;
    this.clearCanvas();
    c.lineWidth = 1;
    c.strokeStyle = css(this.layout.outline);
    this.layout.segments.forEach(([x, y, w, h], k) => {
      c.fillStyle = css(((pattern >>> k) & 1) === 1 ? this.layout.on : this.layout.off);
      c.fillRect(x, y, w, h);
      // Along the pixel centres just inside the rectangle, one pixel wide.
      c.strokeRect(x + 0.5, y + 0.5, w - 1, h - 1);
    });
  }

  // 32 LEDs, bit 31 at the top left, painted from bit 0 to bit 31. As on the
  // desktop, the ring runs through the middle of the outermost pixels of the
  // 20 x 20 square under the LED's toggle, so the last column stays whole.
  private drawLeds(value: number): void {
    const c = this.context;
    const r = this.layout.ledRadius;
    this.clearCanvas();
    c.lineWidth = 1;
    c.strokeStyle = css(this.layout.outline);
    this.layout.leds.forEach(([x, y], bit) => {
      c.beginPath();
      c.arc(x, y, r - 0.5, 0, 2 * Math.PI);
      c.fillStyle = css(((value >>> bit) & 1) === 1 ? this.layout.on : this.layout.off);
      c.fill();
      c.stroke();
    });
  }
}
