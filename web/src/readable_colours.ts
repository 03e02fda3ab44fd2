// Text colours that stay readable on the backgrounds they are drawn on: a
// colour is kept where it already reaches the contrast asked for (4.5:1, AA
// for text), else mixed towards black on light backgrounds or white on dark
// ones, only as far as needed, so that it keeps its hue.
export type Rgb = readonly [number, number, number];

function channel(value: number): number {
  const c = value / 255;
  return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
}

// Relative luminance, 0 (black) to 1 (white).
export function luminance([r, g, b]: Rgb): number {
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}

export function contrast(a: Rgb, b: Rgb): number {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

// "#rgb", "#rrggbb" or "rgb(r, g, b)"; null for anything else.
export function parseColour(text: string): Rgb | null {
  const css = text.trim();
  const hex = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(css);
  if (hex) {
    const digits = hex[1].length === 3 ? [...hex[1]].map((d) => d + d) : hex[1].match(/../g)!;
    return digits.map((d) => parseInt(d, 16)) as unknown as Rgb;
  }
  const rgb = /^rgba?\(\s*(\d+)[\s,]+(\d+)[\s,]+(\d+)/i.exec(css);
  return rgb ? [Number(rgb[1]), Number(rgb[2]), Number(rgb[3])] : null;
}

export const cssColour = ([r, g, b]: Rgb) => `rgb(${r}, ${g}, ${b})`;

// The colour nearest to `colour` on its way to black or white that reaches
// `ratio` against every background.
export function readable(colour: Rgb, backgrounds: readonly Rgb[], ratio = 4.5): Rgb {
  if (backgrounds.length === 0) return colour;
  const darkBackground = backgrounds.some((b) => luminance(b) < 0.18);
  const target = darkBackground ? 255 : 0;
  const enough = (c: Rgb) => backgrounds.every((b) => contrast(c, b) >= ratio);
  for (let step = 0; step <= 40; ++step) {
    const t = step / 40;
    const mixed = colour.map((v) => Math.round(v + (target - v) * t)) as unknown as Rgb;
    if (enough(mixed)) return mixed;
  }
  return darkBackground ? [255, 255, 255] : [0, 0, 0];
}
