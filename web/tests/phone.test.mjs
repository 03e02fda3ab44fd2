// The page on phones, with touch, in headless Chromium: the main window drawn
// smaller to fit the width with its geometry kept and its displays sharp, the
// panes stacked below it, no sideways scrolling, taps on toggles (through the
// enlarged panel) and on the window's buttons, touch target sizes, and the
// editor with an on-screen keyboard.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import {
  answerDialog,
  byName,
  chooseExample,
  click,
  loadFile,
  pixel,
  selectView,
  waitForState,
  writeSource,
  pageFixture,
} from "./support.mjs";

const fixture = pageFixture();

const PHONES = [
  { width: 360, height: 740 },
  { width: 390, height: 844 },
];
const DENSITY = 3;
const MIN_TARGET = 24;

// A phone's viewport: touch, a high-density screen, the page's own width.
function withPhone(size, use) {
  return fixture.withPage(use, {
    viewport: { ...size, isMobile: true, hasTouch: true, deviceScaleFactor: DENSITY },
    // Touch emulation may load the page again.
    setup: (page) => waitForState(page, "idle"),
  });
}

const windowScale = (page) =>
  page.evaluate(() => Number(getComputedStyle(document.body).getPropertyValue("--window-scale")));

// Reads Port A once and shows it on Port B.
const ECHO = "IOPTU 65537\nIN\nIOPTU 65538\nOUT\nSTOP\n";

async function tap(page, element) {
  await element.tap();
}

// The centre of an element on the screen.
async function centre(element) {
  const box = await element.boundingBox();
  return [box.x + box.width / 2, box.y + box.height / 2];
}

describe("phones", () => {
  for (const size of PHONES) {
    describe(`${size.width} x ${size.height}`, () => {
      test("the window fits the width, smaller with its geometry kept; the panes stack below at full width", () =>
        withPhone(size, async (page) => {
          await click(page, "Inspector");
          await page.waitForSelector("#inspector-pane:not([hidden])");
          await click(page, "Timeline");
          await page.waitForSelector("#timeline-pane:not([hidden]) .timeline-row");
          const layout = await page.evaluate(() => {
            const rect = (e) => e.getBoundingClientRect();
            const client = document.getElementById("client");
            const origin = rect(client);
            // Each part of the window: where it is drawn, against where its
            // own layout puts it.
            const parts = [...client.querySelectorAll(".client > *, .panel > *:not([hidden])")].map((e) => {
              const r = rect(e);
              let x = 0;
              let y = 0;
              for (let n = e; n !== client; n = n.offsetParent) {
                x += n.offsetLeft + n.clientLeft;
                y += n.offsetTop + n.clientTop;
              }
              return {
                name: e.getAttribute("aria-label") ?? e.id ?? e.className,
                drawn: [r.left - origin.left, r.top - origin.top, r.width, r.height],
                laid: [x - e.clientLeft, y - e.clientTop, e.offsetWidth, e.offsetHeight],
              };
            });
            const windowRect = rect(document.querySelector(".window"));
            return {
              boardPicture: document.querySelector(".board").currentSrc.split("/").pop(),
              documentWidth: document.documentElement.scrollWidth,
              viewport: document.documentElement.clientWidth,
              window: { left: windowRect.left, right: windowRect.right, bottom: windowRect.bottom },
              workbench: document.querySelector(".workbench").clientWidth,
              panes: ["editor-pane", "check-pane", "inspector-pane", "timeline-pane"].map((id) => {
                const r = rect(document.getElementById(id));
                return { id, left: r.left, right: r.right, top: r.top };
              }),
              parts,
              sections: [...document.querySelectorAll("#inspector-pane .inspector-section")].map((e) => {
                const r = rect(e);
                return { name: e.textContent.slice(0, 12), top: r.top, bottom: r.bottom, height: r.height };
              }),
            };
          });
          const scale = await windowScale(page);
          assert.ok(scale < 1 && scale > 0.5, `scaled: ${scale}`);
          assert.ok(layout.documentWidth <= layout.viewport, `document ${layout.documentWidth} > ${layout.viewport}`);
          assert.ok(layout.window.left >= 0 && layout.window.right <= layout.viewport, "window inside");
          for (const part of layout.parts) {
            part.laid.forEach((v, i) =>
              assert.ok(Math.abs(part.drawn[i] - v * scale) < 0.75, `${part.name}: ${part.drawn} vs ${part.laid} x ${scale}`),
            );
          }
          assert.ok(layout.parts.length > 100, "every part measured");
          // Pictures for the screen's density: the board at twice its pixels.
          assert.equal(layout.boardPicture, "board@2x.png");
          // The inspector's sections one below the other, none squeezed away.
          layout.sections.forEach((section, i) => {
            assert.ok(section.height > 40, `${section.name}: ${section.height} px high`);
            if (i > 0) assert.ok(section.top >= layout.sections[i - 1].bottom, `${section.name} below`);
          });
          assert.equal(layout.sections.length, 5);
          let top = layout.window.bottom;
          for (const pane of layout.panes) {
            assert.ok(pane.top >= top, `${pane.id} below what comes before it`);
            assert.ok(pane.left >= 0 && pane.right <= layout.viewport, `${pane.id} inside`);
            assert.ok(pane.right - pane.left >= layout.workbench - 2 * 8 - 1, `${pane.id} at full width`);
            top = pane.top;
          }
        }));

      test("a toggle tapped opens its panel enlarged, where a tap changes the port's value", () =>
        withPhone(size, async (page) => {
          await loadFile(page, writeSource("echo.asm", ECHO));
          const bit = await byName(page, "Port A bit 2", "button");
          await tap(page, bit);
          const dialog = await page.waitForSelector("dialog.enlarged[open]");
          assert.equal(await dialog.evaluate((d) => d.querySelector(".box-title").textContent), "Port A");
          assert.equal(await bit.evaluate((b) => b.getAttribute("aria-pressed")), "false", "the first tap only enlarges");
          // Everything a finger uses on the enlarged panel is large enough.
          const sizes = await dialog.evaluate((d) =>
            [...d.querySelectorAll(".panel > button:not([hidden]), .panel > select, .box-buttons button")].map((e) => {
              const r = e.getBoundingClientRect();
              return [e.getAttribute("aria-label") ?? e.textContent, r.width, r.height];
            }),
          );
          assert.equal(sizes.length, 32 + 3);
          for (const [name, width, height] of sizes) {
            assert.ok(width >= MIN_TARGET && height >= MIN_TARGET, `${name}: ${width} x ${height}`);
          }
          await tap(page, bit);
          assert.equal(await bit.evaluate((b) => b.getAttribute("aria-pressed")), "true");
          await tap(page, await dialog.$("aria/Close"));
          await page.waitForFunction(() => !document.querySelector("dialog.enlarged"));
          assert.ok(await page.$(".window #client > .panel[aria-label='Port A'] > button[aria-label='Port A bit 2']"), "back in the window");

          await tap(page, await byName(page, "Programm", "button"));
          await answerDialog(page, "Ok");
          await selectView(page, "Port B", "Direct");
          await tap(page, await byName(page, "Run", "button"));
          await waitForState(page, "idle");
          // Port B shows in the window what the program read from Port A.
          assert.equal(await page.$eval('[aria-label="Port B value"]', (f) => f.value), "4");
        }));

      test("the window's buttons take taps of a finger's size; a tap beside Run runs", () =>
        withPhone(size, async (page) => {
          const scale = await windowScale(page);
          // The area that takes a button's taps, sampled every CSS pixel
          // around it: a rectangle that holds the button, at least 24 x 24.
          const areas = await page.evaluate(() =>
            ["load", "programm", "clear", "run", "stop", "reset"].map((id) => {
              const button = document.getElementById(id);
              const r = button.getBoundingClientRect();
              const hits = [];
              for (let y = Math.floor(r.top) - 40; y <= r.bottom + 40; ++y) {
                for (let x = Math.floor(r.left) - 40; x <= r.right + 40; ++x) {
                  if (document.elementFromPoint(x + 0.5, y + 0.5) === button) hits.push([x, y]);
                }
              }
              const xs = hits.map((h) => h[0]);
              const ys = hits.map((h) => h[1]);
              const box = [Math.min(...xs), Math.min(...ys), Math.max(...xs) + 1, Math.max(...ys) + 1];
              const filled = hits.length === (box[2] - box[0]) * (box[3] - box[1]);
              return { id, box, filled, button: [r.left, r.top, r.right, r.bottom] };
            }),
          );
          for (const { id, box, filled, button } of areas) {
            assert.ok(filled, `${id}: one rectangle`);
            assert.ok(box[2] - box[0] >= MIN_TARGET && box[3] - box[1] >= MIN_TARGET, `${id}: ${box}`);
            assert.ok(box[0] <= button[0] + 1 && box[2] >= button[2] - 1, `${id}: holds the button`);
            assert.ok(box[1] <= button[1] + 1 && box[3] >= button[3] - 1, `${id}: holds the button`);
          }
          assert.ok(scale < 1);

          // ports.asm writes the segments of a 5 to Port B.
          await chooseExample(page, "ports.asm");
          await tap(page, await byName(page, "Programm", "button"));
          await answerDialog(page, "Ok");
          await selectView(page, "Port B", "Direct");
          const run = await byName(page, "Run", "button");
          const [x, y] = await centre(run);
          const below = (await run.boundingBox()).height / 2 + 6;
          await page.touchscreen.tap(x, y + below);
          await page.waitForFunction(() => document.querySelector('[aria-label="Port B value"]').value === "109");
          await waitForState(page, "idle");
          // Drawn smaller, the display stays sharp: one canvas pixel per device pixel.
          await selectView(page, "Port B", "7 Segment");
          await page.waitForSelector('canvas[aria-label="Port B display"]:not([hidden])');
          const ratio = await page.$eval('canvas[aria-label="Port B display"]', (c) => c.width / c.clientWidth);
          assert.ok(Math.abs(ratio - DENSITY * scale) < 0.02, `display drawn at ${ratio} device pixels per pixel`);
          assert.deepEqual(await pixel(page, "Port B", 5, 50), [0, 80, 255], "the panel's blue");
        }));
    });
  }

  test("the panes' controls and the memory rows' breakpoint cells are large enough for a finger", () =>
    withPhone(PHONES[0], async (page) => {
      await click(page, "Inspector");
      await page.waitForSelector("#inspector-pane:not([hidden])");
      await click(page, "Timeline");
      await page.waitForSelector("#timeline-pane:not([hidden]) .timeline-row");
      const small = await page.evaluate((least) =>
        [
          ...document.querySelectorAll(
            ".pane button, .pane select, .extras select, .inspector-open, .timeline-open, .inspector-bp",
          ),
        ]
          .filter((e) => e.offsetParent !== null)
          .map((e) => [e.textContent.trim() || e.getAttribute("aria-label"), e.getBoundingClientRect()])
          .filter(([, r]) => r.width < least || r.height < least)
          .map(([name, r]) => `${name}: ${r.width} x ${r.height}`),
      MIN_TARGET);
      assert.deepEqual(small, []);
    }));

  test("the editor: text a phone need not zoom into, and the line typed on stays in view as the keyboard opens", () =>
    withPhone(PHONES[1], async (page) => {
      await chooseExample(page, "subroutine.asm");
      await page.waitForFunction(() => document.querySelectorAll(".editor-text .cm-line").length > 30);
      const fontSize = await page.$eval(".editor-text .cm-content", (c) => parseFloat(getComputedStyle(c).fontSize));
      assert.ok(fontSize >= 16, `editor text at ${fontSize}px`);
      // A line low on the screen, tapped to type on.
      const line = await page.evaluate(() => {
        const pane = document.getElementById("editor-pane");
        pane.scrollIntoView({ block: "end" });
        const lines = [...document.querySelectorAll(".editor-text .cm-line")];
        const low = lines.filter((l) => {
          const r = l.getBoundingClientRect();
          return r.bottom < window.innerHeight - 40 && r.top > window.innerHeight - 160;
        });
        return low.at(-1).textContent;
      });
      const target = await page.evaluateHandle(
        (text) => [...document.querySelectorAll(".editor-text .cm-line")].find((l) => l.textContent === text),
        line,
      );
      await target.tap();
      await page.waitForFunction(() => document.activeElement?.classList.contains("cm-content"));
      // The line with the cursor is the active one.
      const cursorInView = () =>
        page.evaluate(() => {
          const r = document.querySelector(".editor-text .cm-activeLine").getBoundingClientRect();
          const v = window.visualViewport;
          return r.top >= 0 && r.bottom <= v.height;
        });
      assert.ok(await cursorInView(), "in view before the keyboard");
      // The keyboard takes the lower 45 % of the screen.
      await page.setViewport({
        ...PHONES[1],
        height: Math.round(PHONES[1].height * 0.55),
        isMobile: true,
        hasTouch: true,
        deviceScaleFactor: DENSITY,
      });
      await page.waitForFunction(() => {
        const r = document.querySelector(".editor-text .cm-activeLine").getBoundingClientRect();
        return r.top >= 0 && r.bottom <= window.visualViewport.height;
      });
      await page.keyboard.press("End");
      for (let i = 0; i < 12; ++i) {
        await page.keyboard.press("Enter");
        await page.keyboard.type("LDAU 1");
      }
      assert.ok(await cursorInView(), "in view after typing");
    }));
});
