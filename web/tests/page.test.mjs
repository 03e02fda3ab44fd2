// The browser edition in headless Chromium, driven through the controls'
// accessible names: programming and running examples, the drawings' pixels,
// button states, Stop during a flood of OUTs, port 0's dialogs, the parser's
// and the machine's error messages, and view changes while a program runs.
import assert from "node:assert/strict";
import { mkdirSync, truncateSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import {
  answerDialog,
  byName,
  chooseExample,
  click,
  enabledButtons,
  loadFile,
  pixel,
  programm,
  root,
  selectView,
  waitForState,
  writeSource,
  pageFixture,
} from "./support.mjs";

const GREEN = [0, 255, 0];
const RED = [255, 0, 0];
const BLUE = [0, 80, 255];
const BLACK = [0, 0, 0];
const IDLE_BUTTONS = ["Load", "Programm", "Clear", "Run", "Reset"];
const RUNNING_BUTTONS = ["Load", "Stop"];

// Counts up and writes every value to Port A, forever.
const FLOOD = "        IOPTU 65537\nloop:\n        ADDU 1\n        OUT\n        JMP loop\n";

const shots = join(root, "build/web-test");
mkdirSync(shots, { recursive: true });

const fixture = pageFixture();
const withPage = (use) => fixture.withPage(use);

// Centre of segment k (a to g) and of the LED of bit `bit`, on the canvas.
const SEGMENT_CENTRES = [[95, 2], [117, 25], [117, 70], [95, 92], [72, 70], [72, 25], [95, 47]];
const ledCentre = (bit) => [10 + 25 * ((31 - bit) % 8), 10 + 25 * Math.floor((31 - bit) / 8)];

async function segmentColours(page, port) {
  const colours = [];
  for (const [x, y] of SEGMENT_CENTRES) colours.push(await pixel(page, port, x, y));
  return colours;
}

const litBy = (pattern) => SEGMENT_CENTRES.map((_, k) => (((pattern >> k) & 1) === 1 ? GREEN : RED));

// Resolves in the page after `frames` animation frames in which the display
// of the port showed at least `distinct` different pictures.
function watchDisplay(page, port, distinct) {
  return page.evaluate(
    (port, distinct) =>
      new Promise((resolve) => {
        const canvas = document.querySelector(`canvas[aria-label="${port} display"]`);
        const seen = new Set();
        let frames = 0;
        const look = () => {
          frames += 1;
          seen.add(canvas.toDataURL());
          if (seen.size >= distinct) resolve(frames);
          else requestAnimationFrame(look);
        };
        requestAnimationFrame(look);
      }),
    port,
    distinct,
  );
}

describe("the browser edition", () => {
  test("ports.asm is programmed and runs; LEDs and segments are drawn in the desktop's colours", () =>
    withPage(async (page) => {
      await chooseExample(page, "ports.asm");
      assert.equal(await page.$eval("#file", (f) => f.value), "examples/ports.asm");
      await selectView(page, "Port A", "Leds");
      await selectView(page, "Port B", "7 Segment");
      await selectView(page, "Port C", "7 Segment + Dec2BCD Encoder");
      await selectView(page, "Port D", "Direct");

      await click(page, "Programm");
      assert.equal(await answerDialog(page, "Ok"), "Source loaded and \u00b5C programmed ;)");
      assert.equal(await page.$eval("#programmed", (l) => l.textContent), "Programmed: ports.asm");

      await click(page, "Run");
      await waitForState(page, "idle");
      await page.screenshot({ path: join(shots, "ports.png") });

      // The running light ends on 128: only the LED of bit 7 is on.
      for (const bit of [0, 6, 7, 8, 31]) {
        const [x, y] = ledCentre(bit);
        assert.deepEqual(await pixel(page, "Port A", x, y), bit === 7 ? GREEN : RED, `LED ${bit}`);
      }
      // The circle's outline is smoothed by the canvas, so it is near black.
      const outline = await pixel(page, "Port A", 10, 0);
      assert.ok(Math.max(...outline) < 64, `LED outline ${outline}`);
      assert.deepEqual(await pixel(page, "Port A", 22, 10), BLUE, "between two LEDs");
      // Port B: the pattern 109 (a c d f g); Port C: the hex digit C (a d e f).
      assert.deepEqual(await segmentColours(page, "Port B"), litBy(109));
      assert.deepEqual(await segmentColours(page, "Port C"), litBy(57));
      assert.deepEqual(await pixel(page, "Port B", 75, 0), BLACK, "segment outline");
      assert.deepEqual(await pixel(page, "Port B", 30, 50), BLUE, "background");
    }));

  test("during a flood of OUTs the buttons show the run, the page paints, and Stop ends it", (t) =>
    withPage(async (page) => {
      await loadFile(page, writeSource("flood.asm", FLOOD));
      await programm(page);
      await selectView(page, "Port A", "Leds");
      assert.deepEqual(await enabledButtons(page), IDLE_BUTTONS);

      await click(page, "Run");
      assert.deepEqual(await enabledButtons(page), RUNNING_BUTTONS);
      const frames = await watchDisplay(page, "Port A", 10);
      t.diagnostic(`10 different LED pictures in ${frames} frames`);
      await page.screenshot({ path: join(shots, "flood.png") });

      // From the click to the idle buttons, measured in the page.
      const stopMs = await page.evaluate(
        () =>
          new Promise((resolve) => {
            const stop = [...document.querySelectorAll("button")].find((b) => b.textContent === "Stop");
            let clicked = 0;
            new MutationObserver(() => {
              if (document.body.dataset.state === "idle") resolve(performance.now() - clicked);
            }).observe(document.body, { attributes: true });
            clicked = performance.now();
            stop.click();
          }),
      );
      t.diagnostic(`Stop took ${stopMs.toFixed(1)} ms from the click to the idle buttons`);
      assert.deepEqual(await enabledButtons(page), IDLE_BUTTONS);

      // Run again goes on from where the run stopped.
      await click(page, "Run");
      await watchDisplay(page, "Port A", 2);
      await click(page, "Stop");
      await waitForState(page, "idle");
    }));

  test("Stop cuts a wait on the delay port short", { timeout: 30_000 }, () =>
    withPage(async (page) => {
      // Shows 1 on Port A, then waits a minute before it would show 2.
      const wait = "IOPTU 65537\nLDAU 1\nOUT\nIOPTU 32772\nLDAU 60000\nOUT\nIOPTU 65537\nLDAU 2\nOUT\n";
      await loadFile(page, writeSource("wait.asm", wait));
      await programm(page);
      await selectView(page, "Port A", "Direct");
      await click(page, "Run");
      const field = await byName(page, "Port A value", "textbox");
      await page.waitForFunction((f) => f.value === "1", {}, field);
      await click(page, "Stop");
      await waitForState(page, "idle");
      assert.equal(await field.evaluate((f) => f.value), "1");
    }));

  test("a toggle pressed while the program waits on the delay port is read after the wait", () =>
    withPage(async (page) => {
      // Shows 1 on Port B, then reads Port A every 50 ms until a toggle is
      // down, and shows what it read on Port B.
      const poll =
        "IOPTU 65538\nLDAU 1\nOUT\nwait:\nIOPTU 32772\nLDAU 50\nOUT\n" +
        "IOPTU 65537\nIN\nCMPU 0\nJZ wait\nIOPTU 65538\nOUT\nSTOP\n";
      await loadFile(page, writeSource("poll.asm", poll));
      await programm(page);
      await selectView(page, "Port B", "Direct");
      await click(page, "Run");
      const field = await byName(page, "Port B value", "textbox");
      await page.waitForFunction((f) => f.value === "1", {}, field);
      await click(page, "Port A bit 2");
      await waitForState(page, "idle");
      assert.equal(await field.evaluate((f) => f.value), "4");
    }));

  test("switching views during a run shows the running value in each view", () =>
    withPage(async (page) => {
      await loadFile(page, writeSource("flood.asm", FLOOD));
      await programm(page);
      await click(page, "Run");

      await selectView(page, "Port A", "7 Segment");
      await watchDisplay(page, "Port A", 3);
      assert.equal(await page.$('aria/Port A bit 0'), null, "toggles hidden");

      await selectView(page, "Port A", "Direct");
      const field = await byName(page, "Port A value", "textbox");
      const first = await field.evaluate((f) => f.value);
      await page.waitForFunction((f, first) => f.value !== first, {}, field, first);
      assert.match(await field.evaluate((f) => f.value), /^-?[0-9]+$/);

      await selectView(page, "Port A", "Taster");
      const bit0 = await byName(page, "Port A bit 0", "button");
      const pressed = await bit0.evaluate((b) => b.getAttribute("aria-pressed"));
      await page.waitForFunction(
        (b, was) => b.getAttribute("aria-pressed") !== was,
        {},
        bit0,
        pressed,
      );
      assert.equal(await page.$('aria/Port A display'), null, "display hidden");
      assert.deepEqual(await enabledButtons(page), RUNNING_BUTTONS, "still running");

      await click(page, "Stop");
      await waitForState(page, "idle");
    }));

  test("toggles clicked before the run are read by the program", () =>
    withPage(async (page) => {
      const echo = "IOPTU 65537\nIN\nIOPTU 65538\nOUT\nSTOP\n";
      await loadFile(page, writeSource("echo.asm", echo));
      await programm(page);
      await click(page, "Port A bit 0");
      await click(page, "Port A bit 2");
      await click(page, "Run");
      await waitForState(page, "idle");
      const pressed = await page.evaluate(() =>
        [...document.querySelectorAll('button[aria-label^="Port B bit"]')]
          .filter((b) => b.getAttribute("aria-pressed") === "true")
          .map((b) => b.textContent),
      );
      assert.deepEqual(pressed.sort(), ["0", "2"]);
      await selectView(page, "Port B", "Direct");
      const field = await byName(page, "Port B value", "textbox");
      assert.equal(await field.evaluate((f) => f.value), "5");
    }));

  describe("port 0", () => {
    const cases = [
      { name: "decimal and negative answers", answers: ["42", "-7"], shown: [35, -294, 42] },
      { name: "hex and binary answers", answers: ["$FF", "%101"], shown: [260, 1275, 255] },
      { name: "cancelled dialogs read 0", answers: [null, null], shown: [0, 0, 0] },
    ];
    for (const c of cases) {
      test(c.name, () =>
        withPage(async (page) => {
          await chooseExample(page, "read_input.asm");
          await programm(page);
          await click(page, "Run");
          for (const answer of c.answers) {
            const field = await byName(page, "Input", "textbox");
            assert.equal(await field.evaluate((f) => f.value), "0");
            if (answer === null) {
              assert.equal(await answerDialog(page, "Input", "Cancel"), "Input to Akku from Port 0 ");
            } else {
              await field.evaluate((f) => f.select());
              await field.type(answer);
              assert.equal(await answerDialog(page, "Input", "OK"), "Input to Akku from Port 0 ");
            }
          }
          for (const value of c.shown) {
            const text = `AKKU to Port 0: ${value}`;
            const bar = await page.waitForSelector("dialog[open] .box-title");
            const title = await bar.evaluate((t) => t.textContent);
            assert.equal(title, "", "the message box has no title");
            assert.equal(await answerDialog(page, text), text);
          }
          await waitForState(page, "idle");
        }),
      );
    }

    test("the page stays usable while the input dialog waits", () =>
      withPage(async (page) => {
        await chooseExample(page, "read_input.asm");
        await programm(page);
        await click(page, "Run");
        await byName(page, "Input", "textbox");
        // The program waits, not the page: it still paints frames.
        await watchDisplay(page, "Port A", 1);
        assert.deepEqual(await enabledButtons(page), RUNNING_BUTTONS);
        await page.screenshot({ path: join(shots, "input.png") });
        await answerDialog(page, "Input", "Cancel");
        await answerDialog(page, "Input", "Cancel");
        for (let i = 0; i < 3; ++i) await answerDialog(page, "AKKU to Port 0: 0");
        await waitForState(page, "idle");
      }));
  });

  describe("error messages", () => {
    test("Programm on a fresh page programs the editor's untitled starter", () =>
      withPage(async (page) => {
        await click(page, "Programm");
        assert.equal(await answerDialog(page, "Ok"), "Source loaded and \u00b5C programmed ;)");
        assert.equal(await page.$eval("#programmed", (l) => l.textContent), "Programmed: untitled.asm");
      }));

    const sources = [
      {
        name: "an unknown command",
        source: "LDAU 1\nFOO 3\n",
        report: "Parser Error: [Line: 2] Unknown command: FOO 3",
      },
      {
        name: "bytes beyond ASCII, one character each",
        source: 'LDAU 1\nLDAD "q\\\x01\xE9',
        report: 'Parser Error: [Line: 2] Invalid variable name: LDAD "q\\\x01\xE9',
      },
    ];
    for (const c of sources) {
      test(`a parser error: ${c.name}`, () =>
        withPage(async (page) => {
          await chooseExample(page, "counter.asm");
          await programm(page);
          assert.equal(await page.$eval("#programmed", (l) => l.textContent), "Programmed: counter.asm");
          await loadFile(page, writeSource("bad.asm", c.source));
          await click(page, "Programm");
          const dialog = await page.waitForSelector("dialog[open]");
          await page.screenshot({ path: join(shots, "parser-error.png") });
          assert.equal(await dialog.evaluate((d) => d.querySelector(".icon-error") !== null), true);
          assert.equal(await answerDialog(page, "Error"), c.report);
          assert.equal(await page.$eval("#programmed", (l) => l.textContent), "Programmed: ");
        }));
    }

    test("a file beyond the size limit cannot be opened, and nothing changes", () =>
      withPage(async (page) => {
        await chooseExample(page, "counter.asm");
        await programm(page);
        const big = writeSource("big.asm", "");
        truncateSync(big, 16 * 1024 * 1024 + 1);
        await loadFile(page, big);
        await click(page, "Programm");
        assert.equal(await answerDialog(page, "Error"), "Can't open file!");
        assert.equal(await page.$eval("#programmed", (l) => l.textContent), "Programmed: counter.asm");
      }));

    test("a machine fault ends the run with its report", () =>
      withPage(async (page) => {
        await loadFile(page, writeSource("div.asm", "LDAU 1\nDIVU 0\nSTOP\n"));
        await programm(page);
        await click(page, "Run");
        assert.equal(
          await answerDialog(page, "Error"),
          "The program stopped on a machine fault: division by zero at record 1 (address 1)",
        );
        await waitForState(page, "idle");
      }));
  });

  test("a file dropped on the page is loaded", () =>
    withPage(async (page) => {
      await page.evaluate(() => {
        const data = new DataTransfer();
        data.items.add(new File(["LDAU 7\nSTOP\n"], "dropped.asm"));
        document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true }));
      });
      assert.equal(await page.$eval("#file", (f) => f.value), "dropped.asm");
      assert.equal(await programm(page), "Source loaded and \u00b5C programmed ;)");
    }));

  test("every control has its accessible name", () =>
    withPage(async (page) => {
      for (const name of ["Load", "Programm", "Clear", "Run", "Stop", "Reset"]) {
        assert.ok(await page.$(`aria/${name}[role="button"]`), name);
      }
      assert.ok(await page.$('aria/Source file[role="textbox"]'));
      for (const port of ["Port A", "Port B", "Port C", "Port D"]) {
        assert.ok(await page.$(`aria/${port} view[role="combobox"]`), `${port} view`);
        for (let bit = 0; bit < 32; ++bit) {
          assert.ok(await page.$(`aria/${port} bit ${bit}[role="button"]`), `${port} bit ${bit}`);
        }
        await selectView(page, port, "Direct");
        await page.waitForSelector(`aria/${port} value[role="textbox"]`);
        await selectView(page, port, "Leds");
        await page.waitForSelector(`aria/${port} display[role="image"]`);
      }
    }));
});
