// Accessibility in headless Chromium, in the light and the dark colour scheme:
// axe-core's WCAG 2.1 A and AA rules with the inspector, the timeline and the
// check pane shown, and with the timeline showing a run, the contrast of every
// text computed from the colours the browser rendered, the main window drawn
// alike in both schemes, and the page worked from the keyboard alone with a
// visible focus everywhere.
import assert from "node:assert/strict";
import { join } from "node:path";
import { describe, test } from "node:test";
import {
  answerDialog,
  chooseExample,
  click,
  loadFile,
  root,
  waitForState,
  writeSource,
  pageFixture,
} from "./support.mjs";

const fixture = pageFixture();
const SCHEMES = ["light", "dark"];
const AXE = join(root, "web/node_modules/axe-core/axe.min.js");

// Every word class, and a line the assembler refuses (marked red).
const SOURCE =
  "# counts down from n, read on port 0\n" +
  "CONST PORT_A 65537\n" +
  "n = 0\n" +
  "start:\n" +
  "        IN              # n\n" +
  "        STAD n\n" +
  "        IOPTU PORT_A\n" +
  "        OUT\n" +
  "        BOGUS 12 n      # no such instruction\n" +
  "        STOP\n";

function withScheme(scheme, use, viewport = { width: 1280, height: 900 }) {
  return fixture.withPage(use, {
    viewport,
    setup: (page) => page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]),
  });
}

// The whole workbench in use: a source with a parser error marked in the
// editor, an exercise checked, the inspector shown with a breakpoint, the
// timeline shown.
async function fillWorkbench(page) {
  await loadFile(page, writeSource("count.asm", SOURCE));
  await click(page, "Programm");
  assert.match(await answerDialog(page, "Error"), /Line: 9\] Unknown command: BOGUS/);
  await page.waitForSelector(".editor-text .cm-line.editor-marked");
  await page.waitForSelector('#check-exercises option[value="count_down.toml"]');
  await page.select("#check-exercises", "count_down.toml");
  await page.waitForFunction(() => /^Check /.test(document.querySelector(".check-summary").textContent));
  await click(page, "Check");
  await page.waitForFunction(() => / points$/.test(document.querySelector(".check-summary").textContent));
  await click(page, "Inspector");
  await page.waitForSelector("#inspector-pane:not([hidden])");
  await click(page, "Breakpoint at record 2");
  await page.waitForSelector('[aria-label="Breakpoint at record 2"][aria-pressed="true"]');
  await click(page, "Timeline");
  await page.waitForSelector("#timeline-pane:not([hidden]) .timeline-row");
  await page.evaluate(() => document.activeElement?.blur());
}

// The timeline shown after examples/ports.asm ran, with Port A expanded into
// its bits and the cursor moved into the run.
async function showRun(page) {
  await click(page, "Timeline");
  await chooseExample(page, "ports.asm");
  await click(page, "Programm");
  await answerDialog(page, "Ok");
  await click(page, "Run");
  await waitForState(page, "idle");
  await page.waitForFunction(() => document.querySelectorAll(".timeline-event-list li").length > 2);
  await click(page, "Port A");
  await page.waitForSelector(".timeline-row-bit");
  await page.focus(".timeline-canvas");
  await page.keyboard.press("Home");
  await page.keyboard.press("PageDown");
  await page.evaluate(() => document.activeElement?.blur());
}

async function axeViolations(page) {
  await page.addScriptTag({ path: AXE });
  const result = await page.evaluate(() =>
    window.axe.run(document, {
      runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"] },
    }),
  );
  assert.ok(result.passes.some((p) => p.id === "color-contrast"), "contrast was checked");
  return result.violations.map((v) => `${v.impact} ${v.id}: ${v.nodes.length} (${v.nodes[0].target.join(" ")})`);
}

// The contrast of every text on the page that is shown and not disabled, from
// the colours the browser computed: its colour against each background it can
// stand on (the stops of a gradient, colours with alpha laid over what is
// under them), whichever is worst.
function textContrasts() {
  const parse = (text) => {
    const m = /rgba?\(([\d.]+),? ([\d.]+),? ([\d.]+)(?:,? \/? ?([\d.]+))?\)/.exec(text);
    return m ? [Number(m[1]), Number(m[2]), Number(m[3]), m[4] === undefined ? 1 : Number(m[4])] : null;
  };
  const over = (top, under) => [0, 1, 2].map((i) => top[i] * top[3] + under[i] * (1 - top[3]));
  const channel = (v) => {
    const c = v / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  const luminance = ([r, g, b]) => 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
  const ratio = (a, b) => {
    const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (hi + 0.05) / (lo + 0.05);
  };
  // The backgrounds under an element: each layer from the element down to the
  // first opaque one, a gradient counting as each of its colours.
  const backgrounds = (element) => {
    const layers = [];
    for (let e = element; e; e = e.parentElement) {
      const style = getComputedStyle(e);
      const stops = [...style.backgroundImage.matchAll(/rgba?\([^)]*\)/g)].map((m) => parse(m[0]));
      if (stops.length > 0) {
        layers.push(stops);
        if (stops.every((s) => s[3] === 1)) break;
      }
      const colour = parse(style.backgroundColor);
      if (colour && colour[3] > 0) {
        layers.push([colour]);
        if (colour[3] === 1) break;
      }
    }
    let under = [[255, 255, 255]];
    for (const layer of layers.reverse()) under = layer.flatMap((top) => under.map((u) => over(top, u)));
    return under;
  };
  const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility === "visible";
  const found = [];
  const texts = [...document.querySelectorAll("body *")].filter(
    (e) =>
      ([...e.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim() !== "") ||
        e.matches("input[type=text], select")) &&
      shown(e) &&
      !e.closest(":disabled") &&
      !e.closest("[aria-hidden=true]"),
  );
  for (const e of texts) {
    const style = getComputedStyle(e);
    const colour = parse(style.color);
    const size = parseFloat(style.fontSize);
    const large = size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700);
    const worst = Math.min(...backgrounds(e).map((b) => ratio(over(colour, b), b)));
    found.push({
      // A field's value; a list item's value is its number, not its text.
      text: (typeof e.value === "string" ? e.value : e.textContent).trim().slice(0, 40),
      where: e.closest("[id]")?.id ?? "",
      ratio: Math.round(worst * 100) / 100,
      needed: large ? 3 : 4.5,
    });
  }
  return found;
}

describe("accessibility", () => {
  for (const scheme of SCHEMES) {
    describe(`the ${scheme} scheme`, () => {
      const phone = { width: 390, height: 844, isMobile: true, hasTouch: true };
      for (const { viewport, enlarged } of [
        { viewport: { width: 1280, height: 900 } },
        { viewport: phone },
        { viewport: phone, enlarged: "Port C" },
      ]) {
        const name = `${viewport.width} px${enlarged ? ` with ${enlarged} enlarged` : ""}`;
        test(`axe-core finds no WCAG 2.1 A or AA violation at ${name}`, () =>
          withScheme(
            scheme,
            async (page) => {
              await waitForState(page, "idle");
              await fillWorkbench(page);
              if (enlarged) {
                await (await page.$(`[aria-label="${enlarged} bit 7"]`)).tap();
                await page.waitForSelector("dialog.enlarged[open]");
              }
              assert.deepEqual(await axeViolations(page), []);
            },
            viewport,
          ));
      }

      test("with the timeline showing a run: no axe-core violation, every text at AA contrast", () =>
        withScheme(scheme, async (page) => {
          await showRun(page);
          assert.deepEqual(await axeViolations(page), []);
          const contrasts = await page.evaluate(textContrasts);
          assert.deepEqual(
            contrasts.filter((c) => c.ratio < c.needed),
            [],
          );
          const timeline = contrasts.filter((c) => c.where === "timeline-pane");
          // The lanes' names and values, Port A's 32 bits among them, and the events.
          assert.ok(timeline.length > 80, `${timeline.length} texts in the timeline`);
        }));

      test("every text reaches AA contrast on the colours rendered", () =>
        withScheme(scheme, async (page) => {
          await fillWorkbench(page);
          const pane = await page.$eval("#check-pane", (p) => getComputedStyle(p).backgroundColor);
          const [r, g, b] = pane.match(/\d+/g).map(Number);
          // The scheme is in force: the panes are dark or light.
          assert.ok(scheme === "dark" ? r + g + b < 150 : r + g + b > 600, `pane background ${pane}`);
          const contrasts = await page.evaluate(textContrasts);
          const low = contrasts.filter((c) => c.ratio < c.needed);
          assert.deepEqual(low, []);
          // Among them every word class on each of the editor's backgrounds.
          const words = await page.$$eval(".editor-text [class^=editor-word-]", (w) => w.length);
          assert.ok(words >= 12 && contrasts.length > 200, `${contrasts.length} texts, ${words} words`);
          assert.ok(await page.$(`.editor-marked [class^=editor-word-]`), "words on the marked line");
          assert.ok(await page.$(`.cm-activeLine [class^=editor-word-]`), "words on the active line");
        }));

      test("every part reached by Tab shows its focus, and Tab leaves the editor after Escape", () =>
        withScheme(scheme, async (page) => {
          await fillWorkbench(page);
          const visits = [];
          for (let i = 0; i < 400; ++i) {
            await page.keyboard.press("Tab");
            const visit = await page.evaluate(focusShown);
            // Past the last part the focus leaves the page for a moment.
            if (visit.name === null) continue;
            if (visit.editor) {
              // The editor marks itself focused a moment after the focus came.
              await page.waitForSelector(".cm-editor.cm-focused");
              visits.push(await page.evaluate(focusShown));
              await page.keyboard.press("Escape");
              await page.keyboard.press("Tab");
              const next = await page.evaluate(focusShown);
              assert.equal(next.editor, false, "left the editor");
              visits.push(next);
              continue;
            }
            if (visits.length > 0 && visit.name === visits[0].name) break;
            visits.push(visit);
          }
          const names = visits.map((v) => v.name);
          for (const expected of [
            "Port A bit 31",
            "Port D view",
            "Load",
            "Examples:",
            "Inspector",
            "Source text",
            "Check",
            "Step",
            "Memory: arrow keys choose a record, Space sets or clears its breakpoint",
            "Close the inspector",
            "Fit",
            "Port A",
            "Timeline of the run: the arrow keys move the cursor, + and \u2212 zoom, and Enter, while no run is in " +
              "progress, puts the machine at the cursor",
            "Close the timeline",
          ]) {
            assert.ok(names.includes(expected), `${expected} reached: ${names.join(", ")}`);
          }
          const unseen = visits.filter((v) => !v.visible).map((v) => `${v.name}: ${v.why}`);
          assert.deepEqual(unseen, []);
        }));
    });
  }

  test("the main window is drawn alike in both schemes", async () => {
    const pictures = [];
    for (const scheme of SCHEMES) {
      await withScheme(scheme, async (page) => {
        await loadFile(page, writeSource("count.asm", SOURCE));
        // Inside its border: a window placed between two device pixels blends
        // its outer edge with the page behind it, which differs.
        const box = await (await page.$(".window")).boundingBox();
        const clip = { x: box.x + 2, y: box.y + 2, width: box.width - 4, height: box.height - 4 };
        pictures.push(await page.screenshot({ clip }));
      });
    }
    assert.ok(pictures[0].equals(pictures[1]), "the same pixels");
  });

  test("the page works from the keyboard alone", () =>
    withScheme("light", async (page) => {
      const active = async () => (await page.evaluate(focusShown)).name;
      const tabTo = async (name, backwards = false) => {
        if (backwards) await page.keyboard.down("Shift");
        for (let i = 0; i < 200 && (await active()) !== name; ++i) await page.keyboard.press("Tab");
        if (backwards) await page.keyboard.up("Shift");
        assert.equal(await active(), name);
      };
      await tabTo("Port A bit 0");
      await page.keyboard.press("Space");
      assert.equal(await page.$eval('[aria-label="Port A bit 0"]', (b) => b.getAttribute("aria-pressed")), "true");
      await tabTo("Examples:");
      await page.keyboard.type("ports");
      await page.waitForFunction(() => document.getElementById("file").value === "examples/ports.asm");
      await tabTo("Programm", true);
      await page.keyboard.press("Enter");
      await page.waitForSelector("dialog[open]");
      assert.equal(await active(), "OK");
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => !document.querySelector("dialog[open]"));
      await tabTo("Run");
      await page.keyboard.press("Space");
      await waitForState(page, "idle");
      // ports.asm wrote the segments of a 5 to Port B, shown on its toggles.
      const pressed = await page.$$eval('[aria-label^="Port B bit"][aria-pressed="true"]', (bits) =>
        bits.map((b) => Number(b.textContent)).sort((x, y) => x - y),
      );
      assert.deepEqual(pressed, [0, 2, 3, 5, 6]);
    }));
});

// The focused element: its name, whether its focus is shown (an outline or
// ring drawn around or inside it in a colour that stands out from what it is
// drawn on), and whether it is the editor's text.
function focusShown() {
  const element = document.activeElement;
  if (element === null || element === document.body) return { name: null };
  const editor = element.closest(".cm-editor");
  const ringed = editor ?? element;
  const name =
    element.getAttribute("aria-label") ??
    (element.id ? document.querySelector(`label[for="${element.id}"]`)?.textContent : null) ??
    element.textContent.trim().slice(0, 40);
  const style = getComputedStyle(ringed);
  const width = parseFloat(style.outlineWidth);
  if (style.outlineStyle === "none" || width < 1) {
    // The memory listing shows its chosen record instead.
    const chosen = ringed.querySelector(".inspector-chosen");
    if (chosen && getComputedStyle(chosen).outlineStyle !== "none") return { name, visible: true, editor: false };
    return { name, visible: false, why: `outline ${style.outlineStyle} ${style.outlineWidth}`, editor: !!editor };
  }
  if (style.outlineStyle === "auto") return { name, visible: true, editor: !!editor };
  const parse = (text) => text.match(/[\d.]+/g).slice(0, 3).map(Number);
  const channel = (v) => {
    const c = v / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  const luminance = ([r, g, b]) => 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
  // Drawn inside: on the element's own face; outside: on what is behind it.
  let behind = parseFloat(style.outlineOffset) < 0 ? ringed : ringed.parentElement;
  let colour = null;
  for (; behind && colour === null; behind = behind.parentElement) {
    const s = getComputedStyle(behind);
    const stop = /rgb\([^)]*\)/.exec(s.backgroundImage);
    if (stop) colour = parse(stop[0]);
    else if (!/rgba\(.*, 0\)/.test(s.backgroundColor)) colour = parse(s.backgroundColor);
  }
  const [hi, lo] = [luminance(parse(style.outlineColor)), luminance(colour ?? [255, 255, 255])].sort((a, b) => b - a);
  const ratio = (hi + 0.05) / (lo + 0.05);
  return { name, visible: ratio >= 3, why: `ring contrast ${ratio.toFixed(2)}`, editor: !!editor };
}
